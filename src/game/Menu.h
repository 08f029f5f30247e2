#pragma once
// The main menu: four items on a panel that slides in from the left edge and
// out again, a hover test, clicks, and the messages to its listener (0 slid
// out, 1 Quit, 2 New Game). Its pictures (a background and a font sheet in
// red, white and green with one display list per glyph) are built by init.
// The slide and the hover geometry are plain arithmetic, testable without a
// context; init and draw need the game's OpenGL context. Main thread only.

#include "assets/Image.h"
#include "game/MenuListener.h"

#include <cstdint>

class cMenu {
public:
    enum State { SHOWN = 0, LEAVING = 1, ENTERING = 2, GONE = 3 };
    enum Item { NONE = 0, NEW_GAME = 1, SETTINGS = 2, SCORE = 3, QUIT = 4 };
    static constexpr int itemCount = 4;
    static constexpr int glyphSize = 20;     // pixels of one glyph quad
    static constexpr int glyphAdvance = 23;  // pen step after a glyph (and the hover test's unit)

    cMenu() = default;
    ~cMenu();
    cMenu(const cMenu&) = delete;
    cMenu& operator=(const cMenu&) = delete;

    // Loads "graphics/cornpoppy.bmp" and "graphics/fonta.bmp" (relative to
    // the data folder) and builds the textures and display lists. A missing
    // picture leaves that part empty; the menu works without it.
    void init(iMenu* listener);
    void resize(int width, int height);
    void update(int elapsedMs);
    // Draws the background and the four items where the hover test finds
    // them, the hovered one in green.
    void draw();
    void hover(int mouseX, int mouseY);
    void click();
    void setState(int next) { state = next; }
    void dispose();

    // The row (0 = top) at which an item is drawn: the rows the hover test
    // gives the items, top to bottom New Game, Quit, Score!, Settings.
    static int itemRow(int item);

    Image background;
    int width = 800;
    int height = 600;
    int x = -150;
    int y = 300;
    int speed = 1;
    int state = GONE;
    iMenu* listener = nullptr;
    std::uint32_t glyphLists = 0;
    std::uint32_t fontTextures[3] = {0, 0, 0};  // red, white, green
    const char* itemTexts[itemCount] = {" New Game ", " Settings ", "  Score!  ", "  Quit    "};
    std::int16_t itemOffsetX = 100;
    std::int16_t itemOffsetY = 100;
    std::int16_t itemSpacing = 50;
    std::int16_t hovered = NONE;
    float glyphAdvanceF = 50.0f;  // kept as the menu always had it; the hover test uses 23
    std::uint32_t backgroundList = 0;
    float pulse = 0.0f;
    std::int16_t pulseFalling = 0;
    std::uint32_t backgroundTexture = 0;

private:
    void movePulse();
};
