#pragma once
// What the terrain needs to know about the level camera to draw itself: the
// combined model-view-projection matrix, where the eye is, and the ground
// point the camera looks at. The level camera fills one every frame; tools
// and tests fill their own.

struct TerrainView {
    float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
    float eye[3] = {0, 0, 0};    // map space
    float focus[3] = {0, 0, 0};  // ground point under the view centre (z is not read)

    // From a projection and a camera (view) matrix, both column-major: the
    // combined matrix, and the eye where the camera matrix puts the origin.
    void set(const float projection[16], const float camera[16], float focusX, float focusY);
};
