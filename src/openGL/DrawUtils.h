#pragma once
// Projection set-ups, ground picking and small immediate-mode primitives
// shared by the controller, the console, the level and the weapons.
// Window pixels in the 2-D set-up: origin top-left, y downwards.

namespace draw {

void setup2D(int width, int height);
void begin2D(int width, int height);  // saves both matrices; the caller pops them
void setupPerspective(int width, int height, float fov, float nearPlane, float farPlane);
// The scene's perspective (sceneProjection) for the window size.
void setupScenePerspective(int width, int height);
void beginPerspective(int width, int height);  // saves both matrices; the scene's perspective

// Mouse position -> ground point. Matrices as OpenGL returns them.
void pickByDepth(float x, float y, float& outX, float& outY,
                 const double modelView[16], const double projection[16], const int viewport[4]);
void pickOnPlane(float x, float y, float& outX, float& outY,
                 const double modelView[16], const double projection[16], const int viewport[4]);

// Radians: acos((x1 - x2) / d), negated when y1 < y2; 0 for equal points.
float headingAngle(float x1, float y1, float x2, float y2);

// A filled rectangle between two window-pixel corners, in the current colour.
void fillRect(int x0, int y0, int x1, int y1);

void drawBox(float x, float y, float z, float width, float height, float depth);
void drawCube(float size);
void drawAxes(float lineWidth);
void drawTargetMarker(float x, float y, int elapsedMs);
float targetMarkerAngle();
void drawDigit(char digit);

// The strip points of drawDigit ('0' for any other character), for tests
// and for code that needs the shapes without drawing them.
struct DigitStrip {
    const float (*points)[2];
    int count;
};
DigitStrip digitStrip(char digit);

} // namespace draw
