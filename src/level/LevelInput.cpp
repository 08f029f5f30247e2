// The level's input: the key table, the camera and sun controls of the
// arrows and the mouse with held keys, the wheel, the mouse orders to the
// squad, and the re-pick of the ground point under the mouse.

#include "assets/Sound.h"
#include "level/Level.h"
#include "level/Squad.h"
#include "openGL/DrawUtils.h"
#include "utils/KeyCodes.h"
#include "utils/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const Logger levelLog("level");

// Mouse button sums.
constexpr int leftButton = 1;
// The buttons value is a sum in which left counts 1 and right counts 100, so both together give
// 101. Any other sum goes to the default cases in mouseButton and mouseMove.
constexpr int rightButton = 100;
constexpr int rightAndLeft = 101;

constexpr float arrowPan = 2.0f;         // cells per arrow press
constexpr float arrowTurn = 1.0f;        // degrees per arrow press
constexpr float arrowZoom = 2.0f;        // cells per arrow press
constexpr float arrowSunLevel = 0.1f;
// The pixel delta is divided as an integer before the float cast, so a 5-pixel drag moves 2 and a
// 1-pixel drag moves nothing, because the division truncates toward zero.
constexpr int dragDivisor = 2;           // pixels per degree or cell, whole steps
// This is a float division, unlike the divisor above, so even small drags pan. A 20-pixel drag
// moves two cells.
constexpr float panPixelsPerCell = 10.0f;
// Each wheel notch zooms by 5.33 with its sign flipped, so direction +1 passes -5.33 to
// camera.zoom.
constexpr float wheelStep = 5.33f;
// This is the highest level-of-detail index; B and V keep every soldier's lod inside 0..maxLod.
constexpr int maxLod = cQuop::lodCount - 1;
// treeDensity is logged as "show every n-th tree", so it never drops below 1.
constexpr int minTreeDensity = 1;
constexpr int orderSound = 1;            // "roger"
// The status line is cut by snprintf at 1023 characters plus the terminator.
constexpr std::size_t statusSize = 1024;

} // namespace

// Returns false when no key state is attached, so every held-key test below fails.
bool cLevel::held(int code) const { return keyState && keyState->isDown(code); }

// Releases are ignored; held keys are read through keyState when they are needed.
void cLevel::keyUp(int) {}

void cLevel::keyDown(int code) {
    if (levelState == NOT_INITIALIZED) return;
    // STARTING swallows the first key, so none of the cases below run for it.
    if (levelState == STARTING) {
        // The first key only starts the level, whatever it is.
        setState(RUNNING);
        return;
    }
    switch (code) {
    case keys::ENTER:
        // restart sets the state to RUNNING or STARTING, so the LEVEL_END test on the next line
        // cannot also fire after a restart.
        if (levelState == PLAYER_DEAD) restart();
        if (levelState == LEVEL_END) setState(LEVEL_END_RET);
        break;
    case keys::ESC:
        // The system layer hands ESC over only while the squad is dead; the
        // player then flees to the menu.
        if (levelState == RUNNING || levelState == PLAYER_DEAD) setState(PLAYER_DEAD_RET);
        break;
    case keys::LEFT:
    case keys::RIGHT:
    case keys::UP:
    case keys::DOWN:
        // Arrows act in every state past STARTING, paused and dead included.
        handleArrow(code);
        break;
    // P only switches between RUNNING and PAUSED; in any other state it does nothing.
    case 'P':
        if (levelState == RUNNING) {
            setState(PAUSED);
        } else if (levelState == PAUSED) {
            setState(RUNNING);
        }
        break;
    case 'T':
        // false means grenades and true means rockets; throwAtClick and the weapon panel both read
        // it.
        weaponMode = !weaponMode;
        break;
    case 'W':
        // If this removes the last living enemy, the next update finds none alive and ends the
        // level.
        removeLast(enemies);
        break;
    case 'K':
        // Dead enemies are hurt too, since the loop does not test isAlive.
        for (cEnemyQuop* e = enemies.get(); e; e = e->next.get()) e->hurt(35.0f);
        levelLog.debug("Every enemy hurt. :D\n");
        break;
    case 'B':
    case 'V': {
        // B raises and V lowers every soldier's lod on both sides, clamped, so a soldier already
        // at maxLod stays there.
        const int change = code == 'B' ? 1 : -1;
        auto adjust = [change](cQuop& q) { q.lod = std::clamp(q.lod + change, 0, maxLod); };
        for (cPlayerQuop* q = squad.get(); q; q = q->next.get()) adjust(*q);
        for (cEnemyQuop* e = enemies.get(); e; e = e->next.get()) adjust(*e);
        break;
    }
    case '+':
        // There is no upper bound here.
        ++treeDensity;
        levelLog.debug(" Show every %d tree.\n", treeDensity);
        break;
    case '-':
        if (treeDensity > minTreeDensity) --treeDensity;
        levelLog.debug(" Show every %d tree.\n", treeDensity);
        break;
    case '0':
        map.cycleScale();
        break;
    case 'I':
        map.smooth(0);  // no smoothing: rebuilds the normals and the vertex buffer
        break;
    case 'H':
        // render applies this at the start of the next frame; drawOverlay forces fill for the
        // display and then restores this value.
        polygonMode = polygonMode == GL_FILL ? GL_LINE : GL_FILL;  // applied by the next frame
        break;
    case 'X':
        // restart also reads devModeFlag to choose between RUNNING and STARTING.
        devMode(!devModeFlag);
        break;
    case 'A':
        map.drawTerrain = !map.drawTerrain;
        break;
    case 'S':
        map.showTriangleList = !map.showTriangleList;
        break;
    case 'C':
        // Each settings toggle from here down reads the current value and writes its negation. M
        // switches render between the plain path and drawScene, and N turns the mini-map marks and
        // drawing on and off.
        settings.setTerrainDynamicLOD(!settings.terrainDynamicLOD());
        break;
    case 'D':
        settings.setRenderQuops(!settings.renderQuops());
        break;
    case 'F':
        settings.setCamStickToTerrain(!settings.camStickToTerrain());
        break;
    case 'G':
        settings.setLOD(!settings.lod());
        break;
    case 'J':
        settings.setTerrainNormal(!settings.terrainNormal());
        break;
    case 'L':
        settings.setLifeMeters(!settings.lifeMeters());
        break;
    case 'M':
        settings.setFOV(!settings.fov());
        break;
    case 'N':
        settings.setMiniMap(!settings.miniMap());
        break;
    case 'Q':
        settings.setUseDayCycle(!settings.useDayCycle());
        break;
    case 'Z':
        settings.setCascadeAreas(!settings.cascadeAreas());
        break;
    default:
        break;
    }
}

// Only the first matching held key acts, in this order: space or 3 pans, 1 turns or pitches, 2
// zooms, 6 changes ambient, 7 changes diffuse. Pans are rotated by the camera yaw: at yaw 0 LEFT
// pans (-2, 0) and UP pans (0, 2); at yaw π/2 RIGHT pans (0, -2).
void cLevel::handleArrow(int code) {
    const float a = camera.yawRadians;
    const float c = std::cos(a), s = std::sin(a);
    const bool horizontal = code == keys::LEFT || code == keys::RIGHT;
    // LEFT and DOWN count negative; RIGHT and UP count positive.
    const float sign = code == keys::LEFT || code == keys::DOWN ? -1.0f : 1.0f;
    if (held(' ') || held('3')) {
        if (horizontal) {
            camera.panBy(sign * arrowPan * c, -sign * arrowPan * s);
        } else {
            camera.panBy(sign * arrowPan * s, sign * arrowPan * c);
        }
    } else if (held('1')) {
        if (horizontal) {
            camera.turn(sign * arrowTurn);
        } else {
            // Pitch is changed directly and is not clamped here.
            camera.pitch += sign * arrowTurn;
        }
    } else if (!horizontal && held('2')) {
        // UP passes -2 and DOWN passes +2.
        camera.zoom(-sign * arrowZoom);
    } else if (horizontal && held('6')) {
        sun.addAmbient(sign * arrowSunLevel);
    } else if (horizontal && held('7')) {
        sun.addDiffuse(sign * arrowSunLevel);
    } else {
        // Nothing changed, so there is nothing to re-pick.
        return;
    }
    // repick reads the matrices saved by the last render, so it uses the view from before this
    // change.
    repick();
}

// The pointer position is stored first, because drawScene's cursor pick and repick read it.
void cLevel::mouseMove(int buttons, int x, int y, int dx, int dy) {
    mouseX = x;
    mouseY = y;
    // With the right button alone held, the function returns before clearShooting, so dragging
    // while firing keeps the squad shooting.
    if (buttons == rightButton) return;
    clearShooting(squad.get());
    // Any other pressed button only stops the shooting; the held-key drags below apply only with
    // no button down.
    if (buttons != 0) return;
    if (held('2')) camera.zoom(static_cast<float>(dy / dragDivisor));
    if (held('1')) {
        camera.pitch += static_cast<float>(dy / dragDivisor);
        // Yaw takes the full dx, while pitch, zoom and the sun use whole dx/2 or dy/2 steps.
        camera.turn(static_cast<float>(dx));
    }
    if (held('4')) {
        sun.position[0] += static_cast<float>(dx / dragDivisor);
        sun.position[1] += static_cast<float>(dy / dragDivisor);
    }
    if (held('5')) sun.position[2] += static_cast<float>(dx / dragDivisor);
    if (held(' ') || held('3')) {
        // The deltas are negated and rotated by yaw. At yaw 0 a 20-pixel drag right gives
        // panBy(-2, 0) and a 10-pixel drag down gives panBy(0, 1). Vertical is the reverse of the
        // arrow mapping because screen y points down.
        const float u = -static_cast<float>(dx) / panPixelsPerCell;
        const float v = -static_cast<float>(dy) / panPixelsPerCell;
        const float c = std::cos(camera.yawRadians), s = std::sin(camera.yawRadians);
        camera.panBy(u * c - v * s, -u * s - v * c);
    }
    // Reached only with no button pressed, even when no key is held.
    repick();
}

void cLevel::mouseWheel(int direction) {
    camera.zoom(-static_cast<float>(direction) * wheelStep);
    repick();
}

// The outputs are zeroed first, so callers see (0, 0) on failure. A zero-sized viewport means no
// render has stored matrices yet. Any non-finite result from the depth pick is rejected.
bool cLevel::pickGround(int x, int y, float& outX, float& outY) const {
    outX = outY = 0.0f;
    if (settings.viewport[2] <= 0 || settings.viewport[3] <= 0) return false;  // nothing drawn yet
    draw::pickByDepth(static_cast<float>(x), static_cast<float>(y), outX, outY, settings.modelView,
                      settings.projectionMatrix, settings.viewport);
    return std::isfinite(outX) && std::isfinite(outY);
}

// Moves the map highlight to the picked cell, then formats a status line only if a status callback
// is set. The line's labels and values are printed as they stand.
void cLevel::repick() {
    if (levelState == NOT_INITIALIZED) return;
    float wx = 0.0f, wy = 0.0f;
    if (!pickGround(mouseX, mouseY, wx, wy)) return;
    const int cellX = cellOf(wx, map.width), cellY = cellOf(wy, map.height);
    map.setHighlight(cellX, cellY);
    if (!statusOutput) return;
    const float* eye = camera.eyePosition();
    char line[statusSize];
    std::snprintf(line, sizeof line,
                  "Mouse: [%d, %d, %f] = %d; system: [%d, %d]; camera: [%.3f, %.3f, %.3f]; light: [%.3f, %.3f, %.3f];",
                  cellX, cellY, static_cast<double>(map.getHeight(wx, wy)), occupancyGrid.atPoint(wx, wy), mouseX,
                  mouseY, static_cast<double>(camera.centreX), static_cast<double>(camera.centreY),
                  static_cast<double>(camera.distance), static_cast<double>(eye[0]), static_cast<double>(eye[1]),
                  static_cast<double>(eye[2]));
    statusOutput(line);
}

// The position is stored in every state, but buttons act only while RUNNING. Any sum other than 1,
// 100 or 101, 0 included, stops the shooting.
void cLevel::mouseButton(int buttons, int x, int y) {
    mouseX = x;
    mouseY = y;
    if (levelState != RUNNING) return;
    switch (buttons) {
    case rightButton:
        setShooting(squad.get());
        break;
    case rightAndLeft:
        throwAtClick(x, y);
        break;
    case leftButton:
        leftClick(x, y);
        break;
    default:
        clearShooting(squad.get());
        break;
    }
}

// This needs a squad and a ground hit. If takeGrenade or takeRocket refuses, nothing is thrown or
// logged.
void cLevel::throwAtClick(int x, int y) {
    float px = 0.0f, py = 0.0f;
    if (!squad || !pickGround(x, y, px, py)) return;
    // The leader is the head of the squad list.
    cPlayerQuop& leaderQuop = *squad;
    // Logged like a walk order, with what the leader has left.
    if (!weaponMode) {
        if (!takeGrenade(leaderQuop)) return;
        projectiles.throwGrenade(leaderQuop.x, leaderQuop.y, px, py);
        levelLog.debug("level::grenade: leader %d to [%.3f, %.3f]; %d left\n", leaderQuop.id, static_cast<double>(px),
                       static_cast<double>(py), leaderQuop.grenades);
    } else {
        if (!takeRocket(leaderQuop)) return;
        projectiles.fireRocket(leaderQuop.x, leaderQuop.y, px, py);
        levelLog.debug("level::rocket: leader %d to [%.3f, %.3f]; %d left\n", leaderQuop.id, static_cast<double>(px),
                       static_cast<double>(py), leaderQuop.rockets);
    }
}

void cLevel::leftClick(int x, int y) {
    // A click on a weapon icon only selects the weapon and issues no order. The rocket icon sets
    // rockets; any other icon sets grenades.
    const int icon = cWeaponIcons::hitTestWeaponIcons(x, y);
    if (icon != cWeaponIcons::NO_ICON) {
        weaponMode = icon == cWeaponIcons::ROCKET_ICON;
        return;
    }
    float px = 0.0f, py = 0.0f;
    if (!pickGround(x, y, px, py)) return;
    // The camera glides even when there is no squad, since this runs before the squad check.
    camera.glideTo(px, py);  // the camera follows the order
    if (!squad) return;
    // Shooting stops before the walk order.
    clearShooting(squad.get());
    squad->setTarget(px, py);
    levelLog.debug("level::order: leader %d to [%.3f, %.3f]\n", squad->id, static_cast<double>(px),
                   static_cast<double>(py));
    squad->setExpression(cQuop::talk, 0);  // 0: a random length
    if (sounds) sounds->play(orderSound);
}
