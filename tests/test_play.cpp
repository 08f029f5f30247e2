// The whole game as a player meets it: the real program on the test display,
// driven only through the X server (keys, typed text, clicks, the wheel, the
// window manager's close), judged by its log and by the screenshots it saves.

#include "assets/Image.h"
#include "support/LiveGame.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using testsupport::LiveGame;
using testsupport::ProcessResult;

namespace {

constexpr int timeoutSeconds = 120;
constexpr auto npos = std::string::npos;

// Window pixels, origin top-left, y downwards (screenshots are stored bottom-up).
struct Box {
    int x0, y0, x1, y1;  // x1, y1 excluded
};
using PixelTest = std::function<bool(const std::uint8_t*)>;

int countPixels(const Image& shot, Box box, const PixelTest& test) {
    int n = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            if (test(shot.at(x, shot.height - 1 - y))) ++n;
    return n;
}

bool sameBox(const Image& a, const Image& b, Box box) {
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            for (int c = 0; c < 3; ++c)
                if (a.at(x, a.height - 1 - y)[c] != b.at(x, b.height - 1 - y)[c]) return false;
    return true;
}

const std::uint8_t* pixel(const Image& shot, int x, int y) { return shot.at(x, shot.height - 1 - y); }

bool near(const std::uint8_t* p, int r, int g, int b, int tolerance = 12) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

struct Mean {
    double rgb[3] = {0, 0, 0};
    bool near(const Mean& other, double tolerance = 8.0) const {
        for (int c = 0; c < 3; ++c)
            if (std::abs(rgb[c] - other.rgb[c]) > tolerance) return false;
        return true;
    }
    std::string text() const {
        char s[64];
        std::snprintf(s, sizeof s, "(%.1f, %.1f, %.1f)", rgb[0], rgb[1], rgb[2]);
        return s;
    }
};

Mean mean(const Image& image, Box box) {
    Mean m;
    const double n = static_cast<double>(box.x1 - box.x0) * (box.y1 - box.y0);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            for (int c = 0; c < 3; ++c) m.rgb[c] += image.at(x, image.height - 1 - y)[c] / n;
    return m;
}

// The HUD's texts and panels at 800 x 600.
constexpr Box centreBand{150, 200, 650, 400};  // the banners' big lines
constexpr Box grenadeCount{7, 31, 48, 60};  // the weapon panel's two cells
constexpr Box rocketCount{53, 31, 94, 60};
constexpr int soldierRowX = 90;             // inside the life bar, right of the name
constexpr int firstRowY = 100, livingRowStep = 42, fallenRowStep = 38;

const PixelTest brightRed = [](const std::uint8_t* p) { return p[0] > 220 && p[1] < 50 && p[2] < 50; };
const PixelTest brightYellow = [](const std::uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] < 50; };

// A flat 64 x 64 map pair written for a test: grey ground, the squad's start
// in the middle and an enemy on each of `enemies`. Returns the pair's base path.
fs::path writeMap(const fs::path& dir, const std::string& name, const std::vector<std::pair<int, int>>& enemies) {
    constexpr int size = 64;
    Image height(size, size), objects(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            height.pixels[static_cast<std::size_t>(y * size + x)] = packPixel(200, 200, 200, 255);
            objects.pixels[static_cast<std::size_t>(y * size + x)] = packPixel(0, 0, 0, 255);
        }
    objects.pixels[32 * size + 32] = packPixel(255, 255, 0, 255);
    for (const auto& [x, y] : enemies) objects.pixels[static_cast<std::size_t>(y * size + x)] = packPixel(255, 0, 0, 255);
    const fs::path base = dir / name;
    EXPECT_TRUE(height.save((base.string() + "h.bmp").c_str()));
    EXPECT_TRUE(objects.save((base.string() + "o.bmp").c_str()));
    return base;
}

fs::path shippedMap(int id) {
    char name[16];
    std::snprintf(name, sizeof name, "map%03d", id);
    return testsupport::dataDir() / "maps" / name;
}

class Play : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the end-to-end tests under a display (xvfb-run)";
        ASSERT_EQ(std::system("command -v xdotool > /dev/null 2>&1"), 0) << "install the package xdotool";
    }
    // The lines of the log from `from` on, for failure messages.
    static std::string tail(const LiveGame& game, std::size_t from = 0) {
        const std::string text = game.log();
        const std::size_t start = std::max(from, text.size() > 4000 ? text.size() - 4000 : 0);
        return start < text.size() ? text.substr(start) : std::string();
    }
    testsupport::TempDir dir;
    testsupport::TempDir maps;
};

} // namespace

// Level 1 is a ring of enemies around the squad. Developer mode starts the
// battle at once; X ends developer mode, so the restart after the defeat
// waits behind the level's banner for a key. ESC then flees to the menu,
// which goes on to level 2.
TEST_F(Play, ALostLevelRestartsBehindItsBannerAndEscapeGoesOnToTheNextLevel) {
    std::vector<std::pair<int, int>> ring;  // every other cell five cells out: 20 enemies
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx)
            if (std::max(std::abs(dx), std::abs(dy)) == 5 && (dx + dy) % 2 == 0) ring.emplace_back(32 + dx, 32 + dy);
    testsupport::makeGameFolderWithMaps(dir.path(), {writeMap(maps.path(), "ring", ring), shippedMap(1)});
    LiveGame game(QUOPS_EXE, dir.path(), {"--seed", "5", "--fixed-step", "16"});
    ASSERT_NE(game.window(), 0ul) << "no game window";

    const std::size_t started = game.waitFor("cGame::msgMenu() : MENU_CLOSED");
    ASSERT_NE(started, npos) << tail(game);
    EXPECT_NE(game.log().find("level::state: NOT_INITIALIZED -> RUNNING"), npos);
    EXPECT_EQ(game.log().find("-> STARTING"), npos);

    // God mode off through the console, then developer mode off.
    ASSERT_TRUE(game.xdo("key F4 type --delay 40 'god 0'"));
    ASSERT_TRUE(game.xdo("key Return key F4 key x"));
    const std::size_t devOff = game.waitFor("level::devMode: 0", started);
    ASSERT_NE(devOff, npos) << tail(game, started);

    const std::size_t lost = game.waitFor("level::state: RUNNING -> PLAYER_DEAD", devOff, 90000);
    ASSERT_NE(lost, npos) << "the squad did not fall without god mode\n" << tail(game, devOff);
    EXPECT_EQ(game.count("Moving soldier "), 4u);
    const Image failed = game.screenshot();
    ASSERT_FALSE(failed.empty());
    EXPECT_GT(countPixels(failed, centreBand, brightRed), 400) << "no red YOU FAILED over the battle";
    for (int row = 0; row < 4; ++row)  // the four fallen, in grey
        EXPECT_TRUE(near(pixel(failed, soldierRowX, firstRowY + 4 + row * fallenRowStep), 192, 192, 192)) << row;

    ASSERT_TRUE(game.xdo("key Return"));
    const std::size_t restarted = game.waitFor("level::state: PLAYER_DEAD -> STARTING", lost);
    ASSERT_NE(restarted, npos) << tail(game, lost);
    EXPECT_NE(game.log().find("cLevel::restart()", lost), npos);
    const Image banner = game.screenshot();
    ASSERT_FALSE(banner.empty());
    EXPECT_GT(countPixels(banner, centreBand, brightYellow), 300) << "no yellow level number";
    EXPECT_LT(countPixels(banner, centreBand, brightRed), countPixels(failed, centreBand, brightRed) / 4);
    for (int row = 0; row < 4; ++row)  // four soldiers again, full of life
        EXPECT_TRUE(near(pixel(banner, soldierRowX, firstRowY + 4 + row * livingRowStep), 184, 255, 159)) << row;
    EXPECT_FALSE(near(pixel(banner, soldierRowX, firstRowY + 4 + 4 * livingRowStep), 192, 192, 192));

    // Frames go by and the banner stays until a key is pressed; the first
    // key, even P, only starts the level.
    const Image stillWaiting = game.screenshot();
    ASSERT_FALSE(stillWaiting.empty());
    EXPECT_GT(countPixels(stillWaiting, centreBand, brightYellow), 300);
    EXPECT_EQ(game.log().find("STARTING -> RUNNING", restarted), npos);
    ASSERT_TRUE(game.xdo("key p"));
    const std::size_t resumed = game.waitFor("level::state: STARTING -> RUNNING", restarted);
    ASSERT_NE(resumed, npos) << tail(game, restarted);

    const std::size_t lostAgain = game.waitFor("level::state: RUNNING -> PLAYER_DEAD", resumed, 90000);
    ASSERT_NE(lostAgain, npos) << tail(game, resumed);
    EXPECT_EQ(game.log().find("-> PAUSED", resumed), npos);
    ASSERT_TRUE(game.xdo("key Escape"));
    const std::size_t fled = game.waitFor("level::state: PLAYER_DEAD -> PLAYER_DEAD_RET", lostAgain);
    ASSERT_NE(fled, npos) << tail(game, lostAgain);
    const std::size_t next = game.waitFor("game::levelChange: 1 -> 2", fled);
    ASSERT_NE(next, npos) << tail(game, fled);
    EXPECT_NE(game.waitFor("cGame::msgMenu() : MENU_CLOSED", next), npos);

    ASSERT_TRUE(game.closeWindow());
    const ProcessResult r = game.finish(timeoutSeconds);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// The console under real keys: F4 opens it over the battle, typed lines are
// its own (letters do not reach the level), "level 2" is carried out, and
// F4 closes it again. ("god 0" typed there is shown by the lost level.)
TEST_F(Play, TheConsoleTakesTypedCommandsAndGivesTheKeysBack) {
    testsupport::makeGameFolder(dir.path());
    LiveGame game(QUOPS_EXE, dir.path(), {"--seed", "3", "--fixed-step", "16"});
    ASSERT_NE(game.window(), 0ul) << "no game window";
    const std::size_t started = game.waitFor("cGame::msgMenu() : MENU_CLOSED");
    ASSERT_NE(started, npos) << tail(game);

    // The panel slides down at a pixel per millisecond; look until it is in place.
    const PixelTest consoleGreen = [](const std::uint8_t* p) { return p[0] < 40 && p[2] < 40 && p[1] > 110 && p[1] < 180; };
    constexpr Box panel{60, 60, 740, 540};
    constexpr int panelArea = (740 - 60) * (540 - 60);
    auto coverage = [&](const Image& shot) { return shot.empty() ? -1 : countPixels(shot, panel, consoleGreen); };
    const int before = coverage(game.screenshot());
    EXPECT_LT(before, panelArea / 20);
    ASSERT_TRUE(game.xdo("key F4"));
    int open = 0;
    for (int look = 0; look < 20 && open < panelArea / 2; ++look) open = coverage(game.screenshot());
    EXPECT_GT(open, panelArea / 2) << "no green console panel";

    // "kkk" is an unknown command for the console, not three K presses.
    ASSERT_TRUE(game.xdo("type --delay 40 'kkk'"));
    ASSERT_TRUE(game.xdo("key Return"));
    ASSERT_TRUE(game.xdo("type --delay 40 'level 2'"));
    ASSERT_TRUE(game.xdo("key Return"));
    const std::size_t changed = game.waitFor("game::levelChange: 1 -> 2", started);
    ASSERT_NE(changed, npos) << tail(game, started);
    EXPECT_NE(game.waitFor("level::state: NOT_INITIALIZED -> RUNNING", changed), npos);
    EXPECT_EQ(game.log().find("Every enemy hurt.", started), npos) << "typed letters reached the level";

    ASSERT_TRUE(game.xdo("key F4"));
    int closed = panelArea;
    for (int look = 0; look < 20 && closed > panelArea / 20; ++look) closed = coverage(game.screenshot());
    EXPECT_LT(closed, panelArea / 20) << "the console stayed on screen";
    // The keys are the level's again.
    const std::size_t keysBack = game.log().size();
    ASSERT_TRUE(game.xdo("key k"));
    EXPECT_NE(game.waitFor("Every enemy hurt. :D", keysBack), npos) << tail(game, keysBack);

    ASSERT_TRUE(game.closeWindow());
    const ProcessResult r = game.finish(timeoutSeconds);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// One enemy far off in a corner: the squad stands in the middle of the view
// and fights only when the player says so.
TEST_F(Play, TheRightButtonFiresAndBothButtonsSpendRocketsAndGrenades) {
    testsupport::makeGameFolderWithMaps(dir.path(), {writeMap(maps.path(), "quiet", {{2, 2}})});
    LiveGame game(QUOPS_EXE, dir.path(), {"--seed", "9", "--fixed-step", "16"});
    ASSERT_NE(game.window(), 0ul) << "no game window";
    const std::size_t started = game.waitFor("cGame::msgMenu() : MENU_CLOSED");
    ASSERT_NE(started, npos) << tail(game);

    // Wheel in close to the squad, point above it.
    ASSERT_TRUE(game.xdo("mousemove --window %w 400 420 click --repeat 22 --delay 20 4"));
    const Image calm = game.screenshot();
    ASSERT_FALSE(calm.empty());
    // Muzzle flames are drawn unlit in the flame texture's orange and yellow;
    // count such pixels where the calm picture has none. A flame shows on
    // every other frame after a shot, so look a few times.
    const PixelTest flameColour = [](const std::uint8_t* p) { return p[0] >= 215 && p[1] >= 60 && p[1] <= 235 && p[2] <= 140; };
    constexpr Box scene{0, 60, 800, 540};
    auto newFlamePixels = [&](const Image& shot) {
        if (shot.empty()) return -1;
        int n = 0;
        for (int y = scene.y0; y < scene.y1; ++y)
            for (int x = scene.x0; x < scene.x1; ++x)
                if (flameColour(pixel(shot, x, y)) && !flameColour(pixel(calm, x, y))) ++n;
        return n;
    };
    constexpr int flameSeen = 20;
    ASSERT_TRUE(game.xdo("mousedown 3"));
    const std::size_t pressed = game.log().size();
    int flames = 0;
    for (int look = 0; look < 8 && flames < flameSeen; ++look) flames = newFlamePixels(game.screenshot());
    ASSERT_TRUE(game.xdo("mouseup 3"));
    EXPECT_GE(flames, flameSeen) << "no muzzle flames while the right button was held";
    // Letting go stops the fire: once the last shots' flames have died out
    // (give the game half a second) no picture shows the squad's flames
    // again (a stray few pixels may be an enemy's shot; a flame shows on
    // every other frame while firing, so four pictures would almost surely
    // catch a squad still firing).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int most = 0;
    for (int look = 0; look < 4; ++look) most = std::max(most, newFlamePixels(game.screenshot()));
    EXPECT_LT(most, flameSeen / 2) << "the squad went on firing after the button was released";
    // Holding the right button is no order and spends no ammunition.
    EXPECT_EQ(game.log().find("level::order:", pressed), npos);

    // Right and left together: a rocket (rocket mode at start), then T and a grenade.
    const Image full = game.screenshot();
    const std::size_t before = game.log().size();
    ASSERT_TRUE(game.xdo("mousedown 3 mousedown 1 mouseup 1 mouseup 3"));
    const std::size_t rocket = game.waitFor("level::rocket: leader ", before);
    ASSERT_NE(rocket, npos) << tail(game, before);
    EXPECT_NE(game.log().find("; 98 left\n", rocket), npos);
    const Image oneRocket = game.screenshot();
    ASSERT_TRUE(game.xdo("key t mousedown 3 mousedown 1 mouseup 1 mouseup 3 key t"));
    const std::size_t grenade = game.waitFor("level::grenade: leader ", rocket);
    ASSERT_NE(grenade, npos) << tail(game, rocket);
    EXPECT_NE(game.log().find("; 98 left\n", grenade), npos);
    const Image oneOfEach = game.screenshot();
    ASSERT_FALSE(full.empty() || oneRocket.empty() || oneOfEach.empty());
    // The weapon panel shows the counts going down, each in its own cell.
    EXPECT_TRUE(sameBox(full, oneRocket, grenadeCount));
    EXPECT_FALSE(sameBox(full, oneRocket, rocketCount));
    EXPECT_TRUE(sameBox(oneRocket, oneOfEach, rocketCount));
    EXPECT_FALSE(sameBox(oneRocket, oneOfEach, grenadeCount));

    ASSERT_TRUE(game.closeWindow());
    const ProcessResult r = game.finish(timeoutSeconds);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// The middle button leaves the level for the menu, which slides out again by
// itself and starts the next level.
TEST_F(Play, TheMiddleButtonShowsTheMenuAndGoesOnToTheNextLevel) {
    testsupport::makeGameFolder(dir.path());
    LiveGame game(QUOPS_EXE, dir.path(), {"--seed", "4", "--fixed-step", "16"});
    ASSERT_NE(game.window(), 0ul) << "no game window";
    const std::size_t started = game.waitFor("cGame::msgMenu() : MENU_CLOSED");
    ASSERT_NE(started, npos) << tail(game);
    ASSERT_TRUE(game.xdo("mousemove --window %w 400 300"));
    const Image level = game.screenshot();
    ASSERT_FALSE(level.empty());

    // F12 held over the click: the picture is of the first frames after it.
    const std::size_t before = game.log().size();
    ASSERT_TRUE(game.xdo("keydown F12 mousedown 2 keyup F12 mouseup 2"));
    const Image menu = game.savedScreenshot(before);
    const std::size_t saved = game.waitFor("Screenshot saved to '", before);
    const std::size_t next = game.waitFor("game::levelChange: 1 -> 2", before);
    ASSERT_NE(next, npos) << tail(game, before);
    EXPECT_LT(saved, next) << "the picture was taken after the menu had gone";
    EXPECT_NE(game.waitFor("cGame::msgMenu() : MENU_CLOSED", next), npos);
    ASSERT_FALSE(menu.empty());
    // The menu's picture fills the window: the band between the score and
    // the status bar has the picture's colours (its middle rows, scaled).
    Image picture;
    ASSERT_TRUE(picture.load((testsupport::dataDir() / "graphics" / "cornpoppy.bmp").string().c_str()));
    constexpr Box band{0, 80, 800, 520};
    const Box pictureBand{0, picture.height * band.y0 / 600, picture.width, picture.height * band.y1 / 600};
    const Mean expected = mean(picture, pictureBand);
    EXPECT_TRUE(mean(menu, band).near(expected)) << mean(menu, band).text() << " against " << expected.text();
    EXPECT_FALSE(mean(level, band).near(expected)) << "the level looks like the menu";

    ASSERT_TRUE(game.closeWindow());
    const ProcessResult r = game.finish(timeoutSeconds);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// The window manager's close button ends the game like ESC: a clean
// shut-down with exit code 0.
TEST_F(Play, ClosingTheWindowEndsTheGameCleanly) {
    testsupport::makeGameFolder(dir.path());
    LiveGame game(QUOPS_EXE, dir.path(), {"--seed", "2", "--fixed-step", "16"});
    ASSERT_NE(game.window(), 0ul) << "no game window";
    ASSERT_NE(game.waitFor("cGame::msgMenu() : MENU_CLOSED"), npos) << tail(game);
    ASSERT_TRUE(game.closeWindow()) << "the window does not take the window manager's close";
    const ProcessResult r = game.finish(timeoutSeconds);
    ASSERT_FALSE(r.timedOut) << "the game went on after its window was closed";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string text = game.log();
    const std::string bye = "INFO : system : Thanks for playing.\n";
    ASSERT_GE(text.size(), bye.size());
    EXPECT_EQ(text.substr(text.size() - bye.size()), bye);
    EXPECT_NE(text.find("-~cGame()"), npos);
}
