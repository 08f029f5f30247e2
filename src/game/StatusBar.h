#pragma once
// One line of text in a translucent box at the bottom of the window; the
// level fills it with picking and camera information. The game controller
// places it at init and on every resize. init and draw need the game's
// OpenGL context.

#include "openGL/BitmapFont.h"
#include "utils/Logger.h"

class StatusBar {
public:
    static constexpr int textSize = 1024;

    StatusBar() = default;
    virtual ~StatusBar() = default;
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    void init();
    // Places the bar for a window of this size (after init: it needs the font).
    void place(int windowWidth, int windowHeight);
    // printf-style; cut to 1023 characters.
    void setText(const char* format, ...) QUOPS_PRINTF(2, 3);
    void draw();

    const char* text() const { return m_text; }

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int maxChars = 0;
    int length = 0;
    int border = 2;
    BitmapFont font;

private:
    char m_text[textSize] = {};
};
