#pragma once
// One 25 x 25 block of the terrain with an element buffer per scale holding
// the triangles of that scale whose first corner lies in it (so every
// triangle of the map belongs to exactly one area). Areas near the eye can be drawn
// fine and far ones coarse; each draw is one attribute pointer change, one
// bind and one indexed draw. Main thread, with the game's context current.

#include "map/MapUtils.h"
#include "openGL/GL.h"

class Area {
public:
    static constexpr int scaleCount = MapVertex::scaleCount;
    static constexpr int sizeX = 25;  // grid units per area in x
    static constexpr int sizeY = 25;  // and in y
    static constexpr float lodDistance = 500.0f;  // spread over the six scales
    static constexpr int hidden = -1;            // scale of an area that is not drawn

    // The scale that dynamic level of detail picks at this distance from the eye.
    static int scaleForDistance(float distance);

    // Fills area (i, j) of a map this wide and creates its six element
    // buffers from the six cell indices.
    void init(int i, int j, unsigned width, const CellIndex* indices);
    void setScale(int newScale);
    // Draws the area with the vertex buffer and "position" the caller bound.
    void draw(float eyeX, float eyeY, float eyeZ, bool dynamicLOD) const;
    // The scale draw would use for this eye.
    int scaleFor(float eyeX, float eyeY, float eyeZ, bool dynamicLOD) const;
    void release();

    float centre[2] = {0.0f, 0.0f};
    unsigned mapWidth = 0;
    unsigned x0 = 0;
    unsigned y0 = 0;
    int scale = 0;
    GLuint elementBuffers[scaleCount] = {};
    int triangleCounts[scaleCount] = {};
};
