/*
 * Builds and draws one block of terrain. init gathers, for each scale, the triangles whose first
 * corner lies in the block and stores them in one element buffer per scale. draw picks a scale
 * (the stored one, or one chosen from the distance to the eye), points the normal attribute at
 * that scale's normals in the shared vertex buffer, and issues one indexed draw. release deletes
 * the buffers; a later init creates them again.
 */
#include "map/Area.h"

#include "openGL/Shaders.h"
#include "utils/Logger.h"

#include <cmath>
#include <cstdint>
#include <vector>

static const Logger logger("Area");

namespace {

// Half sizes place the centre in the middle of the block, e.g. area (1, 0) has its centre at
// (37.5, 12.5).
constexpr float halfAreaX = Area::sizeX * 0.5f;
constexpr float halfAreaY = Area::sizeY * 0.5f;
// Byte distance between consecutive vertices in the shared vertex buffer.
constexpr std::size_t stride = sizeof(MapVertex);

} // namespace

int Area::scaleForDistance(float distance) {
    const float band = distance / lodDistance * static_cast<float>(scaleCount);
    // Example: distance 180 gives band 180 / 500 * 6 = 2.16, so scale 2. Distance 500 or more, and
    // NaN, give scale 5; negative distances give 0.
    if (!(band < static_cast<float>(scaleCount))) return scaleCount - 1;  // far (or NaN)
    return band > 0.0f ? static_cast<int>(band) : 0;
}

void Area::init(int i, int j, unsigned width, const CellIndex* indices) {
    x0 = static_cast<unsigned>(i) * sizeX;
    y0 = static_cast<unsigned>(j) * sizeY;
    mapWidth = width;
    centre[0] = halfAreaX + static_cast<float>(x0);
    centre[1] = halfAreaY + static_cast<float>(y0);
    std::vector<IndexTriple> list;
    for (int s = 0; s < scaleCount; ++s) {
        list.clear();
        // Each triangle once, in the area that holds its first corner: the
        // areas tile the grid, so nothing is drawn twice.
        gatherOwnedArea(x0, x0 + sizeX, y0, y0 + sizeY, list, indices[s]);
        triangleCounts[s] = static_cast<int>(list.size());
        // A buffer is generated only once; a repeated init refills the same name.
        if (elementBuffers[s] == 0) glGenBuffers(1, &elementBuffers[s]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffers[s]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(IndexTriple)),
                     list.empty() ? nullptr : list.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Area::setScale(int newScale) {
    logger.debug("%d, %d scale %d -> %d\n", static_cast<int>(x0), static_cast<int>(y0), scale, newScale);
    scale = newScale;
}

int Area::scaleFor(float eyeX, float eyeY, float eyeZ, bool dynamicLOD) const {
    // A hidden area stays hidden even with dynamic LOD.
    if (scale == hidden) return hidden;
    if (!dynamicLOD) return scale;
    const float dx = centre[0] - eyeX;
    const float dy = centre[1] - eyeY;
    // The distance treats the area's centre as lying at height 0, so the eye's full z counts.
    return scaleForDistance(std::sqrt(dx * dx + dy * dy + eyeZ * eyeZ));
}

void Area::draw(float eyeX, float eyeY, float eyeZ, bool dynamicLOD) const {
    const int s = scaleFor(eyeX, eyeY, eyeZ, dynamicLOD);
    if (s < 0 || s >= scaleCount) return;
    if (litProgram.normal >= 0) {
        // The normals of all scales sit one after another in each vertex, three floats each: scale
        // 2 starts 24 bytes past the first normal.
        const std::uintptr_t offset = offsetof(MapVertex, normals) + sizeof(float) * 3 * static_cast<std::size_t>(s);
        glVertexAttribPointer(static_cast<GLuint>(litProgram.normal), 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffers[s]);
    // Each triangle has three indices.
    glDrawElements(GL_TRIANGLES, triangleCounts[s] * 3, GL_UNSIGNED_INT, nullptr);
}

void Area::release() {
    for (GLuint& buffer : elementBuffers) {
        if (buffer != 0) glDeleteBuffers(1, &buffer);
        // Zeroed so that a later init generates the buffer again.
        buffer = 0;
    }
}
