/*
 * Combines a projection and a camera matrix into the view's matrix and eye position, and stores
 * the focus point on the ground.
 */
#include "map/TerrainView.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>

void TerrainView::set(const float projection[16], const float camera[16], float focusX, float focusY) {
    const glm::mat4 p = glm::make_mat4(projection);
    const glm::mat4 v = glm::make_mat4(camera);
    const glm::mat4 m = p * v;
    std::memcpy(mvp, glm::value_ptr(m), sizeof mvp);
    // The inverse view maps the camera origin back into map space.
    const glm::vec4 e = glm::inverse(v) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    eye[0] = e.x;
    eye[1] = e.y;
    eye[2] = e.z;
    focus[0] = focusX;
    focus[1] = focusY;
    focus[2] = 0.0f;
}
