/*
 * Sets up projection and modelview matrices for the 2-D overlay and the scene, turns a mouse
 * position into a point on the ground plane, and draws small immediate-mode shapes. Each glBegin
 * here goes through the GL.h macro, so every shape adds to the draw-call count. begin2D and
 * beginPerspective push both matrix stacks before loading new matrices, and the caller pops them.
 * The only state kept between calls is the target marker's rotation.
 */
#include "openGL/DrawUtils.h"

#include "openGL/GL.h"
#include "openGL/SceneProjection.h"

#include <cmath>

namespace draw {

namespace {

// Marker rotation in degrees, as glRotatef takes it: it grows by half a degree per elapsed
// millisecond (a 1000 ms step adds 500) and is not reduced modulo 360.
float markerAngle = 0.0f;

// Digit outlines as line-strip points in a box 0.5 wide and 1 tall, y upwards; '0' returns to its
// first point to close the rectangle.
constexpr float strip0[][2] = {{0, 1}, {0.5f, 1}, {0.5f, 0}, {0, 0}, {0, 1}};
constexpr float strip1[][2] = {{0.5f, 1}, {0.5f, 0}};
constexpr float strip2[][2] = {{0.5f, 1}, {0, 1}, {0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}};
constexpr float strip3[][2] = {{0, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}};
constexpr float strip4[][2] = {{0.5f, 1}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}};
constexpr float strip5[][2] = {{0, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {0.5f, 0}};
constexpr float strip6[][2] = {{0.5f, 0}, {0, 0}, {0, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0.5f}};
constexpr float strip7[][2] = {{0.5f, 1}, {0.5f, 0}, {0, 0}};
constexpr float strip8[][2] = {{0.5f, 0.5f}, {0, 0.5f}, {0, 1}, {0.5f, 1}, {0.5f, 0}, {0, 0}, {0, 0.5f}};
constexpr float strip9[][2] = {{0, 1}, {0.5f, 1}, {0.5f, 0}, {0, 0}, {0, 0.5f}, {0.5f, 0.5f}};

// N is deduced from the array, so each count always matches its table.
template <int N>
constexpr DigitStrip strip(const float (&points)[N][2]) {
    return {points, N};
}

constexpr DigitStrip strips[10] = {strip(strip0), strip(strip1), strip(strip2), strip(strip3), strip(strip4),
                                   strip(strip5), strip(strip6), strip(strip7), strip(strip8), strip(strip9)};

// glOrtho alone puts y = 0 at the bottom; the scale and translate first map a vertex y to height -
// y, so with height 600, y = 0 lands on the top edge and y = 600 on the bottom.
void ortho2D(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glScalef(1.0f, -1.0f, 1.0f);
    glTranslatef(0.0f, static_cast<float>(-height), 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Leaves the modelview stack current, and the callers then load new matrices over the pushed
// copies.
void pushBoth() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

} // namespace

void fillRect(int x0, int y0, int x1, int y1) {
    glBegin(GL_QUADS);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
    glEnd();
}

void setup2D(int width, int height) { ortho2D(width, height); }

void begin2D(int width, int height) {
    pushBoth();
    ortho2D(width, height);
}

void setupPerspective(int width, int height, float fov, float nearPlane, float farPlane) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, sceneProjection::aspect(width, height), nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void setupScenePerspective(int width, int height) {
    setupPerspective(width, height, sceneProjection::fieldOfView, sceneProjection::nearPlane,
                     sceneProjection::farPlane);
}

void beginPerspective(int width, int height) {
    pushBoth();
    setupScenePerspective(width, height);
}

// Flips the mouse y (counted from the top) into OpenGL's window y (counted from the bottom), reads
// the depth under the rounded pixel and unprojects that pixel; world z is dropped. The scene must
// already be in the depth buffer, since whatever was drawn last at that pixel decides the point.
void pickByDepth(float x, float y, float& outX, float& outY,
                 const double modelView[16], const double projection[16], const int viewport[4]) {
    const double windowY = viewport[3] - y;
    GLfloat depth = 1.0f;
    glReadPixels(static_cast<GLint>(std::lround(x)), static_cast<GLint>(std::lround(windowY)), 1, 1,
                 GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    double wx = 0, wy = 0, wz = 0;
    gluUnProject(x, windowY, depth, modelView, projection, viewport, &wx, &wy, &wz);
    outX = static_cast<float>(wx);
    outY = static_cast<float>(wy);
}

// Avoids the depth buffer: it projects three points of the plane z = 0 into window space, solves
// the window-space plane through them for the depth under the mouse, and unprojects. Window depth
// is affine across a flat surface, so the result lies on z = 0.
void pickOnPlane(float x, float y, float& outX, float& outY,
                 const double modelView[16], const double projection[16], const int viewport[4]) {
    double w1[3], w2[3], w0[3];
    gluProject(10, 0, 0, modelView, projection, viewport, &w1[0], &w1[1], &w1[2]);
    gluProject(0, 10, 0, modelView, projection, viewport, &w2[0], &w2[1], &w2[2]);
    gluProject(0, 0, 0, modelView, projection, viewport, &w0[0], &w0[1], &w0[2]);
    const double Y = viewport[3] - y;
    // a × b is the normal of the window-space plane; the division is by its z component, which is
    // 0 when the ground is seen exactly edge-on.
    const double a[3] = {w2[0] - w1[0], w2[1] - w1[1], w2[2] - w1[2]};
    const double b[3] = {w0[0] - w1[0], w0[1] - w1[1], w0[2] - w1[2]};
    const double z = w1[2] - ((x - w1[0]) * (a[1] * b[2] - b[1] * a[2]) + (Y - w1[1]) * (a[2] * b[0] - b[2] * a[0])) /
                                 (b[1] * a[0] - a[1] * b[0]);
    double wx = 0, wy = 0, wz = 0;
    gluUnProject(x, Y, z, modelView, projection, viewport, &wx, &wy, &wz);
    outX = static_cast<float>(wx);
    outY = static_cast<float>(wy);
}

// Angle of the vector from (x2, y2) to (x1, y1), in (-pi, pi]: for (0, -1) from the origin,
// acos(0) = pi/2 is negated because y1 < y2; for (-1, 0) the result is pi.
float headingAngle(float x1, float y1, float x2, float y2) {
    const float dx = x1 - x2, dy = y1 - y2;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d == 0.0f) return 0.0f;
    const float angle = std::acos(dx / d);
    return y1 < y2 ? -angle : angle;
}

// Depth runs towards -z. The ten-vertex strip closes on itself around front, top, back and bottom;
// the two end caps are separate strips, so one box costs three draw calls.
void drawBox(float x, float y, float z, float width, float height, float depth) {
    const float x1 = x + width, y1 = y + height, z1 = z - depth;
    // The four faces around the x axis.
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(x, y, z);
    glVertex3f(x1, y, z);
    glVertex3f(x, y1, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x, y1, z1);
    glVertex3f(x1, y1, z1);
    glVertex3f(x, y, z1);
    glVertex3f(x1, y, z1);
    glVertex3f(x, y, z);
    glVertex3f(x1, y, z);
    glEnd();
    // The face at x.
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(x, y, z);
    glVertex3f(x, y1, z);
    glVertex3f(x, y, z1);
    glVertex3f(x, y1, z1);
    glEnd();
    // The face at x + width.
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(x1, y, z);
    glVertex3f(x1, y, z1);
    glVertex3f(x1, y1, z);
    glVertex3f(x1, y1, z1);
    glEnd();
}

// Spans -size .. 0 in x and y and -size .. -2 * size in z.
void drawCube(float size) { drawBox(-size, -size, -size, size, size, size); }

// The current colour stays blue afterwards, and the line width returns to 1 rather than to the
// caller's value.
void drawAxes(float lineWidth) {
    glLineWidth(lineWidth);
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 0, 0);
    glColor3f(0, 1, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 1, 0);
    glColor3f(0, 0, 1);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, 1);
    glEnd();
    glLineWidth(1.0f);
}

// Four triangles run from the edges of a unit square at z = 1 to an apex at its centre at z = 0.
// Every call advances the shared angle, so calling it more than once per frame speeds up the spin.
void drawTargetMarker(float x, float y, int elapsedMs) {
    markerAngle += 0.5f * static_cast<float>(elapsedMs);
    static constexpr float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    glPushMatrix();
    glTranslatef(x, y, 0);
    glRotatef(markerAngle, 0, 0, 1);
    // Centres the square on the origin so that the rotation spins it in place about (x, y).
    glTranslatef(-0.5f, -0.5f, 0);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 4; ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % 4];
        glColor3ub(11, 64, 96);
        glVertex3f(a[0], a[1], 1);
        glVertex3f(b[0], b[1], 1);
        glColor3ub(27, 153, 228);
        glVertex3f(0.5f, 0.5f, 0);
    }
    glEnd();
    glPopMatrix();
}

float targetMarkerAngle() { return markerAngle; }

// Any character outside '0'..'9' falls back to the '0' outline.
DigitStrip digitStrip(char digit) {
    if (digit < '0' || digit > '9') return strips[0];
    return strips[digit - '0'];
}

void drawDigit(char digit) {
    const DigitStrip s = digitStrip(digit);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < s.count; ++i) glVertex3f(s.points[i][0], s.points[i][1], 0);
    glEnd();
}

} // namespace draw
