#include "assets/Texture.h"

#include "assets/Image.h"
#include "utils/Logger.h"

#include <algorithm>
#include <cstdio>
#include <vector>

static const Logger log("texture");

namespace {

constexpr int expressionCount = 5;
constexpr int frameCount = 7;
constexpr int smile = 0;
// File stems of the expressions after the smile, numbered 1 to 7 on disk.
constexpr const char* expressionStems[expressionCount] = {nullptr, "angry", "laught", "cry", "talk"};
constexpr int keyRed = 255, keyGreen = 0, keyBlue = 255; // magenta marks transparent pixels
constexpr std::uint8_t keyedBleedPasses = 3;
constexpr std::uint8_t opaque = 255;
constexpr std::size_t pathSize = 64;

} // namespace

cTexture::cTexture() : filter(GL_NEAREST) {}

cTexture::~cTexture() { dispose(); }

void cTexture::dispose() {
    // Several entries may share one name (the smile's frames): each name is
    // deleted once.
    std::vector<GLuint*> entries = {&pistol, &bazooka, &flame, &grass};
    for (auto& expression : faces)
        for (GLuint& name : expression) entries.push_back(&name);
    for (GLuint& name : wink) entries.push_back(&name);
    std::vector<GLuint> names;
    for (GLuint* entry : entries) {
        if (*entry != 0 && std::find(names.begin(), names.end(), *entry) == names.end()) names.push_back(*entry);
        *entry = 0;
    }
    if (!names.empty() && gl::hasCurrentContext())
        glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

bool cTexture::load() {
    log.debug("cTexture: Loading textures .. \n");

    loadTexture(pistol, "textures/pistol.bmp");
    loadTexture(bazooka, "textures/bazooka.bmp");
    loadTexture(grass, "textures/grass.bmp");

    loadKeyed(flame, "textures/flame.bmp");

    char path[pathSize];
    for (int k = 1; k <= frameCount; ++k) {
        std::snprintf(path, sizeof path, "textures/wink%d.bmp", k);
        loadKeyed(wink[k - 1], path);
    }

    // The smile has one picture for all its frames.
    loadKeyed(faces[smile][0], "textures/smile1.bmp");
    for (int k = 1; k < frameCount; ++k) faces[smile][k] = faces[smile][0];

    for (int e = 1; e < expressionCount; ++e) {
        for (int k = 1; k <= frameCount; ++k) {
            std::snprintf(path, sizeof path, "textures/%s%d.bmp", expressionStems[e], k);
            loadKeyed(faces[e][k - 1], path);
        }
    }
    return true;
}

// Each file's line is written after the attempt, so that the reader's own
// error line (with the reason) does not split it.
bool cTexture::loadTexture(GLuint& entry, const char* path) { return loadFile(entry, path, false); }

bool cTexture::loadKeyed(GLuint& entry, const char* path) { return loadFile(entry, path, true); }

bool cTexture::loadFile(GLuint& entry, const char* path, bool keyed) {
    Image image;
    const bool loaded = image.load(path);
    log.debug("  %s .. ", path);
    if (!loaded) {
        log.debugRaw("FAILED\n");
        return false;
    }
    if (keyed) applyColourKey(image);
    makeTexture(entry, image);
    log.debugRaw("OK\n");
    return true;
}

void cTexture::applyColourKey(Image& image) {
    if (image.empty()) return;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t* p = image.at(x, y);
            const bool key = p[0] == keyRed && p[1] == keyGreen && p[2] == keyBlue;
            p[3] = key ? 0 : opaque;
        }
    }
    image.bleed(keyedBleedPasses);
}

void cTexture::makeTexture(GLuint& entry, const Image& image) {
    if (image.empty()) {
        log.error("cTexture::makeTexture: the image has no pixels\n");
        return;
    }
    glGenTextures(1, &entry);
    glBindTexture(GL_TEXTURE_2D, entry);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Rows of RGBA pixels are always 4-byte aligned; no unpack settings needed.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
}
