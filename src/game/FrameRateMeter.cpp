/*
 * Counts frames in windows of at least windowMs milliseconds and shows the last window's count
 * doubled, as scaled vector digits near the top-right corner. The digits are red below warnBelow
 * and yellow otherwise. draw calls count with the stopwatch's elapsed time every frame, so the
 * figure changes once per window.
 */
#include "game/FrameRateMeter.h"

#include "openGL/DrawUtils.h"
#include "openGL/GL.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr float digitScale = 30.0f;
constexpr float digitAdvance = 0.6f;
constexpr int rightOffset = 50;
} // namespace

void FrameRateMeter::resize(int w, int h) {
    width = w;
    height = h;
}

void FrameRateMeter::count(std::int64_t elapsedMs) {
    frames += 1;
    if (elapsedMs >= windowMs) {
        clock.start();
        // The doubling fits a 500 ms window, and a longer window is still doubled. Example: 31
        // frames over 520 ms show 62.
        fps = frames * 2;
        frames = 0;
    }
}

void FrameRateMeter::draw() {
    count(clock.elapsedMs());
    if (!visible) return;

    char text[16];
    std::snprintf(text, sizeof text, "%d", fps);
    const int length = static_cast<int>(std::strlen(text));

    draw::begin2D(width, height);
    glMatrixMode(GL_MODELVIEW);
    // After the scale one unit is 30 pixels, and each digit advances 0.6 units (18 pixels).
    glTranslatef(static_cast<float>(width - rightOffset - marginX), static_cast<float>(marginY), 0.0f);
    glScalef(digitScale, digitScale, 1.0f);
    if (opaque) {
        // The backing boxes are drawn inside their own push and pop, so the digits start again
        // from the same origin.
        glPushMatrix();
        glColor3f(0, 0, 0);
        for (int i = 0; i < length; ++i) {
            glBegin(GL_QUADS);
            glVertex2f(-0.2f, -0.2f);
            glVertex2f(0.7f, -0.2f);
            glVertex2f(0.7f, 1.2f);
            glVertex2f(-0.2f, 1.2f);
            glEnd();
            glTranslatef(digitAdvance, 0, 0);
        }
        glPopMatrix();
    }
    glLineWidth(2.0f);
    if (static_cast<std::uint32_t>(fps) < warnBelow)
        glColor3f(1, 0, 0);
    else
        glColor3f(1, 1, 0);
    for (int i = 0; i < length; ++i) {
        draw::drawDigit(text[i]);
        glTranslatef(digitAdvance, 0, 0);
    }
    glLineWidth(1.0f);
    // Pops the modelview matrix and then the projection matrix, leaving modelview selected.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
