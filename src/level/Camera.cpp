/*
 * Keeps the orbit camera's state and turns it into matrices. The setters change centre, distance,
 * yaw and glide targets, and step moves the lift and centre toward their targets at glideSpeed
 * cells per millisecond. build composes the view from the centre translation, yaw, pitch and
 * pull-back, combines it with the given projection, and recovers the eye by inverting the view.
 * fillTerrainView copies what the last build left, so it needs build or apply first.
 */
#include "level/Camera.h"

#include "map/TerrainView.h"
#include "openGL/GL.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

void cCamera::reset() {
    centreX = centreY = 0.0f;
    distance = defaultDistance;
    lift = liftTarget = 0.0f;
    liftGliding = false;
    glideX = glideY = 0.0f;
    glideSpeed = glideSpeedPerMs;
    maxDistance = defaultMaxDistance;
    minDistance = defaultMinDistance;
    setYaw(0.0f);
    pitch = defaultPitch;
    gliding = false;
}

void cCamera::setYaw(float degrees) {
    yawDegrees = degrees;
    yawRadians = std::numbers::pi_v<float> * degrees / 180.0f;
}

// For example, distance 2 with delta -5 becomes 1, the minimum.
void cCamera::zoom(float delta) { distance = std::clamp(distance + delta, minDistance, maxDistance); }

void cCamera::panBy(float dx, float dy) {
    centreX += dx;
    centreY += dy;
    // The glide target follows the pan, so a running glide does not pull the centre back.
    glideX = centreX;
    glideY = centreY;
}

void cCamera::glideTo(float x, float y) {
    glideX = x;
    glideY = y;
    gliding = true;
}

void cCamera::liftTo(float target) {
    liftTarget = target;
    liftGliding = true;
}

void cCamera::step(int dt) {
    // For example, dt = 16 gives s = 0.128 cells.
    const float s = static_cast<float>(dt) * glideSpeed;
    if (liftGliding) {
        // The lift snaps once less than a whole cell is left, as the game always did.
        const float whole = std::trunc(std::fabs(liftTarget - lift));
        if (s < whole) {
            lift += liftTarget > lift ? s : -s;
        } else {
            lift = liftTarget;
            liftGliding = false;
        }
    }
    if (gliding) {
        const float dx = glideX - centreX, dy = glideY - centreY;
        // For dt ≥ 0, a zero d takes the else branch, so the division below never sees d = 0.
        const float d = std::sqrt(dx * dx + dy * dy);
        if (s < d) {
            centreX += dx / d * s;
            centreY += dy / d * s;
        } else {
            centreX = glideX;
            centreY = glideY;
            gliding = false;
        }
    }
}

void cCamera::build(const float projection[16]) {
    glm::mat4 v(1.0f);
    // GLM applies the rightmost transform to points first: the centre translation, then yaw about
    // z, pitch about x, and finally the pull-back along -z by distance plus lift.
    v = glm::translate(v, glm::vec3(0.0f, 0.0f, -(distance + lift)));
    v = glm::rotate(v, glm::radians(pitch), glm::vec3(1.0f, 0.0f, 0.0f));
    v = glm::rotate(v, glm::radians(yawDegrees), glm::vec3(0.0f, 0.0f, 1.0f));
    v = glm::translate(v, glm::vec3(-centreX, -centreY, 0.0f));
    std::memcpy(view, glm::value_ptr(v), sizeof view);
    const glm::mat4 vp = glm::make_mat4(projection) * v;
    std::memcpy(viewProjection, glm::value_ptr(vp), sizeof viewProjection);
    // The eye is the view-space origin taken back into world space.
    const glm::vec4 e = glm::inverse(v) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    eye[0] = e.x;
    eye[1] = e.y;
    eye[2] = e.z;
}

void cCamera::apply(const float projection[16]) {
    build(projection);
    glMultMatrixf(view);
}

void cCamera::fillTerrainView(TerrainView& out) const {
    std::memcpy(out.mvp, viewProjection, sizeof out.mvp);
    std::memcpy(out.eye, eye, sizeof out.eye);
    out.focus[0] = centreX;
    out.focus[1] = centreY;
    out.focus[2] = 0.0f;
}
