/*
 * Checks cTexture, the texture set: applyColourKey on plain Images, the set's starting state, and
 * load and dispose against real OpenGL through GLTest. The load tests build a temporary directory
 * of small bitmaps, switch the working directory into it, and then check the set's per-file log
 * lines, which entries end up non-zero, the uploaded texels and the texture parameters. Small
 * helpers read a pixel from an Image or a texel from a texture as four bytes, so that all colours
 * compare as Rgba values.
 */
#include "assets/Image.h"
#include "assets/Texture.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::LogCapture;
using testsupport::TempDir;
using Rgba = std::array<std::uint8_t, 4>;

namespace {

constexpr Rgba magenta{255, 0, 255, 255};
// Magenta after keying: the same colour with alpha 0.
constexpr Rgba keyedMagenta{255, 0, 255, 0};

// Reads the pixel at (x, y) as red, green, blue and alpha bytes, the order the expectations use.
Rgba pixel(const Image& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Pixels are stored row by row, so (x, y) is index y * width + x; packPixel builds the stored
// value from the four channels.
void setPixel(Image& image, int x, int y, Rgba c) { image.pixels[y * image.width + x] = packPixel(c[0], c[1], c[2], c[3]); }

// A 4 x 3 picture framed in magenta, with an opaque red pixel at (1, 1)
// and a magenta one beside it at (2, 1).
Image framedPicture() {
    Image image(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) setPixel(image, x, y, magenta);
    setPixel(image, 1, 1, {200, 0, 0, 255});
    return image;
}

} // namespace

TEST(TextureColourKey, MagentaTurnsTransparentAndOnlyTheInteriorBleeds) {
    Image image = framedPicture();
    setPixel(image, 1, 1, {200, 0, 0, 17}); // any alpha becomes 255 for a kept colour
    cTexture::applyColourKey(image);

    EXPECT_EQ(pixel(image, 1, 1), (Rgba{200, 0, 0, 255}));
    // The interior magenta pixel takes an eighth of its one opaque neighbour
    // in the first pass and keeps that in the next two.
    EXPECT_EQ(pixel(image, 2, 1), (Rgba{25, 0, 0, 31}));
    // (1,0) also touches the red pixel but stays fully transparent: border pixels are not bled.
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {3, 1}, {0, 2}, {3, 2}, {2, 2}})
        EXPECT_EQ(pixel(image, x, y), keyedMagenta) << "border pixel " << x << "," << y;
}

TEST(TextureColourKey, OnlyExactMagentaIsKeyed) {
    Image image(3, 1);
    // Each pixel misses magenta by one in a single channel, so none is keyed and each goes from
    // alpha 0 to 255; a one-row image has no interior to bleed.
    setPixel(image, 0, 0, {255, 0, 254, 0});
    setPixel(image, 1, 0, {254, 0, 255, 0});
    setPixel(image, 2, 0, {255, 1, 255, 0});
    cTexture::applyColourKey(image);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(pixel(image, x, 0)[3], 255) << "column " << x;
}

TEST(TextureSet, StartsWithNearestFilterAndNoTextures) {
    const cTexture textures;
    // A new set filters with GL_NEAREST and holds no texture names and no console.
    EXPECT_EQ(textures.filter, GL_NEAREST);
    EXPECT_EQ(textures.pistol, 0u);
    EXPECT_EQ(textures.faces[4][6], 0u);
    EXPECT_EQ(textures.console, nullptr);
}

namespace {

// Every file the set asks for, in the order it asks for them.
std::vector<std::string> expectedLoadOrder() {
    // 40 paths in all: four single textures, wink1 to wink7, smile1, then seven frames for each of
    // four face stems.
    std::vector<std::string> paths = {"textures/pistol.bmp", "textures/bazooka.bmp", "textures/grass.bmp",
                                      "textures/flame.bmp"};
    char path[64];
    for (int k = 1; k <= 7; ++k) {
        std::snprintf(path, sizeof path, "textures/wink%d.bmp", k);
        paths.push_back(path);
    }
    paths.push_back("textures/smile1.bmp");
    // The stems fill faces[1] to faces[4] in this order, as the load tests show: laught2 lands in
    // faces[2][1] and talk7 in faces[4][6].
    for (const char* stem : {"angry", "laught", "cry", "talk"}) {
        for (int k = 1; k <= 7; ++k) {
            std::snprintf(path, sizeof path, "textures/%s%d.bmp", stem, k);
            paths.push_back(path);
        }
    }
    return paths;
}

Rgba texel(GLuint texture, int x, int y, int width, int height) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(width * height * 4));
    glBindTexture(GL_TEXTURE_2D, texture);
    // Level 0 is read back whole as RGBA; at four bytes per texel each row is a multiple of 4, so
    // alignment 4 adds no padding and (y * width + x) * 4 finds the texel.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    const std::size_t i = static_cast<std::size_t>((y * width + x) * 4);
    return {data[i], data[i + 1], data[i + 2], data[i + 3]};
}

// Reads one parameter of the texture and leaves that texture bound to GL_TEXTURE_2D.
GLint textureParameter(GLuint texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

} // namespace

class TextureSetLoad : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        std::filesystem::create_directory(dir.path() / "textures");
        // Magenta beside an opaque colour, so a keyed upload and an unkeyed upload of this image
        // would differ.
        Image plain(2, 1);
        setPixel(plain, 0, 0, magenta);
        setPixel(plain, 1, 0, {1, 2, 3, 255});
        for (const char* name : {"pistol", "grass"}) save(plain, name);
        const Image framed = framedPicture();
        // These four get the framed picture, so each of them has to load.
        for (const char* name : {"flame", "wink3", "smile1", "laught2"}) save(framed, name);
        // Present but not a bitmap: must fail like a missing file.
        testsupport::writeText(file("talk7"), std::string(100, '#'));
    }

    void save(const Image& image, const char* name) { ASSERT_TRUE(image.save(file(name).c_str())); }
    // Full path of textures/<name>.bmp inside the temporary directory.
    std::string file(const char* name) const { return (dir.path() / "textures" / (std::string(name) + ".bmp")).string(); }

    TempDir dir;
};

TEST_F(TextureSetLoad, LoadsEveryFileInOrderAndLogsEachResult) {
    // load opens relative paths, so the working directory is switched to the fixture's directory
    // for the length of the test.
    const testsupport::ScopedCwd cwd(dir.path());
    cTexture textures;
    LogCapture logs;
    EXPECT_TRUE(textures.load()) << "the set always reports success";

    const std::vector<std::string> present = {"textures/pistol.bmp", "textures/grass.bmp", "textures/flame.bmp",
                                              "textures/wink3.bmp", "textures/smile1.bmp", "textures/laught2.bmp"};
    std::string expected = "DEBUG : texture : cTexture: Loading textures .. \n";
    for (const std::string& path : expectedLoadOrder()) {
        const bool ok = std::find(present.begin(), present.end(), path) != present.end();
        // After the opening line comes one OK or FAILED line for each path, in expectedLoadOrder.
        expected += "DEBUG : texture :   " + path + " .. " + (ok ? "OK\n" : "FAILED\n");
    }
    // The reader's own error lines (the reasons) sit between the set's lines.
    std::string own;
    for (const std::string& piece : logs.lines())
        if (piece.rfind("ERROR : image : ", 0) != 0) own += piece;
    EXPECT_EQ(own, expected);
    // talk7.bmp exists but holds 100 '#' bytes, and the reason logged for it is that it is not a
    // bitmap.
    EXPECT_TRUE(logs.contains("talk7.bmp\": not a bitmap")) << logs.text();
}

TEST_F(TextureSetLoad, LoadedEntriesHoldTexturesAndFailedOnesStayZero) {
    const testsupport::ScopedCwd cwd(dir.path());
    cTexture textures;
    textures.load();

    // The six files that were written: wink3 is wink[2], smile1 is faces[0][0] and laught2 is
    // faces[2][1].
    for (const GLuint name : {textures.pistol, textures.grass, textures.flame, textures.wink[2],
                              textures.faces[0][0], textures.faces[2][1]}) {
        EXPECT_NE(name, 0u);
        EXPECT_TRUE(glIsTexture(name));
    }
    EXPECT_NE(textures.pistol, textures.grass) << "every file gets its own texture";
    EXPECT_EQ(textures.bazooka, 0u);
    EXPECT_EQ(textures.wink[0], 0u);
    EXPECT_EQ(textures.faces[2][0], 0u);
    EXPECT_EQ(textures.faces[4][6], 0u) << "a file that is not a bitmap leaves its entry alone";
    for (const GLuint name : textures.faces[1]) EXPECT_EQ(name, 0u);
    // Smile frames 1 to 6 reuse the texture name loaded for frame 0.
    for (int k = 1; k < 7; ++k) EXPECT_EQ(textures.faces[0][k], textures.faces[0][0]) << "smile frame " << k;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The set releases what it made.
    const GLuint pistol = textures.pistol, smile = textures.faces[0][0];
    // dispose deletes the GL textures and sets the entries back to 0, copied smile frames
    // included.
    textures.dispose();
    EXPECT_FALSE(glIsTexture(pistol));
    EXPECT_FALSE(glIsTexture(smile));
    EXPECT_EQ(textures.pistol, 0u);
    EXPECT_EQ(textures.faces[0][3], 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureSetLoad, SmileFramesAreCopiedEvenWhenTheSmileIsMissing) {
    std::filesystem::remove(file("smile1"));
    const testsupport::ScopedCwd cwd(dir.path());
    cTexture textures;
    textures.faces[0][0] = 0;
    // faces[0][0] is already 0 and the frames hold a non-zero value, so the test passes only if
    // the copy runs even when the source is 0.
    for (int k = 1; k < 7; ++k) textures.faces[0][k] = 1234; // stale values must be overwritten
    textures.load();
    for (const GLuint name : textures.faces[0]) EXPECT_EQ(name, 0u);
}

TEST_F(TextureSetLoad, KeyedAndPlainTexturesUploadWithTheCommonParameters) {
    const testsupport::ScopedCwd cwd(dir.path());
    cTexture textures;
    textures.load();

    // The flame is keyed: magenta border transparent, interior bled.
    EXPECT_EQ(texel(textures.flame, 0, 0, 4, 3), keyedMagenta);
    EXPECT_EQ(texel(textures.flame, 1, 1, 4, 3), (Rgba{200, 0, 0, 255}));
    // The same values as in the Image test: the upload carries the colour-keyed pixels.
    EXPECT_EQ(texel(textures.flame, 2, 1, 4, 3), (Rgba{25, 0, 0, 31}));
    // The pistol is not keyed: its magenta stays opaque.
    EXPECT_EQ(texel(textures.pistol, 0, 0, 2, 1), magenta);
    EXPECT_EQ(texel(textures.pistol, 1, 0, 2, 1), (Rgba{1, 2, 3, 255}));

    // The keyed texture and the unkeyed one both get repeat wrapping and nearest filtering on both
    // axes.
    for (const GLuint name : {textures.pistol, textures.flame}) {
        EXPECT_EQ(textureParameter(name, GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(textureParameter(name, GL_TEXTURE_WRAP_T), GL_REPEAT);
        EXPECT_EQ(textureParameter(name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        EXPECT_EQ(textureParameter(name, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    }
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, textures.flame);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 4) << "sizes that are not powers of two are kept";
    EXPECT_EQ(height, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
}
