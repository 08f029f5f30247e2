// cLevel: the heads-up display drawn over the scene. Window pixels, origin
// top-left, y downwards; the game controller has the 2-D set-up in force.

#include "level/Level.h"

#include "openGL/DrawUtils.h"
#include "openGL/GL.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Weapon panel.
constexpr int panelY = 10;
// These are the light and dark halves of the top bar; the selected pair goes to the chosen
// weapon's box and the other pair to the other box.
constexpr std::uint8_t barLight[3] = {220, 181, 37};
constexpr std::uint8_t barDark[3] = {147, 108, 37};
constexpr std::uint8_t selectedOuter[3] = {184, 217, 220};
constexpr std::uint8_t selectedInner[3] = {110, 145, 147};
constexpr std::uint8_t otherOuter[3] = {73, 108, 110};
constexpr std::uint8_t otherInner[3] = {37, 72, 73};
constexpr std::uint8_t otherCount[3] = {110, 145, 147};
// Counts are clamped to 0..99 so "%2d" never needs more than two digits: 150 shows 99 and -3 shows
// 0.
constexpr int maxShownCount = 99;

// Soldier rows.
constexpr int firstRowY = 100;
// Living rows are 42 pixels apart, fallen rows 38; the fallen rows continue from where the living
// rows stop.
constexpr int rowStep = 42;
constexpr int fallenRowStep = 38;
// The width equals full life, so life 100 fills the bar: green to 97, with the blend clamped at
// 100.
constexpr int rowWidth = 100;
constexpr int rowHeight = 30;
// The blend is six pixels wide, centred on the rounded life value.
constexpr int blendHalfWidth = 3;
constexpr std::uint8_t rowGreen[3] = {184, 255, 159};
constexpr std::uint8_t rowGrey[3] = {192, 192, 192};
constexpr std::uint8_t frameGrey[3] = {125, 125, 125};
constexpr std::uint8_t frameRed[3] = {255, 0, 0};
constexpr std::uint8_t nameColour[3] = {66, 90, 189};
constexpr float frameLineWidth = 3.0f;

// Mini map.
constexpr int miniMapCentre = 120;  // from the left and from the bottom
// The frame is 104 pixels across behind a 100-pixel map, leaving a 2-pixel white border.
constexpr int miniMapFrame = 52;
constexpr int miniMapHalf = 50;

// Banners.
constexpr int blinkPeriodMs = 1500;
// Banners are shown for the first 1000 ms of each 1500 ms period.
constexpr int blinkShownMs = 1000;
constexpr std::uint8_t white[3] = {255, 255, 255};
constexpr std::uint8_t yellow[3] = {255, 255, 0};
constexpr std::uint8_t red[3] = {255, 0, 0};

// Sets the colour and fills; texture and blend state are left to the caller.
void rect(int x0, int y0, int x1, int y1, const std::uint8_t colour[3]) {
    glColor3ubv(colour);
    draw::fillRect(x0, y0, x1, y1);
}

// The alignment is set on the font itself, so it stays on that font after the call.
void text(BitmapFont& font, int horizontal, int vertical, int x, int y, const char* s, const std::uint8_t colour[3]) {
    glColor3ubv(colour);
    font.setAlignment(horizontal, vertical);
    font.print(x, y, s, static_cast<int>(std::strlen(s)));
}

// Empty images are skipped. glDrawPixels fills window rows upward from the raster position, so
// with y downwards the given y is the icon's lower edge: y + 48 sits near the bottom of a box that
// runs from y + 20 to y + 50.
void drawIcon(const Image& icon, int x, int y) {
    if (icon.empty()) return;
    glRasterPos2i(x, y);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(icon.width, icon.height, GL_RGBA, GL_UNSIGNED_BYTE, icon.pixels.data());
}

} // namespace

int cLevel::shownCount(int count) { return std::clamp(count, 0, maxShownCount); }

// Example: clock 1200 gives 1200, which is hidden; clock 1600 gives 100, which is shown.
bool cLevel::blinkShown(int clock) { return clock % blinkPeriodMs < blinkShownMs; }

// Example: life 57.4 rounds to 57, giving green to 54 and grey from 60. Life 0.4 rounds to 0 and
// is dead, as is NaN. Life 250 is capped at 100. The -1 floor keeps very negative values small
// before lround.
cLevel::LifeBar cLevel::lifeBar(float life) {
    // Above 100 counts as 100; below 1 after rounding (or not a number) is dead.
    const float capped = std::min(life, 100.0f);
    const long rounded = std::isnan(capped) ? 0 : std::lround(std::max(capped, -1.0f));
    if (rounded < 1) return {true, 0, 0};
    const int L = static_cast<int>(rounded);
    return {false, L - blendHalfWidth, L + blendHalfWidth};
}

// Each outer rect is drawn before an inner one shifted by one pixel, leaving a one-pixel lighter
// edge on the left and top. The left box holds grenades and the right box rockets.
void cLevel::drawWeaponPanel(int y, int grenades, int rockets, bool rocketsSelected) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    rect(0, y, 100, y + 20, barLight);
    rect(1, y + 1, 100, y + 20, barDark);
    rect(6, y + 20, 48, y + 50, rocketsSelected ? otherOuter : selectedOuter);
    rect(7, y + 21, 48, y + 50, rocketsSelected ? otherInner : selectedInner);
    rect(52, y + 20, 94, y + 50, rocketsSelected ? selectedOuter : otherOuter);
    rect(53, y + 21, 94, y + 50, rocketsSelected ? selectedInner : otherInner);

    drawIcon(weaponIcons.grenadeIcon, 8, y + 48);
    drawIcon(weaponIcons.rocketIcon, 54, y + 49);

    // The font is loaded on the first panel draw, inside the render context.
    if (!hudCountFont.loaded) hudCountFont.load(BitmapFont::COURIER_NEW, 14, 0, BitmapFont::BOLD, false);
    char count[8];
    std::snprintf(count, sizeof count, "%2d", shownCount(grenades));
    // The baseline sits the icon's height below the box top, so a taller icon pushes the digits
    // down.
    text(hudCountFont, BitmapFont::LEFT, BitmapFont::BASELINE, 27, y + 20 + weaponIcons.grenadeIcon.height, count,
         rocketsSelected ? otherCount : white);
    std::snprintf(count, sizeof count, "%2d", shownCount(rockets));
    text(hudCountFont, BitmapFont::LEFT, BitmapFont::BASELINE, 73, y + 20 + weaponIcons.rocketIcon.height, count,
         rocketsSelected ? white : otherCount);
    glDisable(GL_BLEND);
}

void cLevel::drawSoldierRow(int y, const char* name, float life, bool highlighted) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    const LifeBar bar = lifeBar(life);
    if (bar.dead) {
        rect(0, y, rowWidth, y + rowHeight, rowGrey);
        rect(87, y + 6, 89, y + 18, white);
        rect(82, y + 12, 94, y + 14, white);
    } else {
        // Green, a six-pixel blend, grey; each part kept inside the bar.
        auto colourAt = [&](int x, std::uint8_t out[3]) {
            // t runs from 0 at the unclamped green end to 1 six pixels later. For life 100 the
            // grey side is clamped to 100, so t = 0.5 there: the blend is cut short rather than
            // squeezed.
            const float t = std::clamp(static_cast<float>(x - bar.greenEnd) / (2 * blendHalfWidth), 0.0f, 1.0f);
            for (int i = 0; i < 3; ++i)
                out[i] = static_cast<std::uint8_t>(std::lround(rowGreen[i] + t * (rowGrey[i] - rowGreen[i])));
        };
        // For life 2, green ends at -1 and is clamped to 0, so no green rect is drawn and the
        // blend starts at t = 1/6.
        const int greenEnd = std::clamp(bar.greenEnd, 0, rowWidth);
        const int greyStart = std::clamp(bar.greyStart, 0, rowWidth);
        if (greenEnd > 0) rect(0, y, greenEnd, y + rowHeight, rowGreen);
        if (greyStart > greenEnd) {
            std::uint8_t left[3], right[3];
            colourAt(greenEnd, left);
            colourAt(greyStart, right);
            // The left vertices take the left colour and the right vertices the right colour, so
            // the quad shades across x.
            glBegin(GL_QUADS);
            glColor3ubv(left);
            glVertex2i(greenEnd, y);
            glColor3ubv(right);
            glVertex2i(greyStart, y);
            glVertex2i(greyStart, y + rowHeight);
            glColor3ubv(left);
            glVertex2i(greenEnd, y + rowHeight);
            glEnd();
        }
        if (greyStart < rowWidth) rect(greyStart, y, rowWidth, y + rowHeight, rowGrey);
    }
    glLineWidth(frameLineWidth);
    glColor3ubv(highlighted ? frameRed : frameGrey);
    // Only the top, bottom and right edges are drawn.
    glBegin(GL_LINES);
    glVertex2i(0, y);
    glVertex2i(rowWidth, y);
    glVertex2i(0, y + rowHeight);
    glVertex2i(rowWidth, y + rowHeight);
    glVertex2i(rowWidth, y);
    glVertex2i(rowWidth, y + rowHeight);
    glEnd();
    glLineWidth(1.0f);

    if (!hudNameFont.loaded) hudNameFont.load(BitmapFont::ARIAL, 18, 0, BitmapFont::BOLD, false);
    // The baseline is put half the cap height below y + 13, so the letters sit around the middle
    // of the 30-pixel row.
    const int nameY = y + 13 + (hudNameFont.metrics.ascent - hudNameFont.metrics.internalLeading) / 2;
    text(hudNameFont, BitmapFont::LEFT, BitmapFont::BASELINE, 6, nameY, name ? name : "", nameColour);
    glDisable(GL_BLEND);
}

// Fill mode is forced so the wireframe toggle leaves the display untouched; the chosen mode is
// restored at the end.
void cLevel::drawOverlay(int w, int h) {
    if (levelState == NOT_INITIALIZED) return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);

    // One counter is shared by living and fallen rows; with soldiers hidden, fallen rows start at
    // 100.
    int rowY = firstRowY;
    if (settings.renderQuops()) {
        for (const cEnemyQuop* e = enemies.get(); e; e = e->next.get()) e->drawLifeMeter(camera.distance);
        // With no leader the panel shows zero counts.
        if (const cPlayerQuop* lead = leader()) {
            drawWeaponPanel(panelY, lead->grenades, lead->rockets, weaponMode);
            for (const cPlayerQuop* s = lead; s; s = s->next.get()) {
                s->drawLifeMeter(camera.distance);
                drawSoldierRow(rowY, s->name, s->life, false);
                rowY += rowStep;
            }
        } else {
            drawWeaponPanel(panelY, 0, 0, weaponMode);
        }
    } else {
        drawWeaponPanel(panelY, 0, 0, weaponMode);
    }
    // Fallen rows are drawn even when soldier rendering is off.
    for (const cPlayerQuop* s = fallen.get(); s; s = s->next.get()) {
        drawSoldierRow(rowY, s->name, s->life, false);
        rowY += fallenRowStep;
    }

    if (settings.miniMap()) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // With y downwards, this puts the centre 120 pixels from the left and from the bottom.
        glTranslatef(static_cast<float>(miniMapCentre), static_cast<float>(viewportHeight() - miniMapCentre), 0.0f);
        // The map is rotated by minus the yaw so it turns with the camera.
        glRotatef(-camera.yawDegrees, 0.0f, 0.0f, 1.0f);
        glDisable(GL_TEXTURE_2D);
        rect(-miniMapFrame, -miniMapFrame, miniMapFrame, miniMapFrame, white);
        glEnable(GL_TEXTURE_2D);
        // The marks drawSoldiers wrote during render reach the texture here, so render must run
        // before this.
        settings.refreshMiniMapTexture();
        glBindTexture(GL_TEXTURE_2D, settings.miniMapTexture);
        glColor3ub(255, 255, 255);
        glBegin(GL_QUADS);
        // t runs from 1 on the upper edge to 0 on the lower edge.
        glTexCoord2f(0, 1);
        glVertex2i(-miniMapHalf, -miniMapHalf);
        glTexCoord2f(1, 1);
        glVertex2i(miniMapHalf, -miniMapHalf);
        glTexCoord2f(1, 0);
        glVertex2i(miniMapHalf, miniMapHalf);
        glTexCoord2f(0, 0);
        glVertex2i(-miniMapHalf, miniMapHalf);
        glEnd();
        // The texture is unbound so the banner text below is not textured.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glPopMatrix();
    }

    // The banners, with the controller's fonts 1 to 4 (fonts[0] is font 1).
    if (fonts) {
        // fonts must hold at least four entries.
        BitmapFont& font1 = fonts[0];
        BitmapFont& font2 = fonts[1];
        BitmapFont& font3 = fonts[2];
        BitmapFont& font4 = fonts[3];
        const int cx = w / 2;
        const int cy = h / 2;
        // update advances levelClock before its state switch, so the PAUSED banner keeps blinking.
        const bool blink = blinkShown(levelClock);
        char idText[16];
        switch (levelState) {
        case STARTING:
            text(font1, BitmapFont::CENTRE, BitmapFont::BASELINE, cx, cy - 110, "L E V E L", white);
            std::snprintf(idText, sizeof idText, "%d", levelId());
            text(font3, BitmapFont::CENTRE, BitmapFont::MIDDLE, cx, cy, idText, yellow);
            text(font2, BitmapFont::RIGHT, BitmapFont::MIDDLE, cx - 100, cy + 150, "G O A L:", white);
            if (blink)
                text(font2, BitmapFont::LEFT, BitmapFont::MIDDLE, cx - 80, cy + 150, "K I L L   A L L   E N E M Y", red);
            break;
        case PAUSED:
            if (blink) text(font4, BitmapFont::CENTRE, BitmapFont::MIDDLE, cx, cy, "P A U S E D", white);
            break;
        case PLAYER_DEAD:
            text(font4, BitmapFont::CENTRE, BitmapFont::BASELINE, cx, cy - 10, "YOU FAILED !!!", red);
            if (blink) {
                text(font2, BitmapFont::CENTRE, BitmapFont::TOP, cx - 40, cy + 20, "Press ENTER to restart..", white);
                // The second line is set one line height lower and shifted right by 80, relative
                // to the first.
                text(font2, BitmapFont::CENTRE, BitmapFont::TOP, cx + 40,
                     cy + 20 + font2.metrics.ascent - font2.metrics.internalLeading, "..or flee with ESC to menu", white);
            }
            break;
        case LEVEL_END:
            text(font4, BitmapFont::CENTRE, BitmapFont::BASELINE, cx, cy - 10, "CONGRATULATIONS", yellow);
            if (blink)
                text(font2, BitmapFont::CENTRE, BitmapFont::TOP, cx, cy + 20, "Press ENTER to continue..", white);
            break;
        default:
            break;
        }
        glDisable(GL_BLEND);
    }

    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode));
}
