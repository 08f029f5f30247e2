/*
 * Builds the scene's perspective matrix with glm from the fixed field of view and clip planes.
 */
#include "openGL/SceneProjection.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace sceneProjection {

// For example, 1280 by 720 gives about 1.78, and 640 by 0 gives 640.
float aspect(int width, int height) { return static_cast<float>(width) / static_cast<float>(std::max(height, 1)); }

glm::mat4 matrix(int width, int height) {
    return glm::perspective(glm::radians(fieldOfView), aspect(width, height), nearPlane, farPlane);
}

} // namespace sceneProjection
