// Drawing of the terrain: the lit surface area by area, the immediate-mode
// triangle list, the water, the trees (or their shadow volumes), the normal
// lines and the outline of the cell under the mouse.

#include "assets/MeshCont.h"
#include "map/Map.h"
#include "map/TerrainView.h"
#include "openGL/Light.h"
#include "openGL/Shaders.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The vertex buffer holds whole MapVertex records, so attributes step by the record's size.
constexpr GLsizei vertexStride = sizeof(MapVertex);
constexpr std::uintptr_t positionOffset = offsetof(MapVertex, position);
constexpr float diffuseReflectance[3] = {1.0f, 1.0f, 1.0f};
constexpr float normalLineColour[3] = {1.0f, 1.0f, 1.0f};
constexpr float highlightColour[3] = {1.0f, 0.0f, 0.0f};
constexpr float waterSurfaceColour[4] = {0.2f, 0.2f, 0.9f, 0.8f};
constexpr float triangleListSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
// Lifts the outline just above the surface it traces, so the outline is not drawn inside the
// ground.
constexpr float highlightLift = 0.01f;
constexpr int highlightCorners = 4;

// The terrain winds counter-clockwise seen from above, so its upper side is
// the front face under every camera that looks down on it; the faces turned
// away from the eye are the ones to cull.
constexpr GLenum terrainCulledFace = GL_BACK;

// The camera's matrix followed by a lift of u along z (column-major).
void liftedMatrix(const float m[16], float u, float out[16]) {
    std::memcpy(out, m, sizeof(float) * 16);
    // Adds u times the z column to the translation column, the same as multiplying the matrix by a
    // translation of (0, 0, u): u = 2 gives out[12] = m[12] + 2 * m[8].
    for (int i = 0; i < 4; ++i) out[12 + i] = m[12 + i] + u * m[8 + i];
}

// GL reports -1 for an attribute the program lacks; these helpers then do nothing.
void enableAttribute(GLint location) {
    if (location >= 0) glEnableVertexAttribArray(static_cast<GLuint>(location));
}

void disableAttribute(GLint location) {
    if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
}

void pointAttribute(GLint location, GLsizei stride, std::uintptr_t offset) {
    if (location >= 0)
        glVertexAttribPointer(static_cast<GLuint>(location), 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
}

// Built once on first use and shared by every map whose settings name no sun.
const Sun& defaultSun() {
    static const Sun sun;
    return sun;
}

} // namespace

void cMap::render(const Point2D<float>* /*view*/, bool shadowPass) {
    // Culling is switched on only around the terrain and switched off again, so later drawing
    // starts without it.
    glCullFace(terrainCulledFace);
    glEnable(GL_CULL_FACE);
    if (drawTerrain) drawSurface(shadowPass);
    if (showTriangleList) drawTriangleList(shadowPass);
    glDisable(GL_CULL_FACE);
}

void cMap::drawSurface(bool shadowPass) {
    // The shadow pass draws no surface; a view and an uploaded vertex buffer are required.
    if (!hasRows() || shadowPass || !settings->view || vertexBuffer == 0) return;
    const TerrainView& camera = *settings->view;
    const Sun& sun = settings->sun ? *settings->sun : defaultSun();
    const bool cascade = settings->cascadeAreas;
    const bool dynamicLOD = settings->dynamicLOD;

    glPushMatrix();
    glUseProgram(litProgram.program);
    glUniformMatrix4fv(litProgram.mvp, 1, GL_FALSE, camera.mvp);
    // The ambient reflectance is the grass colour, the diffuse reflectance white.
    glUniform3f(litProgram.ka, grassColour[0], grassColour[1], grassColour[2]);
    glUniform3fv(litProgram.kd, 1, diffuseReflectance);
    glUniform3fv(litProgram.la, 1, sun.ambient);
    glUniform3fv(litProgram.ld, 1, sun.diffuse);
    glUniform3fv(litProgram.lightPos, 1, sun.position);

    // This binding and the position pointer stay in place for every Area::draw call in the loop.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    enableAttribute(litProgram.position);
    pointAttribute(litProgram.position, vertexStride, positionOffset);
    enableAttribute(litProgram.normal);
    float lifted[16];
    for (int j = 0; j < areasY; ++j) {
        for (int i = 0; i < areasX; ++i) {
            if (cascade) {
                // Areas lifted apart for inspection: up on even rows, down on odd.
                const float u = (j % 2 == 0) ? static_cast<float>(i) : static_cast<float>(-i - 1);
                // Row 0 lifts its area i = 2 by 2 units, row 1 lowers its area i = 2 by 3.
                liftedMatrix(camera.mvp, u, lifted);
                glUniformMatrix4fv(litProgram.mvp, 1, GL_FALSE, lifted);
            }
            areaRows[static_cast<std::size_t>(j)][i].draw(camera.eye[0], camera.eye[1], camera.eye[2], dynamicLOD);
        }
    }
    disableAttribute(litProgram.position);
    disableAttribute(litProgram.normal);

    if (settings->normals) {
        // Built lazily the first time after create or smooth, then drawn for the current scale
        // only.
        if (!normalLinesBuilt) buildNormalLines();
        glUseProgram(lineProgram.program);
        glUniformMatrix4fv(lineProgram.mvp, 1, GL_FALSE, camera.mvp);
        glUniform3fv(lineProgram.color, 1, normalLineColour);
        glBindBuffer(GL_ARRAY_BUFFER, normalLineBuffers[scale]);
        enableAttribute(lineProgram.position);
        pointAttribute(lineProgram.position, 0, 0);
        // Two vertices per line.
        glDrawArrays(GL_LINES, 0, normalLineCounts[scale] * 2);
        disableAttribute(lineProgram.position);
    }

    if (highlightVisible && highlightBuffer != 0) {
        glUseProgram(lineProgram.program);
        glUniformMatrix4fv(lineProgram.mvp, 1, GL_FALSE, camera.mvp);
        glUniform3fv(lineProgram.color, 1, highlightColour);
        glBindBuffer(GL_ARRAY_BUFFER, highlightBuffer);
        enableAttribute(lineProgram.position);
        pointAttribute(lineProgram.position, 0, 0);
        // The four corners written by setHighlight, closed into a loop.
        glDrawArrays(GL_LINE_LOOP, 0, highlightCorners);
        disableAttribute(lineProgram.position);
    }

    // Unbinding leaves no buffer or program bound for the fixed-function drawing that follows.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glPopMatrix();
}

void cMap::buildNormalLines() {
    std::vector<std::uint8_t> used;
    std::vector<float> lines;
    for (int s = 0; s < scaleCount; ++s) {
        // Marks the vertices that some triangle of scale s uses; only those get a line.
        used.assign(vertices.size(), 0);
        for (const IndexTriple& t : scaleTriangles[static_cast<std::size_t>(s)])
            for (const std::uint32_t v : t.v) used[v] = 1;
        lines.clear();
        for (std::size_t v = 0; v < vertices.size(); ++v) {
            if (!used[v]) continue;
            const MapVertex& vertex = vertices[v];
            for (int i = 0; i < 3; ++i) lines.push_back(vertex.position[i]);
            for (int i = 0; i < 3; ++i) lines.push_back(vertex.position[i] + vertex.normals[0][i]);
        }
        // Each line is two points of three floats, six floats in all.
        normalLineCounts[s] = static_cast<int>(lines.size() / 6);
        if (normalLineBuffers[s] == 0) glGenBuffers(1, &normalLineBuffers[s]);
        glBindBuffer(GL_ARRAY_BUFFER, normalLineBuffers[s]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(float)),
                     lines.empty() ? nullptr : lines.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    normalLinesBuilt = true;
}

void cMap::drawTriangleList(bool shadowPass) {
    if (!hasRows() || shadowPass) return;
    // Immediate-mode drawing with fixed-function materials; lighting is assumed on, since it is
    // switched back on after the normal lines.
    const float* ground = winter ? snowColour : grassColour;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ground);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, ground);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, triangleListSpecular);
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 1.0f, 0.0f);
    for (const MapTriangle& t : triangles) {
        for (const MapVertex* corner : t.corners) {
            glNormal3fv(corner->normals[0]);
            glVertex3fv(corner->position);
        }
    }
    glEnd();
    if (settings->normals) {
        glDisable(GL_LIGHTING);
        glBegin(GL_LINES);
        glColor3f(1.0f, 0.0f, 0.0f);
        for (const MapTriangle& t : triangles) {
            const MapVertex& first = *t.corners[0];
            // One line per triangle, from the tip of the first corner's normal back to that
            // corner.
            glVertex3f(first.position[0] + first.normals[0][0], first.position[1] + first.normals[0][1],
                       first.position[2] + first.normals[0][2]);
            glVertex3fv(first.position);
        }
        glEnd();
        glEnable(GL_LIGHTING);
    }
}

void cMap::drawWater() {
    if (!hasRows() || !showWater || !settings->view) return;
    const TerrainView& camera = *settings->view;
    glCullFace(terrainCulledFace);
    glPushMatrix();
    // Built on the first draw; checking scale 0 is enough because createWaterVBO fills every scale
    // at once.
    if (waterBuffers[0] == 0) createWaterVBO();
    glUseProgram(waterProgram.program);
    glUniformMatrix4fv(waterProgram.mvp, 1, GL_FALSE, camera.mvp);
    glUniform4f(waterProgram.color, waterSurfaceColour[0], waterSurfaceColour[1], waterSurfaceColour[2],
                waterSurfaceColour[3]);
    const int s = waterScaleFor(camera.eye, camera.focus, settings->dynamicLOD);
    glBindBuffer(GL_ARRAY_BUFFER, waterBuffers[s]);
    enableAttribute(waterProgram.position);
    pointAttribute(waterProgram.position, 0, 0);
    // A scale with no water quads draws nothing.
    if (waterVertexCounts[s] > 0) glDrawArrays(GL_TRIANGLES, 0, waterVertexCounts[s]);
    disableAttribute(waterProgram.position);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glPopMatrix();
}

void cMap::drawTrees(const Point2D<float>* rect, const float light[3], int density, bool shadowPass) {
    if (trees.empty() || !meshes) return;
    if (!settings->renderTrees) return;
    const float* top = winter ? snowColour : forestColour;
    // Draws every n-th tree inside the rectangle: density 3 draws the 1st, 4th, 7th ...; 0 or less
    // counts as 1.
    const int every = std::max(density, 1);
    // Trees are closed shapes: their back faces never show, so they are not
    // sent to the rasteriser (the shadow pass keeps the caller's culling).
    const bool wasCulling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    GLint culledFace = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &culledFace);
    if (!shadowPass) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    int visible = 0;
    for (const MapTree& tree : trees) {
        const float x = tree.position[0];
        const float y = tree.position[1];
        // The rectangle is inclusive, and the counter below advances only for trees inside it.
        if (rect && !(x >= rect[0].x && x <= rect[1].x && y >= rect[0].y && y <= rect[1].y)) continue;
        if (visible++ % every != 0) continue;
        cMesh& stem = meshes->treeStem(tree.kind);
        cMesh& crown = meshes->treeTop(tree.kind);
        if (shadowPass) {
            Matrix placement;
            placement.setTranslation(x, y, tree.position[2]);
            // Shadow volumes take the light position and a translation to the tree's place.
            if (!stem.empty()) stem.renderShadowVolume(light[0], light[1], light[2], placement);
            if (!crown.empty()) crown.renderShadowVolume(light[0], light[1], light[2], placement);
        } else {
            glPushMatrix();
            glTranslatef(x, y, tree.position[2]);
            // Trunk in the trunk colour, crown in snow or forest colour depending on the season.
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, trunkColour);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, trunkColour);
            if (!stem.empty()) stem.render(-1);
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, top);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, top);
            if (!crown.empty()) crown.render(-1);
            glPopMatrix();
        }
    }
    if (!shadowPass) {
        glCullFace(static_cast<GLenum>(culledFace));
        if (!wasCulling) glDisable(GL_CULL_FACE);
    }
}

void cMap::setHighlight(int col, int row) {
    if (!hasRows()) {
        highlightVisible = false;
        return;
    }
    // A cell needs its right and lower neighbours, so the last column and row have none.
    if (col < 0 || row < 0 || col >= width - 1 || row >= height - 1) {
        highlightVisible = false;
        return;
    }
    // The same cell as last time only needs showing again; its corners are already in the buffer.
    if (col == highlightCol && row == highlightRow) {
        highlightVisible = true;
        return;
    }
    highlightCol = col;
    highlightRow = row;
    if (highlightBuffer == 0) glGenBuffers(1, &highlightBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, highlightBuffer);
    // Fresh storage for the four corners, then mapped write-only.
    glBufferData(GL_ARRAY_BUFFER, highlightCorners * 3 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    auto* out = static_cast<float*>(glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
    if (out) {
        // Corner order (c, r), (c, r+1), (c+1, r+1), (c+1, r) walks round the cell, so the line
        // loop traces its outline.
        const MapVertex* corners[highlightCorners] = {&vertexAt(col, row), &vertexAt(col, row + 1),
                                                      &vertexAt(col + 1, row + 1), &vertexAt(col + 1, row)};
        for (const MapVertex* v : corners) {
            *out++ = v->position[0];
            *out++ = v->position[1];
            *out++ = v->position[2] + highlightLift;
        }
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!out) {  // nothing was written: forget the cell so the next call tries again
        highlightCol = highlightRow = -1;
        highlightVisible = false;
        return;
    }
    highlightVisible = true;
}
