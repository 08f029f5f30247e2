// Settings block: switch setters and their log lines, reset, and the three
// mini-map pictures (clean, working, texture).

#include "level/GameSetup.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::LogCapture;

namespace {

// Pairs a setter and getter as member pointers with the format of the DEBUG line the setter logs.
struct SwitchCase {
    void (cGameSetup::*set)(bool);
    bool (cGameSetup::*get)() const;
    const char* line;  // printf format with one %d
};

// Order matters: the defaults array of the reset test is matched by index, and reset's log lines
// must follow the same order.
const SwitchCase switches[] = {
    {&cGameSetup::setLifeMeters, &cGameSetup::lifeMeters, "Life meters = %d\n"},
    {&cGameSetup::setMiniMap, &cGameSetup::miniMap, "Mini map = %d\n"},
    {&cGameSetup::setDynamicShadows, &cGameSetup::dynamicShadows, "Dynamic shadows = %d\n"},
    {&cGameSetup::setUseDayCycle, &cGameSetup::useDayCycle, "useDayCycle: %d\n"},
    {&cGameSetup::setFOV, &cGameSetup::fov, "FOV = %d\n"},
    {&cGameSetup::setLOD, &cGameSetup::lod, "LOD = %d\n"},
    {&cGameSetup::setTerrainNormal, &cGameSetup::terrainNormal, "terrainNormal: %d\n"},
    {&cGameSetup::setTerrainDynamicLOD, &cGameSetup::terrainDynamicLOD, "terrainDynamicLOD: %d\n"},
    {&cGameSetup::setCascadeAreas, &cGameSetup::cascadeAreas, "cascadeAreas: %d\n"},
    {&cGameSetup::setCamStickToTerrain, &cGameSetup::camStickToTerrain, "camStickToTerrain: %d\n"},
    {&cGameSetup::setRenderQuops, &cGameSetup::renderQuops, "renderQuops: %d\n"},
    {&cGameSetup::setRenderTrees, &cGameSetup::renderTrees, "renderTrees: %d\n"},
};

// Builds the full captured line for the gameSetup channel; the 128-byte buffer is ample for these
// formats with one int.
std::string debugLine(const char* format, int value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return std::string("DEBUG : gameSetup : ") + text;
}

// Recreates the image at the given size and stores one opaque colour in every pixel, in row-major
// order y * width + x.
void fill(Image& image, int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    image.create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels[y * width + x] = packPixel(r, g, b, 255);
}

} // namespace

TEST(GameSetupSwitches, EverySetterStoresAndLogsEvenAnUnchangedValue) {
    cGameSetup setup;
    for (const SwitchCase& s : switches) {
        // Each value is set twice in a row, so the second call shows that an unchanged value is
        // stored and logged again; a fresh capture per call must hold exactly one line.
        for (const bool value : {true, true, false, false}) {
            LogCapture capture;
            (setup.*s.set)(value);
            EXPECT_EQ((setup.*s.get)(), value) << s.line;
            ASSERT_EQ(capture.lines().size(), 1u) << s.line;
            EXPECT_EQ(capture.lines()[0], debugLine(s.line, value ? 1 : 0));
        }
    }
}

class GameSetupGL : public GLTest {};

TEST_F(GameSetupGL, ResetLogsHeaderAndTwelveDefaultsThenMakesAClampedNearestTexture) {
    cGameSetup setup;
    // Start from the opposite of every default so the reset visibly restores them.
    const bool defaults[] = {true, true, false, false, true, true, false, false, false, false, true, true};
    for (std::size_t i = 0; i < std::size(switches); ++i) (setup.*switches[i].set)(!defaults[i]);

    LogCapture capture;
    setup.reset();
    // Thirteen lines: the header followed by one line for each of the twelve switches, in table
    // order.
    ASSERT_EQ(capture.lines().size(), 13u);
    EXPECT_EQ(capture.lines()[0], "DEBUG : gameSetup : cGameSetup:\n");
    for (std::size_t i = 0; i < std::size(switches); ++i) {
        EXPECT_EQ(capture.lines()[i + 1], debugLine(switches[i].line, defaults[i] ? 1 : 0));
        EXPECT_EQ((setup.*switches[i].get)(), defaults[i]) << switches[i].line;
    }

    // Reset also creates the mini-map texture, which must be a real GL name with clamped wrapping
    // and nearest filtering on both axes.
    ASSERT_NE(setup.miniMapTexture, 0u);
    EXPECT_TRUE(glIsTexture(setup.miniMapTexture));
    glBindTexture(GL_TEXTURE_2D, setup.miniMapTexture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_CLAMP);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The settings block owns its texture: a second reset replaces it, and the
// block's end releases it.
TEST_F(GameSetupGL, ASecondResetReplacesTheTextureInsteadOfLeakingIt) {
    GLuint last = 0;
    GLuint other = 0;
    {
        cGameSetup setup;
        setup.reset();
        const GLuint first = setup.miniMapTexture;
        // Holding one extra name keeps the driver from handing back the freed first name for the
        // second reset.
        glGenTextures(1, &other);  // keeps the freed name from simply coming back
        setup.reset();
        EXPECT_NE(setup.miniMapTexture, 0u);
        // Passes when the first name is no longer a texture, or when it was reused as the new
        // texture.
        EXPECT_FALSE(glIsTexture(first) && first != setup.miniMapTexture);
        EXPECT_TRUE(glIsTexture(setup.miniMapTexture));
        last = setup.miniMapTexture;
    }
    // Leaving the scope destroyed the settings block, which must have deleted its last texture.
    EXPECT_FALSE(glIsTexture(last)) << "the settings block released its texture";
    glDeleteTextures(1, &other);
}

TEST_F(GameSetupGL, MiniMapTextureIs64By64OfTheWorkingPictureAndEmptyPictureUploadsNothing) {
    cGameSetup setup;
    setup.reset();
    const auto uploadedWidth = [&] {
        glBindTexture(GL_TEXTURE_2D, setup.miniMapTexture);
        GLint w = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        return w;
    };

    // An empty working picture leaves the bound texture with width 0 at level 0.
    setup.workingMiniMap.clear();  // 0 x 0
    setup.refreshMiniMapTexture();
    EXPECT_EQ(uploadedWidth(), 0);

    // Left half red, right half blue: nearest resampling keeps the split.
    setup.workingMiniMap.create(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            setup.workingMiniMap.pixels[y * 4 + x] = x < 2 ? packPixel(255, 0, 0, 255) : packPixel(0, 0, 255, 255);
    // The 4 by 2 picture is resampled to 64 by 64.
    setup.refreshMiniMapTexture();
    EXPECT_EQ(uploadedWidth(), 64);
    std::vector<std::uint8_t> texels(64 * 64 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Texel bytes sit at (row * 64 + column) * 4 + channel; row 10, column 63 gives 2812 for red
    // and 2814 for blue.
    EXPECT_EQ(texels[0], 255);                   // (0, 0) red
    EXPECT_EQ(texels[2], 0);
    EXPECT_EQ(texels[(10 * 64 + 63) * 4 + 2], 255);  // right edge blue
    EXPECT_EQ(texels[(10 * 64 + 63) * 4 + 0], 0);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    // The upload must also leave the texture environment mode at GL_MODULATE.
    EXPECT_EQ(mode, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST(GameSetupMiniMap, RefreshCopiesTheCleanPictureAndBlursIt) {
    cGameSetup setup;
    fill(setup.cleanMiniMap, 5, 5, 0, 0, 0);
    setup.cleanMiniMap.at(2, 2)[0] = 240;  // one red dot in the middle
    fill(setup.workingMiniMap, 5, 5, 9, 9, 9);  // old marks, to be replaced

    // The working picture is rebuilt from the clean one rather than marked on top of its old
    // pixels.
    setup.refreshWorkingMiniMap();
    // The blur spreads the dot to its neighbours (mean of the 8 around them).
    EXPECT_EQ(setup.workingMiniMap.at(1, 1)[0], 240 / 8);
    EXPECT_EQ(setup.workingMiniMap.at(2, 1)[0], 240 / 8);
    EXPECT_EQ(setup.workingMiniMap.at(2, 2)[0], 0);
    EXPECT_EQ(setup.workingMiniMap.at(0, 0)[1], 0);  // the old grey marks are gone
    // The clean picture is not touched.
    EXPECT_EQ(setup.cleanMiniMap.at(2, 2)[0], 240);
}

TEST(GameSetupMiniMap, RefreshWithASmallerCleanPictureCopiesOnlyWhatItHas) {
    cGameSetup setup;
    fill(setup.cleanMiniMap, 2, 2, 50, 60, 70);
    fill(setup.workingMiniMap, 8, 8, 1, 2, 3);
    // The working picture keeps its 8 by 8 size, and (0, 0) holds the clean colour as copied.
    setup.refreshWorkingMiniMap();  // must not read past the 4 clean pixels
    EXPECT_EQ(setup.workingMiniMap.width, 8);
    EXPECT_EQ(setup.workingMiniMap.at(0, 0)[0], 50);  // border pixels are not blurred
}

TEST(GameSetupMiniMap, RestoreTakesTheWorkingPictureAsTheCleanOne) {
    cGameSetup setup;
    fill(setup.cleanMiniMap, 2, 2, 1, 1, 1);
    fill(setup.workingMiniMap, 3, 4, 10, 20, 30);
    setup.workingMiniMap.at(2, 3)[2] = 99;
    // Restoring copies the working picture's size as well as its pixels, replacing the 2 by 2
    // clean picture.
    setup.restoreMiniMap();
    ASSERT_EQ(setup.cleanMiniMap.width, 3);
    ASSERT_EQ(setup.cleanMiniMap.height, 4);
    EXPECT_EQ(setup.cleanMiniMap.at(0, 0)[1], 20);
    EXPECT_EQ(setup.cleanMiniMap.at(2, 3)[2], 99);
}
