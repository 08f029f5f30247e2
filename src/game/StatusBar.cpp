/*
 * Keeps one line of formatted text and draws it in a two-tone translucent box. init loads the font
 * and derives the bar's height from its metrics, and place, which needs that height, positions the
 * box. setText formats into the fixed buffer. draw paints the outer box, the inner box, and then
 * the text, left-aligned and vertically centred.
 */
#include "game/StatusBar.h"

#include "openGL/DrawUtils.h"
#include "openGL/GL.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* startText = "Quops v0.0.4.0001";
constexpr int boxPadding = 10;      // height = ascent + padding - internal leading
constexpr int marginX = 30;
constexpr int marginBottom = 20;
constexpr int charsReserve = 70;
constexpr int textInset = 5;
constexpr std::uint8_t outerColour[4] = {255, 255, 255, 150};
constexpr std::uint8_t innerColour[4] = {150, 150, 150, 150};
constexpr std::uint8_t textColour[3] = {50, 50, 50};

} // namespace

void StatusBar::init() {
    std::snprintf(m_text, sizeof m_text, "%s", startText);
    length = static_cast<int>(std::strlen(m_text));
    font.load(BitmapFont::TIMES_NEW_ROMAN, 10, 0, BitmapFont::BOLD, false);
    font.setAlignment(BitmapFont::LEFT, BitmapFont::MIDDLE);
    border = 2;
    height = font.metrics.ascent + boxPadding - font.metrics.internalLeading;
}

void StatusBar::place(int windowWidth, int windowHeight) {
    x = marginX;
    // For example, with an 800 × 600 window and a height of 14: y = 566 and width = 740.
    y = windowHeight - marginBottom - height;
    width = windowWidth - 2 * marginX;
    const int average = font.metrics.averageCharWidth;
    // If the average character width is 7 in an 800-pixel window, maxChars = (800 - 70) / 7 = 104;
    // an unknown width gives 0.
    maxChars = average > 0 ? (windowWidth - charsReserve) / average : 0;
}

void StatusBar::setText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(m_text, sizeof m_text, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted to write, so a 2000-character text leaves length 1023
    // to match the cut buffer; a formatting error leaves the text empty.
    length = wanted < 0 ? 0 : (wanted < textSize ? wanted : textSize - 1);
    if (wanted < 0) m_text[0] = '\0';
}

void StatusBar::draw() {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ubv(outerColour);
    draw::fillRect(x, y, x + width, y + height);
    glColor4ubv(innerColour);
    draw::fillRect(x + border, y + border, x + width - border, y + height - border);
    glDisable(GL_BLEND);
    glColor3ubv(textColour);
    font.print(x + textInset, y + height / 2, m_text, length);
}
