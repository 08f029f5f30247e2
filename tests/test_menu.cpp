/*
 * Tests a sliding menu and a status bar. The menu moves between the ENTERING, SHOWN, LEAVING and
 * GONE states on each update, reports slide-out and clicked items through a listener's msgMenu
 * codes, and maps mouse positions to items through hover. GL tests check that init builds textures
 * and display lists and that draw inks the hovered row green. The status bar tests check its
 * placement from the window size, the 1023-character limit on its text, and its blended box and
 * dark text.
 */
#include "game/Menu.h"
#include "game/StatusBar.h"
#include "openGL/DrawUtils.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"

#include <string>
#include <vector>

namespace {

struct Messages : iMenu {
    // Records each code the menu sends, in order.
    std::vector<int> codes;
    void msgMenu(int code) override { codes.push_back(code); }
};

} // namespace

TEST(Menu, FirstUpdateWhileLeavingSendsSlidOut) {
    Messages messages;
    cMenu menu;
    menu.listener = &messages;
    menu.resize(800, 600);
    menu.setState(cMenu::LEAVING);
    // After resize, x rests at -150; one leaving update moves it past that, sends code 0 and
    // switches the menu to GONE.
    menu.update(1);
    EXPECT_EQ(messages.codes, std::vector<int>{0});
    EXPECT_EQ(menu.state, cMenu::GONE);
    menu.update(16);  // gone: stays out, says nothing
    EXPECT_EQ(messages.codes.size(), 1u);
    EXPECT_EQ(menu.x, -150);
    // Once gone, the menu stays at x -150 and at half the window height, 600 / 2 = 300.
    EXPECT_EQ(menu.y, 300);
}

TEST(Menu, EnteringStepsOnceThenLeaves) {
    Messages messages;
    cMenu menu;
    menu.listener = &messages;
    menu.resize(800, 600);
    menu.setState(cMenu::ENTERING);
    // With an elapsed value of 20, x moves from -150 to -130 in one step; the menu then turns to
    // LEAVING at once.
    menu.update(20);
    EXPECT_EQ(menu.x, -130);
    EXPECT_EQ(menu.state, cMenu::LEAVING);
    EXPECT_TRUE(messages.codes.empty());
    menu.update(20);
    EXPECT_EQ(menu.x, -150);
    EXPECT_TRUE(messages.codes.empty()) << "-150 is not below -150";
    menu.update(1);
    EXPECT_EQ(messages.codes, std::vector<int>{0});

    // Reaching the centre in the entering step shows the menu.
    menu.x = 350;
    menu.setState(cMenu::ENTERING);
    // From 350, a step of 100 would pass the centre of 800 / 2 = 400, so x stops at 400 and the
    // state becomes SHOWN.
    menu.update(100);
    EXPECT_EQ(menu.x, 400);
    EXPECT_EQ(menu.state, cMenu::SHOWN);
    menu.x = 0;
    // While shown, x is held at the centre even after being set to 0.
    menu.update(10);
    EXPECT_EQ(menu.x, 400);
    EXPECT_EQ(menu.y, 300);
}

TEST(Menu, PulseSwingsBetweenItsBoundsWhileTheMenuIsAround) {
    cMenu menu;
    menu.setState(cMenu::SHOWN);
    menu.update(1);
    // The pulse grows by 0.03 for an elapsed value of 1.
    EXPECT_FLOAT_EQ(menu.pulse, 0.03f);
    float highest = 0;
    int steps = 0;
    // The step count caps both loops in case pulseFalling never changes.
    while (!menu.pulseFalling && steps < 10000) {
        menu.update(1);
        highest = std::max(highest, menu.pulse);
        ++steps;
    }
    EXPECT_GE(highest, 15.0f);
    EXPECT_LT(highest, 15.04f);
    while (menu.pulseFalling && steps < 20000) {
        menu.update(1);
        ++steps;
    }
    EXPECT_LE(menu.pulse, 0.1f);
    const float before = menu.pulse;
    menu.setState(cMenu::GONE);
    menu.update(1);
    // A GONE menu leaves the pulse as it was.
    EXPECT_EQ(menu.pulse, before) << "the pulse rests while the menu is gone";
}

TEST(Menu, HoverGeometryAndClicks) {
    Messages messages;
    cMenu menu;
    menu.listener = &messages;
    menu.x = 400;  // L = 300, T = 200; the first text has 10 characters: L + 230 = 530
    menu.y = 300;
    const struct {
        int mx, my, item;
    } cases[] = {
        {300, 200, cMenu::NEW_GAME}, {530, 223, cMenu::NEW_GAME}, {400, 224, cMenu::QUIT},
        {400, 273, cMenu::QUIT},     {400, 274, cMenu::SCORE},    {323, 323, cMenu::SCORE},
        {507, 300, cMenu::SCORE},    {310, 274, cMenu::NONE},     {400, 350, cMenu::SETTINGS},
        {346, 373, cMenu::SETTINGS}, {484, 373, cMenu::SETTINGS}, {400, 374, cMenu::NONE},
        {400, 199, cMenu::NONE},     {531, 210, cMenu::NONE},     {299, 210, cMenu::NONE},
    };
    for (const auto& c : cases) {
        // A stale value is planted so that a miss must write NONE itself.
        menu.hovered = cMenu::NEW_GAME;  // a stale value must not survive
        menu.hover(c.mx, c.my);
        EXPECT_EQ(menu.hovered, c.item) << c.mx << ", " << c.my;
    }
    const struct {
        int item;
        std::vector<int> sent;
    } clicks[] = {{cMenu::NONE, {}}, {cMenu::SETTINGS, {}}, {cMenu::SCORE, {}}, {cMenu::NEW_GAME, {2}}, {cMenu::QUIT, {1}}};
    for (const auto& c : clicks) {
        messages.codes.clear();
        menu.hovered = static_cast<std::int16_t>(c.item);
        menu.click();
        EXPECT_EQ(messages.codes, c.sent) << c.item;
    }
}

using MenuGL = GLTest;

TEST_F(MenuGL, InitBuildsTheSheetsAndDrawsTheItemsWhereTheyAreHovered) {
    // Changes into the data directory so init can load its files.
    testsupport::ScopedCwd cwd(testsupport::dataDir());
    Messages messages;
    cMenu menu;
    menu.init(&messages);
    ASSERT_FALSE(menu.background.empty());
    EXPECT_EQ(menu.background.width, 512);
    for (const auto t : menu.fontTextures) EXPECT_TRUE(glIsTexture(t));
    // Checking the last of the 256 glyph lists.
    EXPECT_TRUE(glIsList(menu.glyphLists + 255));
    EXPECT_TRUE(glIsList(menu.backgroundList));

    const int w = testsupport::glWindowWidth, h = testsupport::glWindowHeight;
    menu.resize(w, h);
    menu.setState(cMenu::SHOWN);
    menu.update(1);  // centred: L = 28, T = 28
    // With the background texture deleted, only the items are drawn over black.
    menu.background.clear();
    glDeleteTextures(1, &menu.backgroundTexture);
    menu.backgroundTexture = 0;  // items alone, over black

    // Counts near-white and near-green pixels in a 230 x 20 strip under a row top. Screen rows
    // count downward, so each row is read from h - 1 - yy.
    auto colours = [&](int top, int& white, int& green) {
        white = green = 0;
        for (int yy = top; yy < top + 20; ++yy)
            for (int xx = 28; xx < 28 + 230; ++xx) {
                if (xx >= w) break;
                const auto p = testsupport::readPixel(xx, h - 1 - yy);
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++white;
                if (p[0] < 60 && p[1] > 200 && p[2] < 60) ++green;
            }
    };
    menu.hover(100, 60);  // the second row: Quit
    ASSERT_EQ(menu.hovered, cMenu::QUIT);
    draw::setup2D(w, h);
    menu.draw();
    int white = 0, green = 0;
    // An unhovered row is white text with no green, and the hovered row is green with no white.
    colours(28, white, green);  // New Game, row 0
    EXPECT_GT(white, 30);
    EXPECT_EQ(green, 0);
    colours(28 + 50, white, green);  // Quit, hovered
    EXPECT_GT(green, 15);
    EXPECT_EQ(white, 0);
    // The glyphs are the characters' own cells: " New Game " has its "N" in
    // the second place, inked from near its top (a wrong cell, such as the
    // full stop 32 places earlier, would leave the top empty).
    int top = 0;
    for (int yy = 28 + 2; yy < 28 + 8; ++yy)
        for (int xx = 28 + 23 + 2; xx < 28 + 23 + 18; ++xx) {
            const auto p = testsupport::readPixel(xx, h - 1 - yy);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++top;
        }
    EXPECT_GT(top, 4);
    menu.dispose();
    glDeleteLists(menu.glyphLists, 256);
    glDeleteLists(menu.backgroundList, 1);
    glDeleteTextures(3, menu.fontTextures);
}

using StatusBarGL = GLTest;

TEST_F(StatusBarGL, PlacedAtTheBottomWithItsTextCutTo1023) {
    StatusBar bar;
    bar.init();
    EXPECT_STREQ(bar.text(), "Quops v0.0.4.0001");
    EXPECT_EQ(bar.length, 17);
    EXPECT_EQ(bar.font.face, BitmapFont::TIMES_NEW_ROMAN);
    // Height = font ascent + 10 - internal leading.
    EXPECT_EQ(bar.height, bar.font.metrics.ascent + 10 - bar.font.metrics.internalLeading);
    bar.place(800, 600);
    // Placed 30 pixels in from each side, so the width is 800 - 60 = 740. maxChars is based on
    // 730, ten pixels less than the width.
    EXPECT_EQ(bar.x, 30);
    EXPECT_EQ(bar.y, 600 - 20 - bar.height);
    EXPECT_EQ(bar.width, 740);
    EXPECT_EQ(bar.maxChars, 730 / bar.font.metrics.averageCharWidth);

    // 2000 characters are cut to 1023.
    bar.setText("%s", std::string(2000, 'x').c_str());
    EXPECT_EQ(bar.length, 1023);
    EXPECT_EQ(std::string(bar.text()), std::string(1023, 'x'));
    bar.setText("pick %d, %d", 12, 34);
    EXPECT_STREQ(bar.text(), "pick 12, 34");
    EXPECT_EQ(bar.length, 11);
}

TEST_F(StatusBarGL, DrawsTheTwoToneBoxAndDarkText) {
    const int w = testsupport::glWindowWidth, h = testsupport::glWindowHeight;
    StatusBar bar;
    bar.init();
    bar.place(w, h);
    bar.setText("MMMM");
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);  // as the game draws its overlays
    glClearColor(0, 0, 0, 0);
    draw::setup2D(w, h);
    bar.draw();
    // Over white: the white border stays white; the grey inside lies over it.
    auto p = testsupport::readPixel(bar.x, h - 1 - (bar.y + bar.height / 2));
    EXPECT_NEAR(p[0], 255, 2);
    p = testsupport::readPixel(bar.x + bar.width - 10, h - 1 - (bar.y + bar.height / 2));
    // Grey 150 drawn at alpha 150 / 255 over white gives 150 x 150 / 255 + 255 x 105 / 255 = 88 +
    // 105 = 193.
    EXPECT_NEAR(p[0], 150 * 150 / 255 + 255 * 105 / 255, 2);
    p = testsupport::readPixel(bar.x + bar.width + 1, h - 1 - (bar.y + bar.height / 2));
    EXPECT_EQ(p[1], 255) << "nothing beyond the box";
    // The text starts 5 pixels in: darker pixels than the box there.
    int dark = 0;
    for (int xx = bar.x + 5; xx < bar.x + 60; ++xx)
        for (int yy = bar.y + 2; yy < bar.y + bar.height - 2; ++yy)
            if (testsupport::readPixel(xx, h - 1 - yy)[0] < 110) ++dark;
    EXPECT_GT(dark, 10);
    // Blending is on after the draw, as the blended box colour shows, so it is turned off here.
    glDisable(GL_BLEND);
}
