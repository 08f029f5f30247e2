#pragma once
// The scene's fixed OpenGL state, set once when the game starts, and the
// perspective projection, recomputed whenever the window changes size. The
// game controller owns it; level cameras combine its projection with their
// view. Main thread only, with the game's context current.

class RenderSetup {
public:
    RenderSetup();

    // Unpack alignment, clear values, shading, depth test, light 0 and the
    // default material. Lighting itself stays off.
    void setupScene();
    // New perspective (sceneProjection) for the window size. A height of 0 counts as 1; a
    // width of 0 or less (a minimised window) keeps the last projection.
    void resize(int width, int height);

    float lightPosition[4];
    float projection[16];  // column-major
};
