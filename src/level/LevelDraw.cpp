// The level's frame on screen: the camera and the picking matrices, the
// visible ground, the sun's light, terrain (with the trees' stencil shadows
// by day when the switch is on), the developer marks, trees, projectiles,
// both sides' soldiers with their mini-map marks, and the water.

#include "assets/Texture.h"
#include "level/Level.h"
#include "openGL/DrawUtils.h"
#include "openGL/GL.h"
#include "openGL/RenderSetup.h"

#include <algorithm>
#include <vector>

namespace {

// The visible area is found from points a little outside the window.
constexpr int visibleMargin = 10;
constexpr float noMinimum = 100000.0f;
constexpr float noMaximum = -1.0f;
constexpr float areaGrowth = 1.0f;
constexpr float outlineHeight = 1.0f;
constexpr float sunMarkerSize = 1.1f;
constexpr float axesWidth = 3.0f;
constexpr int cursorSpinStep = 5;
// The stencil buffer is cleared to this before every frame; ground that no
// shadow volume covers keeps it.
constexpr GLint stencilClear = 15;
constexpr GLuint stencilMask = 15;
constexpr float shadowDarkening = 0.4f;

constexpr std::uint8_t enemyMark[4] = {255, 0, 0, 255};
constexpr std::uint8_t squadMark[4] = {0, 255, 30, 255};

} // namespace

void cLevel::render() {
    if (levelState == NOT_INITIALIZED) return;
    if (settings.miniMap()) settings.refreshWorkingMiniMap();

    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    static constexpr float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    camera.apply(projection ? projection->projection : identity);
    camera.fillTerrainView(view);
    glGetDoublev(GL_MODELVIEW_MATRIX, settings.modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, settings.projectionMatrix);
    glGetIntegerv(GL_VIEWPORT, settings.viewport);

    findVisibleArea();

    // A directional light at night, a point light by day and at dusk; its
    // colour is the one the day cycle left.
    const GLfloat sunLight[4] = {sun.position[0], sun.position[1], sun.position[2], dayPhase == NIGHT ? 0.0f : 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, sunLight);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightColour);

    if (squad) {
        leaderArea[0] = Point2D<float>(squad->x - leaderAreaHalfSide, squad->y - leaderAreaHalfSide);
        leaderArea[1] = Point2D<float>(squad->x + leaderAreaHalfSide, squad->y + leaderAreaHalfSide);
    }

    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode));
    glEnable(GL_LIGHTING);
    const bool fov = settings.fov();
    if (!fov) {
        if (textures) glBindTexture(GL_TEXTURE_2D, textures->grass);
        map.render(nullptr, false);
        map.drawTrees(nullptr, sun.position, treeDensity, false);
        projectiles.draw(&map);
    } else {
        drawScene();
    }

    if (settings.renderQuops()) drawSoldiers(fov);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    map.drawWater();
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void cLevel::findVisibleArea() {
    const float w = static_cast<float>(viewWidth), h = static_cast<float>(viewHeight);
    const float m = static_cast<float>(visibleMargin);
    const float windowCorners[4][2] = {{-m, -m}, {w + m, -m}, {w + m, h + m}, {-m, h + m}};
    Point2D<float> low(noMinimum, noMinimum), high(noMaximum, noMaximum);
    for (int i = 0; i < 4; ++i) {
        float gx = 0.0f, gy = 0.0f;
        draw::pickOnPlane(windowCorners[i][0], windowCorners[i][1], gx, gy, settings.modelView,
                          settings.projectionMatrix, settings.viewport);
        visibleCorners[i] = Point2D<float>(gx, gy);
        if (gx < low.x) low.x = gx - areaGrowth;
        if (gy < low.y) low.y = gy - areaGrowth;
        if (gx > high.x) high.x = gx + areaGrowth;
        if (gy > high.y) high.y = gy + areaGrowth;
    }
    visibleArea[0] = low;
    visibleArea[1] = high;
}

void cLevel::drawScene() {
    const bool shadows = settings.dynamicShadows();
    glEnable(GL_LIGHT0);
    if (shadows && dayPhase != NIGHT) {
        drawShadowPass();
    } else {
        if (textures) glBindTexture(GL_TEXTURE_2D, textures->grass);
        map.render(leaderArea, false);
        if (shadows) glDisable(GL_LIGHTING);
    }

    glDisable(GL_LIGHTING);
    // The sun marker, in the sun's light levels.
    glPushMatrix();
    glTranslatef(sun.position[0], sun.position[1], sun.position[2]);
    glColor3f(sun.ambient[0] + sun.diffuse[0], sun.ambient[1] + sun.diffuse[1], sun.ambient[2] + sun.diffuse[2]);
    draw::drawCube(sunMarkerSize);
    glPopMatrix();
    draw::drawAxes(axesWidth);

    float px = 0.0f, py = 0.0f;
    if (pickGround(mouseX, mouseY, px, py)) {
        mouseWorld[0] = px;
        mouseWorld[1] = py;
    }
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, map.getHeight(mouseWorld[0], mouseWorld[1]));
    draw::drawTargetMarker(mouseWorld[0], mouseWorld[1], cursorSpinStep);
    glPopMatrix();

    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= 4; ++i) glVertex3f(visibleCorners[i % 4].x, visibleCorners[i % 4].y, outlineHeight);
    glEnd();

    glEnable(GL_LIGHTING);
    projectiles.draw(&map);
    map.drawTrees(visibleArea, sun.position, treeDensity, false);
}

void cLevel::drawShadowPass() {
    // Depth-pass shadow volumes: count the volume faces in front of the
    // ground, so the ground has to be in the depth buffer first. It is laid
    // down without colour here; the shadow pass of the map itself draws
    // nothing, which would leave the counting against an empty buffer and no
    // shadow anywhere.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    if (textures) glBindTexture(GL_TEXTURE_2D, textures->grass);
    map.render(leaderArea, false);

    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode));
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    map.drawTrees(visibleArea, sun.position, treeDensity, true);
    // Soldiers cast no shadow: their volumes would be drawn here.
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    glCullFace(GL_BACK);
    map.drawTrees(visibleArea, sun.position, treeDensity, true);

    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glCullFace(GL_FRONT);
    glDisable(GL_CULL_FACE);
    glClear(GL_DEPTH_BUFFER_BIT);

    // The sunlit ground, where no volume is left counted.
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glStencilFunc(GL_EQUAL, stencilClear, stencilMask);
    glDisable(GL_TEXTURE_2D);
    if (textures) glBindTexture(GL_TEXTURE_2D, textures->grass);
    map.render(leaderArea, false);

    // The shadowed ground, with less diffuse light: in light 0 for the fixed
    // pipeline and in the sun the terrain's shader reads.
    glStencilFunc(GL_NOTEQUAL, stencilClear, stencilMask);
    const GLfloat dimmed[4] = {lightColour[0] - shadowDarkening, lightColour[1] - shadowDarkening,
                               lightColour[2] - shadowDarkening, lightColour[3]};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, dimmed);
    float sunDiffuse[3];
    std::copy(sun.diffuse, sun.diffuse + 3, sunDiffuse);
    for (float& d : sun.diffuse) d = std::max(d - shadowDarkening, 0.0f);
    map.render(leaderArea, false);
    std::copy(sunDiffuse, sunDiffuse + 3, sun.diffuse);

    glEnable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LIGHTING);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightColour);
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode));
}

void cLevel::markMiniMap(const cQuop& soldier, const std::uint8_t colour[4]) {
    Image& picture = settings.workingMiniMap;
    if (picture.empty()) return;
    const int cx = cellOf(soldier.x, picture.width), cy = cellOf(soldier.y, picture.height);
    const int cells[5][2] = {{cx, cy}, {cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
    for (const auto& c : cells) {
        // The neighbours of a cell on the edge, and soldiers off the map, are skipped.
        if (cx < 0 || cy < 0 || c[0] < 0 || c[1] < 0 || c[0] >= picture.width || c[1] >= picture.height) continue;
        std::copy(colour, colour + 4, picture.at(c[0], c[1]));
    }
}

void cLevel::drawSoldiers(bool cull) {
    const bool marks = settings.miniMap();
    std::vector<cEnemyQuop*> living;
    for (cEnemyQuop* e = enemies.get(); e; e = e->next.get()) {
        if (!e->isAlive()) continue;
        if (marks) markMiniMap(*e, enemyMark);
        living.push_back(e);
    }
    const float* eye = camera.eyePosition();
    for (auto it = living.rbegin(); it != living.rend(); ++it) {
        const cEnemyQuop& e = **it;
        if (cull && !(e.x >= visibleArea[0].x && e.x <= visibleArea[1].x && e.y >= visibleArea[0].y &&
                      e.y <= visibleArea[1].y))
            continue;
        (*it)->draw(eye);
    }
    for (cPlayerQuop* q = squad.get(); q; q = q->next.get()) {
        if (marks && q->isAlive()) markMiniMap(*q, squadMark);
        q->draw(eye);
    }
}
