#pragma once
// The scene's perspective projection, fixed in this one place: a vertical
// field of view of 45 degrees, the near plane at 1 and the far plane at 1000
// map units; the aspect is the window's (a height of 0 counts as 1).

#include <glm/glm.hpp>

namespace sceneProjection {

constexpr float fieldOfView = 45.0f;  // degrees, vertical
constexpr float nearPlane = 1.0f;
constexpr float farPlane = 1000.0f;

// Width over height, with a height of 0 taken as 1.
float aspect(int width, int height);
// The perspective matrix (column-major) for a window of width x height.
glm::mat4 matrix(int width, int height);

} // namespace sceneProjection
