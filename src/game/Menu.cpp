/*
 * Builds and runs the main menu. init loads the background and a font sheet, turns the sheet into
 * three coloured textures with 256 glyph display lists, and records one background quad list.
 * update slides the anchor x between offLeft and the window centre according to state and advances
 * the pulse. hover maps the mouse to an item using the same anchor and offsets that draw uses, and
 * click turns the hovered item into a listener message. draw relies on init having made its lists
 * and textures, and needs a current OpenGL context.
 */
#include "game/Menu.h"

#include "openGL/GL.h"
#include "utils/Logger.h"

#include <cstring>

namespace {

const Logger menuLog("menu");

constexpr const char* backgroundFile = "graphics/cornpoppy.bmp";
constexpr const char* fontSheetFile = "graphics/fonta.bmp";
constexpr int offLeft = -150;           // x of the anchor when the menu is out of sight
// The pulse moves 0.03 per update call rather than per millisecond, so one rise from 0.1 to 15
// takes about 497 calls.
constexpr float pulseStep = 0.03f;
constexpr float pulseHigh = 15.0f;
constexpr float pulseLow = 0.1f;
// One display list for each byte value; the sheet is split into 16 by 16 cells.
constexpr int glyphCount = 256;
constexpr int sheetCells = 16;
constexpr int backgroundSize = 512;
// Row c is the colour painted into fontTextures[c], in the order red, white, green.
constexpr std::uint8_t sheetColours[3][3] = {{255, 0, 0}, {255, 255, 255}, {0, 255, 0}};
constexpr int whiteSheet = 1;
constexpr int greenSheet = 2;

} // namespace

// The destructor only runs dispose.
cMenu::~cMenu() { dispose(); }

// Item enum values are not row numbers: SETTINGS is 2 in the enum but is drawn in row 3. NONE and
// unknown items give -1.
int cMenu::itemRow(int item) {
    switch (item) {
    case NEW_GAME: return 0;
    case QUIT: return 1;
    case SCORE: return 2;
    case SETTINGS: return 3;
    default: return -1;
    }
}

void cMenu::init(iMenu* menuListener) {
    listener = menuListener;
    background.load(backgroundFile);

    // Three texture names, filled below in sheetColours order.
    glGenTextures(3, fontTextures);
    Image sheet;
    if (sheet.load(fontSheetFile)) {
        for (int i = 0; i < sheet.width * sheet.height; ++i) {
            auto* p = reinterpret_cast<std::uint8_t*>(sheet.pixels.data() + i);
            // Each pixel is read as four bytes with alpha last; pure black pixels become fully
            // transparent, and this happens once, before the colour passes.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) p[3] = 0;
        }
        sheet.flipVertical();
        for (int c = 0; c < 3; ++c) {
            glBindTexture(GL_TEXTURE_2D, fontTextures[c]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            for (int i = 0; i < sheet.width * sheet.height; ++i) {
                auto* p = reinterpret_cast<std::uint8_t*>(sheet.pixels.data() + i);
                // The passes repaint the same buffer, so only fully opaque pixels take each pass's
                // colour: after pass 0 they are red, after pass 1 white. Transparent pixels stay
                // untouched throughout.
                if (p[3] == 255) std::memcpy(p, sheetColours[c], 3);
            }
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sheet.width, sheet.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         sheet.pixels.data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    } else {
        menuLog.error("menu: no font sheet '%s'\n", fontSheetFile);
    }

    // The names are consecutive, so glyph i is glyphLists + i; glListBase and glCallLists in draw
    // depend on this.
    glyphLists = glGenLists(glyphCount);
    const float cell = 1.0f / sheetCells;
    for (int i = 0; i < glyphCount; ++i) {
        // For example, character 'A' (65) lies in column 1 and row 4, so s = 0.0625 and t = 0.25.
        const float s = static_cast<float>(i % sheetCells) * cell;
        const float t = static_cast<float>(i / sheetCells) * cell;
        glNewList(glyphLists + static_cast<GLuint>(i), GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(s, t);
        glVertex2i(0, 0);
        glTexCoord2f(s + cell, t);
        glVertex2i(glyphSize, 0);
        glTexCoord2f(s + cell, t + cell);
        glVertex2i(glyphSize, glyphSize);
        glTexCoord2f(s, t + cell);
        glVertex2i(0, glyphSize);
        glEnd();
        // The translate stays in the model-view matrix after the list runs, so consecutive glyphs
        // are 23 pixels apart with 20-pixel quads. This is why draw pushes and pops the matrix
        // around each item.
        glTranslatef(static_cast<float>(glyphAdvance), 0.0f, 0.0f);
        glEndList();
    }

    // The background picture as a texture on one 512 x 512 quad. Its rows
    // are stored bottom-up, so the quad's top takes the texture's top (t = 1).
    if (!background.empty()) {
        glGenTextures(1, &backgroundTexture);
        glBindTexture(GL_TEXTURE_2D, backgroundTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, background.width, background.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     background.pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // The quad list is built even without a texture; draw calls it only when backgroundTexture is
    // set.
    backgroundList = glGenLists(1);
    glNewList(backgroundList, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2i(0, 0);
    glTexCoord2f(1, 1);
    glVertex2i(backgroundSize, 0);
    glTexCoord2f(1, 0);
    glVertex2i(backgroundSize, backgroundSize);
    glTexCoord2f(0, 0);
    glVertex2i(0, backgroundSize);
    glEnd();
    glEndList();
}

void cMenu::resize(int w, int h) {
    width = w;
    height = h;
    // A resize puts the anchor out of sight and centres y, but leaves state unchanged.
    x = offLeft;
    y = h / 2;
}

void cMenu::movePulse() {
    // A pulse above pulseHigh falls even when pulseFalling is 0; the flag turns off again at
    // pulseLow.
    if (pulse > pulseHigh || pulseFalling) {
        pulse -= pulseStep;
        if (pulse <= pulseLow) pulseFalling = 0;
    } else {
        pulse += pulseStep;
        if (pulse >= pulseHigh) pulseFalling = 1;
    }
}

void cMenu::update(int elapsedMs) {
    switch (state) {
    case LEAVING:
        // speed is in pixels per millisecond: at speed 1, a 16 ms update moves 16 pixels. Passing
        // offLeft sets GONE and sends message 0 once.
        x -= elapsedMs * speed;
        if (x < offLeft) {
            state = GONE;
            if (listener) listener->msgMenu(0);
        }
        break;
    case ENTERING:
        state = LEAVING;
        x += elapsedMs * speed;
        // Stops at the window centre, for example x = 400 in an 800-pixel window.
        if (x > width / 2) {
            x = width / 2;
            state = SHOWN;
        }
        break;
    case SHOWN:
        x = width / 2;
        y = height / 2;
        break;
    // GONE, and any other state value, holds the menu out of sight and skips the pulse.
    default:
        x = offLeft;
        y = height / 2;
        return;
    }
    movePulse();
}

void cMenu::hover(int mx, int my) {
    // The top-left of the item block: with x = 400 and y = 300 this is (300, 200).
    const int L = x - itemOffsetX;
    const int T = y - itemOffsetY;
    // n is the length of the first item text (10), so the widest box spans 230 pixels.
    const int n = static_cast<int>(std::strlen(itemTexts[0]));
    const int unit = glyphAdvance;
    // Below the Quit row the wide first test would leave the last item
    // hovered (a click there would act on it); such points go on to the
    // narrower tests instead.
    if (L <= mx && mx <= L + unit * n && T <= my && my <= T + unit + itemSpacing) {
        // With T = 200, unit 23 and spacing 50: my from 200 to 223 gives NEW_GAME and 224 to 273
        // gives QUIT, matching draw's rows at 200 and 250.
        hovered = my <= T + unit ? NEW_GAME : QUIT;
    } else if (L + unit <= mx && mx <= L - unit + unit * n && T <= my && my <= T + unit + 2 * itemSpacing) {
        hovered = SCORE;
    } else if (L + 2 * unit <= mx && mx <= L - 2 * unit + unit * n && T <= my && my <= T + unit + 3 * itemSpacing) {
        hovered = SETTINGS;
    } else {
        hovered = NONE;
    }
}

// Only New Game (message 2) and Quit (message 1) send anything; the other items and NONE do
// nothing.
void cMenu::click() {
    if (!listener) return;
    if (hovered == NEW_GAME)
        listener->msgMenu(2);
    else if (hovered == QUIT)
        listener->msgMenu(1);
}

void cMenu::draw() {
    if (state == GONE) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    // backgroundTexture stays 0 when the picture did not load.
    if (backgroundTexture != 0) {
        // The picture fills the window.
        glPushMatrix();
        // For example, an 800 × 600 window scales the 512-pixel quad by 1.5625 and 1.171875.
        glScalef(static_cast<float>(width) / backgroundSize, static_cast<float>(height) / backgroundSize, 1.0f);
        glBindTexture(GL_TEXTURE_2D, backgroundTexture);
        glCallList(backgroundList);
        glPopMatrix();
    }
    if (glyphLists != 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glListBase(glyphLists);  // the sheet's cells are in character order
        const int L = x - itemOffsetX;
        const int T = y - itemOffsetY;
        for (int item = NEW_GAME; item <= QUIT; ++item) {
            const char* text = itemTexts[item - 1];
            // The hovered item uses the green texture and the others the white one.
            glBindTexture(GL_TEXTURE_2D, fontTextures[item == hovered ? greenSheet : whiteSheet]);
            glPushMatrix();
            // For example, Quit (row 1) is drawn at T + 50.
            glTranslatef(static_cast<float>(L), static_cast<float>(T + itemRow(item) * itemSpacing), 0.0f);
            glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
            glPopMatrix();
        }
        // The base is reset so that other code's glCallLists calls are not shifted by glyphLists.
        glListBase(0);
        glDisable(GL_BLEND);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

// Only the picture data is released here.
void cMenu::dispose() {
    background.clear();
}
