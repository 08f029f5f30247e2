#pragma once
// The game's fixed texture set, loaded once at start-up and uploaded to
// OpenGL. Needs a current OpenGL context.

#include "openGL/GL.h"

class cConsole;
class Image;

class cTexture {
public:
    cTexture();
    // Releases the textures it made (while a context is current).
    ~cTexture();
    cTexture(const cTexture&) = delete;
    cTexture& operator=(const cTexture&) = delete;

    bool load();
    // Deletes every texture of the set and clears the names; load() may
    // follow. Needs the context the set was made with to be current.
    void dispose();
    bool loadTexture(GLuint& entry, const char* path);
    void makeTexture(GLuint& entry, const Image& image);
    // Colour key of the face, wink and flame pictures: magenta (255, 0, 255)
    // becomes transparent, every other pixel opaque, then three bleed passes
    // tint the transparent edge. No GL needed.
    static void applyColourKey(Image& image);

    GLint filter;
    GLuint pistol = 0;
    GLuint bazooka = 0;
    GLuint faces[5][7] = {};
    GLuint flame = 0;
    GLuint wink[7] = {};
    GLuint grass = 0;
    cConsole* console = nullptr;

private:
    bool loadKeyed(GLuint& entry, const char* path);
    bool loadFile(GLuint& entry, const char* path, bool keyed);
};
