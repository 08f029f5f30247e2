/*
 * Sets the fixed-function state the scene relies on and keeps the projection matrix, as 16 floats,
 * for the cameras to combine with their view. The projection is the identity until the first
 * resize with a positive width.
 */
#include "openGL/RenderSetup.h"

#include "openGL/GL.h"
#include "openGL/SceneProjection.h"
#include "utils/Logger.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>

static const Logger logger("render");

namespace {

constexpr GLfloat light0Ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr GLfloat light0Diffuse[4] = {0.9f, 0.9f, 0.9f, 1.0f};
constexpr GLfloat defaultMaterial[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr GLclampd clearDepth = 1000.0;  // OpenGL clamps it to 1

} // namespace

// A w of 0 makes light 0 directional in fixed-function OpenGL.
RenderSetup::RenderSetup() : lightPosition{0.0f, 0.0f, 0.0f, 0.0f} {
    const glm::mat4 identity(1.0f);
    std::memcpy(projection, glm::value_ptr(identity), sizeof projection);
}

void RenderSetup::setupScene() {
    // Pixel rows are read tightly packed, with no padding to 4 bytes on upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(clearDepth);
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    // LEQUAL also passes fragments at exactly the stored depth, so geometry drawn twice at the
    // same depth still shows.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightfv(GL_LIGHT0, GL_AMBIENT, light0Ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0Diffuse);
    // The position is transformed by the modelview matrix current at this call.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, defaultMaterial);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, defaultMaterial);
    // The later of the two shade-model calls is the one that stays in effect.
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHT0);
}

void RenderSetup::resize(int width, int height) {
    logger.debug("resize %d x %d\n", width, height);
    // resize(0, 600) keeps the old matrix; resize(800, 0) projects with an aspect of 800.
    if (width <= 0) return;  // minimised: no aspect to project with
    const glm::mat4 perspective = sceneProjection::matrix(width, height);
    // glm stores its matrices column-major, so the 16 floats are copied as they lie.
    std::memcpy(projection, glm::value_ptr(perspective), sizeof projection);
}
