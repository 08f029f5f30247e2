/*
 * Gives every soldier a unique id, a random start position, facing, pistol sound and body colour,
 * then drives it frame by frame. move asks the map for the ground type, lets walk step toward the
 * target at the speed for that ground, undoes the step if it ends in forest or off the map, marks
 * the soldier's cell in the occupancy grid and takes its height from the map. Walking feeds the
 * head animation by distance covered. animateFace runs blinking, explicit expressions and random
 * idle expressions on the soldier's own millisecond clock. setAssets takes the animation frame
 * bounds from the head mesh.
 */
#include "level/Quop.h"

#include "assets/MeshCont.h"
#include "level/OccupancyGrid.h"
#include "map/Map.h"
#include "utils/Globals.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Program-wide soldier ids; the first soldier gets 1.
std::int32_t lastId = 0;

constexpr int pistolSoundFirst = 4;  // sounds 4, 5, 6: the three pistols
constexpr int pistolSoundCount = 3;
constexpr int startCellStep = 50;    // placeholder position: -250 .. 250 in steps of 50
constexpr int startCellChoices = 11;
constexpr int facingSpread = 90;     // -45 .. 44 degrees
constexpr int firstBlinkSpread = 25; // 1 .. 25
constexpr int idleExpressionDelay = 2000;
constexpr int idleExpressionSpread = 10000;
constexpr int blinkPauseBase = 500;
constexpr int blinkPauseSpread = 3000;
constexpr int randomLengthBase = 10;   // expressions of random length: 10 .. 29 frames
constexpr int randomLengthSpread = 20;
constexpr float waterSink = 0.5f;  // how deep soldiers stand in water
constexpr float type4Sink = 0.2f;
constexpr int closedEyes = cQuop::blinkFrames - 1;

int roll(int n) { return std::rand() % n; }

} // namespace

// Same convention as the projectile heading but in degrees, from -180 to 180: (0,0) to (-1,0)
// gives 180, and to (0,-1) gives -90.
float directionDegrees(float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d == 0.0f) return 0.0f;
    const float angle = std::acos(dx / d);
    return (y1 < y0 ? -angle : angle) * 180.0f / std::numbers::pi_v<float>;
}

cQuop::cQuop() {
    pistolSound = pistolSoundFirst + roll(pistolSoundCount);
    // Ids start at 1 and never repeat within a run, so none collides with 0, the grid's value for
    // an empty cell.
    id = ++lastId;
    // roll gives 0 to 10, so each coordinate is one of -250, -200, ... 250.
    x = static_cast<float>(roll(startCellChoices) * startCellStep - 5 * startCellStep);
    y = static_cast<float>(roll(startCellChoices) * startCellStep - 5 * startCellStep);
    facing = static_cast<float>(roll(facingSpread) - facingSpread / 2);
    nextBlinkStep = 1 + roll(firstBlinkSpread);
    nextIdleExpression = idleExpressionDelay + roll(idleExpressionSpread);
    // One strong colour, a weaker second one and none of the third.
    const int a = 200 + roll(56);
    const int b = roll(100);
    const int values[3] = {a, b, 0};
    const int r = roll(3);
    // r rotates which channel gets which value: r = 1 gives red b, green 0 and blue a.
    for (int i = 0; i < 3; ++i) bodyColour[i] = static_cast<float>(values[(r + i) % 3]) / 255.0f;
    bodyColour[3] = 1.0f;
}

void cQuop::setAssets(cTexture* textureSet, cSound* soundSet, cMeshCont* meshContainer) {
    textures = textureSet;
    sounds = soundSet;
    meshes = meshContainer;
    frameFirst = frameLast = 0;
    if (meshes) {
        const cMesh& head = meshes->part(cMeshCont::Head, 0);
        frameFirst = head.m_frameMin;
        frameLast = head.m_frameMax;
    }
    // A head without a loop (first and last equal, or a damaged pair) stays
    // on its first frame rather than dividing by zero.
    if (frameLast <= frameFirst) {
        frameLast = frameFirst;
        animationFrame = frameFirst;
    } else {
        // Starts at a random frame in [frameFirst, frameLast), so soldiers created together do not
        // animate in step.
        animationFrame = frameFirst + std::rand() % (frameLast - frameFirst);
    }
}

void cQuop::placeAt(float px, float py) {
    x = targetX = px;
    y = targetY = py;
    moving = false;
}

void cQuop::setTarget(float tx, float ty) {
    // An unchanged target returns before moving is set, so a soldier that has already arrived
    // stays idle and keeps its walkDirection.
    if (tx == targetX && ty == targetY) return;
    targetX = tx;
    targetY = ty;
    walkDirection = directionDegrees(x, y, tx, ty);
    moving = true;
}

void cQuop::faceTowards(float px, float py) { facing = directionDegrees(x, y, px, py); }

void cQuop::hurt(float amount) {
    life -= amount;
    // Life never goes below 0, and reaching 0 restarts clock for the dying phase.
    if (life <= 0.0f) {
        life = 0.0f;
        clock = 0;
        deathState = dying;
    }
}

void cQuop::setExpression(int e, int n) {
    expression = e;
    // Out-of-range expressions fall back to smile.
    if (e >= expressionCount) {
        expression = smile;
        expressionFrame = 0;
        return;
    }
    expressionFrame = 0;
    if (e != smile) {
        // The first frame advance happens on the next animateFace call.
        expressionNextStep = clock;
        expressionLength = n >= 1 ? n : randomLengthBase + roll(randomLengthSpread);
        // A pending idle expression would cut in and replace this one; the
        // end of this one schedules the next idle expression anyway.
        nextIdleExpression = -1;
    }
}

void cQuop::animateFace(int dt) {
    clock += dt;

    if (clock >= nextBlinkStep) {
        nextBlinkStep = clock + blinkStep;
        // While blinkClosing is 1, blinkFrame moves toward closedEyes one frame per blinkStep ms;
        // while it is 0, the frame moves back. Once the eyes are open again, the next blink waits
        // 500 to 3499 ms.
        blinkFrame += blinkClosing ? 1 : -1;
        if (blinkFrame >= closedEyes) {
            blinkFrame = closedEyes;
            blinkClosing = 0;
        } else if (blinkFrame <= 0) {
            blinkFrame = 0;
            nextBlinkStep = clock + blinkPauseBase + roll(blinkPauseSpread);
            blinkClosing = 1;
        }
    }

    if (expression != smile && clock >= expressionNextStep) {
        expressionNextStep += expressionStep;
        ++expressionFrame;
        if (expressionFrame >= expressionLength) {
            expression = smile;
            expressionFrame = 0;
            // Once an expression ends, the next idle one is due 2000 to 11999 ms later.
            nextIdleExpression = clock + idleExpressionDelay + roll(idleExpressionSpread);
        }
    }

    // An idle expression plays for the length of the last explicit one.
    if (nextIdleExpression != -1 && nextIdleExpression <= clock) {
        // Any expression may be chosen, smile included; expressionFrame and expressionLength are
        // left as they are.
        expression = roll(expressionCount);
        nextIdleExpression = -1;
    }
}

void cQuop::nextFrame() {
    ++animationFrame;
    if (animationFrame > frameLast) animationFrame = frameFirst;
}

void cQuop::advanceAnimation() {
    // A frame distance of 0 or less would never use up the accumulator.
    if (!(frameDistance > 0.0f)) return;
    // The comparison is strict, so an accumulator exactly equal to frameDistance waits for the
    // next step. Each full frameDistance consumed advances one frame, which ties animation speed
    // to distance walked.
    while (frameAccumulator > frameDistance) {
        nextFrame();
        frameAccumulator -= frameDistance;
    }
}

void cQuop::walk(int dt) {
    float speed = speeds[speedOrdinary];
    if (groundType == 3) speed = speeds[speedType3];
    else if (groundType == 4) speed = speeds[speedType4];
    else if (groundType == 1) speed = speeds[speedWater];
    // Speed is in cells per second: 5 cells per second over 20 ms gives a step of 0.1 cells.
    const float step = speed * static_cast<float>(dt) / 1000.0f;
    frameAccumulator += step;

    const float dx = targetX - x, dy = targetY - y;
    const float d = std::sqrt(dx * dx + dy * dy);

    if (step < d) {
        // On ground types 2 and 5 the soldier jumps straight to its target and its animation is
        // reset, instead of walking.
        if (groundType == 2 || groundType == 5) {
            // Already on ground it cannot enter: straight onto the target.
            x = targetX;
            y = targetY;
            frameAccumulator = 0.0f;
            animationFrame = frameFirst;
        } else {
            advanceAnimation();
            walkTime += dt;
            // Moves by step along the unit vector toward the target; since step < d here, it
            // cannot overshoot.
            x += dx / d * step;
            y += dy / d * step;
            moving = true;
        }
        return;
    }

    // moving is still true here only on the step that arrives. Later steps with the soldier
    // standing take this branch.
    if (!moving) {
        x = targetX;
        y = targetY;
        if (groundType == 1) {
            // Standing in water it keeps paddling, at most one frame a step.
            if (frameAccumulator > frameDistance) {
                nextFrame();
                frameAccumulator -= frameDistance;
            }
        } else {
            animationFrame = frameFirst;
            frameAccumulator = 0.0f;
        }
    } else {
        advanceAnimation();
        x = targetX;
        y = targetY;
    }
    moving = false;
}

void cQuop::move(int dt, const cMap& map, cOccupancyGrid& grid) {
    // The type under the starting point picks the speed in walk; the type is read again at the end
    // point to test whether the step is allowed.
    groundType = map.getType(x, y);
    const float oldX = x, oldY = y;
    walk(dt);
    groundType = map.getType(x, y);
    if (groundType == cMap::forestType || groundType == cMap::offMapType) {
        // The target is reset too, so the soldier does not keep pushing into the blocked cell on
        // later steps.
        x = targetX = oldX;
        y = targetY = oldY;
        moving = false;
    }
    // Marked after any rollback, so the grid holds the position the soldier really ends on.
    grid.markPoint(x, y, id);
    map.getTypeAndHeight(x, y, groundType, z);
    if (groundType == cMap::waterType) z -= waterSink;
    else if (groundType == 4) z -= type4Sink;
}

int cQuop::lodFor(float distance, bool automatic, int storedLod) {
    // Written as a negated less-or-equal, so a NaN distance is culled too.
    if (!(distance <= drawDistance)) return -1;
    // Wraps any stored value into [0, lodCount): -1 becomes lodCount - 1.
    if (!automatic) return ((storedLod % lodCount) + lodCount) % lodCount;
    // One level per 12.5 cells: a distance of 30 gives 2.4, which truncates to 2, and large
    // distances clamp to the last level.
    const int level = static_cast<int>(distance / 50.0f * 4.0f);
    return level > lodCount - 1 ? lodCount - 1 : level;
}
