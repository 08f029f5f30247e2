// The level's HUD: weapon panel, soldier rows, mini map and the banners.

#include "assets/Image.h"
#include "level/Level.h"
#include "openGL/DrawUtils.h"
#include "openGL/RenderSetup.h"
#include "openGL/Shaders.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"
#include "utils/KeyCodes.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// W and H come from the shared GL test window. Every pixel probe in this file uses that space,
// with y counted from the top.
constexpr int W = testsupport::glWindowWidth;
constexpr int H = testsupport::glWindowHeight;
constexpr int mapSize = 16;

// RGB of the overlay pixel (x, y), y downwards.
std::array<int, 3> at(int x, int y) {
    // Reads start from the bottom row, so y is flipped: with H rows, y = 0 reads row H - 1.
    const auto p = testsupport::readPixel(x, H - 1 - y);
    return {p[0], p[1], p[2]};
}
std::array<int, 3> rgb(int r, int g, int b) { return {r, g, b}; }

// Counts pixels of the half-open box [x0, x1) x [y0, y1) whose channel sum is over 300. So (110,
// 145, 147) counts, while pure red (255, 0, 0) does not.
int litPixels(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto p = at(x, y);
            if (p[0] + p[1] + p[2] > 300) ++n;
        }
    return n;
}

} // namespace

// Counts above 99 show as 99, and negative ones as 0. The blink table shows the banner on for 1000
// ms and off for 500 ms, then on again from 1500. That is the two thirds in the test's name.
TEST(LevelHud, CountsAreClampedAndTheBlinkShowsTwoThirds) {
    const struct {
        int count, shown;
    } counts[] = {{120, 99}, {99, 99}, {7, 7}, {0, 0}, {-3, 0}};
    for (const auto& c : counts) EXPECT_EQ(cLevel::shownCount(c.count), c.shown) << c.count;

    const struct {
        int clock;
        bool shown;
    } blinks[] = {{0, true}, {999, true}, {1000, false}, {1499, false}, {1500, true}, {2499, true}, {2500, false}};
    for (const auto& b : blinks) EXPECT_EQ(cLevel::blinkShown(b.clock), b.shown) << b.clock;
}

// greenEnd and greyStart lie 3 either side of the life, clamped to 100 and rounded. For example,
// 49.6 rounds to 50 and gives 47 and 53, 150 gives 97 and 103, and 0.5 rounds to 1 and gives -2
// and 4. A life that rounds to 0, a negative one or NaN counts as dead.
TEST(LevelHud, LifeBarsBlendAtTheRoundedLifeAndDeadRowsHaveNone) {
    const struct {
        float life;
        bool dead;
        int greenEnd, greyStart;
    } cases[] = {
        {100.0f, false, 97, 103}, {150.0f, false, 97, 103}, {50.0f, false, 47, 53}, {49.6f, false, 47, 53},
        {0.5f, false, -2, 4},     {0.4f, true, 0, 0},       {0.0f, true, 0, 0},     {-3.0f, true, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), true, 0, 0},
    };
    // Only living rows carry a blend, so the bounds are compared only for them.
    for (const auto& c : cases) {
        const cLevel::LifeBar bar = cLevel::lifeBar(c.life);
        EXPECT_EQ(bar.dead, c.dead) << c.life;
        if (!c.dead) {
            EXPECT_EQ(bar.greenEnd, c.greenEnd) << c.life;
            EXPECT_EQ(bar.greyStart, c.greyStart) << c.life;
        }
    }
}

// Each test gets a 16 x 16 level built from bitmaps written into a temporary folder. The level
// runs in developer mode, with the fixture's key table and the window as its viewport.
class LevelOverlay : public ShadedGLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        setup.resize(W, H);
        // Every height pixel is (10, 20, 30) and every object pixel is black, except the two
        // marked object pixels below.
        Image heights(mapSize, mapSize), objects(mapSize, mapSize);
        for (int i = 0; i < mapSize * mapSize; ++i) {
            heights.pixels[i] = packPixel(10, 20, 30, 255);
            objects.pixels[i] = packPixel(0, 0, 0, 255);
        }
        // Object pixels are indexed row * mapSize + column: yellow at column 5 of row 5, and red
        // at column 12 of row 10.
        objects.pixels[5 * mapSize + 5] = packPixel(255, 255, 0, 255);
        objects.pixels[10 * mapSize + 12] = packPixel(255, 0, 0, 255);
        ASSERT_TRUE(heights.save(dir.file("h.bmp").c_str()));
        ASSERT_TRUE(objects.save(dir.file("o.bmp").c_str()));
        level = std::make_unique<cLevel>(3, dir.file("h.bmp"), dir.file("o.bmp"));
        level->devMode(true);
        level->setKeyState(&keyTable);
        level->setViewportSize(W, H);
        // init runs while the working folder is the data folder. The folder changes back when cwd
        // goes out of scope at the end of SetUp.
        testsupport::ScopedCwd cwd(testsupport::dataDir());  // the weapon icons' pictures
        ASSERT_TRUE(level->init(setup));
        // Checked here so the icon comparisons below never read from an empty image.
        ASSERT_FALSE(level->weaponIcons.grenadeIcon.empty());
        // After init, the 2D setup makes the tests' direct draw calls use the W x H window.
        draw::setup2D(W, H);
    }

    testsupport::TempDir dir;
    RenderSetup setup;
    KeyState keyTable;
    std::unique_ptr<cLevel> level;
};

TEST_F(LevelOverlay, WeaponPanelColoursFramesIconsAndCounts) {
    // Depth testing is off for the direct 2D draws and is switched back on at the end of the test.
    glDisable(GL_DEPTH_TEST);
    // The arguments are y 10, 120 grenades (shown as 99), -3 rockets (shown as 0), and rockets
    // selected.
    level->drawWeaponPanel(10, 120, -3, true);  // rockets selected
    EXPECT_EQ(at(0, 15), rgb(220, 181, 37));
    EXPECT_EQ(at(50, 15), rgb(147, 108, 37));
    EXPECT_EQ(at(52, 31), rgb(184, 217, 220)) << "the selected weapon's outer frame";
    EXPECT_EQ(at(93, 58), rgb(110, 145, 147)) << "the selected weapon's inside";
    EXPECT_EQ(at(6, 31), rgb(73, 108, 110)) << "the other weapon's outer frame";
    EXPECT_EQ(at(47, 58), rgb(37, 72, 73)) << "the other weapon's inside";
    EXPECT_EQ(at(50, 45), rgb(0, 0, 0)) << "between the frames";

    // The grenade icon copied at its own size, bottom row at y + 48 (away
    // from the count drawn over its right half).
    const Image& icon = level->weaponIcons.grenadeIcon;
    ASSERT_EQ(icon.width, 38);
    ASSERT_EQ(icon.height, 26);
    for (const auto& [ix, iy] : {std::pair{0, 0}, {12, 7}, {5, 20}, {18, 25}}) {
        const std::uint8_t* p = icon.at(ix, iy);
        // Icon rows run bottom-up on screen: icon row iy lands at y 10 + 48 - 1 - iy, so row 0 is
        // at 57 and row 25 at 32, starting from x 8.
        EXPECT_EQ(at(8 + ix, 10 + 48 - 1 - iy), rgb(p[0], p[1], p[2])) << ix << ", " << iy;
    }

    // Counts: "99" in grey-blue for the grenades (120 clamped), " 0" in white
    // for the rockets; their baseline is y + 20 + the icon's height.
    auto countPixels = [&](int x0, int x1, std::array<int, 3> colour) {
        // Counts pixels within 12 of colour on every channel, in the band around the baseline 10 +
        // 20 + 26 = 56, that is rows 42 to 57.
        int n = 0;
        for (int y = 10 + 20 + icon.height - 14; y < 10 + 20 + icon.height + 2; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto p = at(x, y);
                if (std::abs(p[0] - colour[0]) < 12 && std::abs(p[1] - colour[1]) < 12 && std::abs(p[2] - colour[2]) < 12)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(countPixels(27, 50, {110, 145, 147}), 10);
    EXPECT_GT(countPixels(73, 100, {255, 255, 255}), 5);
    // x 73 to 82 is the rockets' first digit place, which holds a blank for a count of 0.
    EXPECT_EQ(countPixels(73, 82, {255, 255, 255}), 0) << "a one-digit count leaves its first place blank";
    glEnable(GL_DEPTH_TEST);
}

TEST_F(LevelOverlay, SoldierRowsFromGreenToGreyAndTheDeadCrossed) {
    glDisable(GL_DEPTH_TEST);
    // The arguments are y, name, life and highlight. Life 50 gives green up to 47 and grey from
    // 53. The probes at 30, 50 and 70 show the bar's x following those numbers, with the blend at
    // 50.
    level->drawSoldierRow(100, "", 50.0f, false);
    EXPECT_EQ(at(30, 125), rgb(184, 255, 159));
    EXPECT_EQ(at(70, 125), rgb(192, 192, 192));
    const auto blend = at(50, 125);
    EXPECT_GT(blend[0], 184);
    EXPECT_LT(blend[0], 192);
    EXPECT_EQ(at(50, 100), rgb(125, 125, 125)) << "the frame";

    level->drawSoldierRow(142, "", 150.0f, true);  // green up to 97
    EXPECT_EQ(at(95, 165), rgb(184, 255, 159));
    EXPECT_NE(at(99, 165), rgb(192, 192, 192));
    // Only the highlighted row's frame is probed for red here.
    EXPECT_EQ(at(100, 160), rgb(255, 0, 0)) << "a highlighted row's frame is red";
    EXPECT_EQ(at(104, 160), rgb(0, 0, 0)) << "nothing beyond the bar's frame";

    // 0.4 rounds to 0, so the row is dead: the whole bar is grey and a white cross is drawn. Its
    // upright is at x 88 and its bar runs through y 197, with grey to the left of the upright
    // above the bar.
    level->drawSoldierRow(184, "", 0.4f, false);  // rounds to 0: dead
    EXPECT_EQ(at(30, 205), rgb(192, 192, 192));
    EXPECT_EQ(at(88, 192), rgb(255, 255, 255)) << "the cross's upright";
    EXPECT_EQ(at(83, 197), rgb(255, 255, 255)) << "the cross's bar";
    EXPECT_EQ(at(84, 192), rgb(192, 192, 192));

    // The name, in blue, left in the bar.
    glClear(GL_COLOR_BUFFER_BIT);
    level->drawSoldierRow(100, "Abe", 100.0f, false);
    int blue = 0;
    for (int y = 100; y < 130; ++y)
        for (int x = 4; x < 60; ++x) {
            const auto p = at(x, y);
            // A pixel counts as the name's blue when blue beats red by more than 40 and also beats
            // green. The bar's green (184, 255, 159) and grey fail this test.
            if (p[2] > p[0] + 40 && p[2] > p[1]) ++blue;
        }
    EXPECT_GT(blue, 20);
    glEnable(GL_DEPTH_TEST);
}

TEST_F(LevelOverlay, RowsFollowTheSquadThenTheFallen) {
    // Switched off so the mini map cannot cover the probed pixels.
    level->settings.setMiniMap(false);
    // The second soldier falls: three rows 42 apart, then the fallen 38 below.
    std::unique_ptr<cPlayerQuop> second = std::move(level->squad->next);
    level->squad->next = std::move(second->next);
    second->life = 0.0f;
    level->fallen = std::move(second);
    level->drawOverlay(W, H);
    for (const int y : {100, 142, 184}) EXPECT_EQ(at(30, y + 25), rgb(184, 255, 159)) << y;
    EXPECT_EQ(at(30, 226 + 25), rgb(192, 192, 192)) << "the fallen row follows the squad's";
}

TEST_F(LevelOverlay, MiniMapTurnsAgainstTheCamera) {
    // A red quarter in the mini map's top-left.
    Image& mini = level->settings.workingMiniMap;
    // Columns below half the width in rows from half the height up are red, and the rest is blue.
    for (int y = 0; y < mini.height; ++y)
        for (int x = 0; x < mini.width; ++x)
            mini.pixels[y * mini.width + x] = x < mini.width / 2 && y >= mini.height / 2
                                                  ? packPixel(255, 0, 0, 255)
                                                  : packPixel(0, 0, 255, 255);
    level->settings.renderQuops();
    // cx, cy is the mini map's centre in y-down window space. Its white frame is probed 51 above
    // the centre, and the quarters 30 pixels off on both axes.
    const int cx = 120, cy = H - 120;
    level->camera.setYaw(0.0f);
    level->drawOverlay(W, H);
    EXPECT_EQ(at(cx, cy - 51), rgb(255, 255, 255)) << "the white frame";
    const auto topLeft = at(cx - 30, cy - 30);
    const auto bottomLeft = at(cx - 30, cy + 30);
    EXPECT_GT(topLeft[0], 200);
    EXPECT_GT(bottomLeft[2], 200);

    glClear(GL_COLOR_BUFFER_BIT);
    // After yaw 90, the red moves from the up-left probe to the down-left one, and the blue takes
    // its place.
    level->camera.setYaw(90.0f);  // the map turns by -90 degrees
    level->drawOverlay(W, H);
    EXPECT_GT(at(cx - 30, cy + 30)[0], 200) << "the red quarter turned down";
    EXPECT_GT(at(cx - 30, cy - 30)[2], 200);
}

TEST_F(LevelOverlay, PausedBannerBlinksAndNothingWhileUninitialised) {
    BitmapFont fonts[4];
    for (auto& f : fonts) ASSERT_TRUE(f.load(BitmapFont::ARIAL, 24, 0, BitmapFont::BOLD, false));
    // The level holds a pointer to this local array, so it is set back to null before the array
    // goes at the end of the test.
    level->fonts = fonts;
    level->settings.setMiniMap(false);
    level->settings.setRenderQuops(false);  // no life meters in the middle
    // P pauses the level, as the state check confirms.
    level->keyDown('P');
    ASSERT_EQ(level->state(), cLevel::PAUSED);
    // Clock 400 lies in the first 1000 ms, when the banner is on; 1200 lies in the 500 ms gap.
    const int centreLit = [&] {
        level->levelClock = 400;
        level->drawOverlay(W, H);
        return litPixels(W / 2 - 60, H / 2 - 20, W / 2 + 60, H / 2 + 20);
    }();
    EXPECT_GT(centreLit, 30) << "P A U S E D in the middle";
    glClear(GL_COLOR_BUFFER_BIT);
    level->levelClock = 1200;
    level->drawOverlay(W, H);
    EXPECT_EQ(litPixels(W / 2 - 60, H / 2 - 20, W / 2 + 60, H / 2 + 20), 0) << "off for 500 of 1500 ms";

    glClear(GL_COLOR_BUFFER_BIT);
    level->dispose();
    // After dispose, the overlay lights no pixel anywhere in the window.
    level->drawOverlay(W, H);
    EXPECT_EQ(litPixels(0, 0, W, H), 0);
    level->fonts = nullptr;
}
