// The level: construction and init from the map pair, the state machine and
// its log lines, victory and defeat, restart, the day cycle, the key table,
// the camera controls of arrows, mouse and wheel, and the mouse orders.
// Building a map needs the GL context (its buffers), so the fixture holds one.

#include "assets/Image.h"
#include "level/Level.h"
#include "level/Squad.h"
#include "openGL/DrawUtils.h"
#include "openGL/RenderSetup.h"
#include "openGL/Shaders.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"
#include "utils/KeyCodes.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Default map side; the camera starts at its middle, 16.
constexpr int mapSize = 32;
// Single-precision pi, for comparing angles the camera computes in float.
constexpr float pi = 3.14159265f;

struct Cell {
    int x, y;
};

// A flat map (height-map pixels that are not grey lie at exactly 0), with
// the squad's start and the enemies where asked.
void writeMaps(const std::string& heightPath, const std::string& objectPath, const std::vector<Cell>& starts,
               const std::vector<Cell>& enemyCells, int width = mapSize, int rows = mapSize) {
    // Height colour (10, 20, 30) is not grey, so the ground is flat at 0; the object map marks
    // starts yellow and enemies red on black, enemies written last so a cell listed twice becomes
    // an enemy.
    Image height(width, rows), object(width, rows);
    for (int i = 0; i < width * rows; ++i) {
        height.pixels[i] = packPixel(10, 20, 30, 255);
        object.pixels[i] = packPixel(0, 0, 0, 255);
    }
    for (const Cell& c : starts) object.pixels[c.y * width + c.x] = packPixel(255, 255, 0, 255);
    for (const Cell& c : enemyCells) object.pixels[c.y * width + c.x] = packPixel(255, 0, 0, 255);
    ASSERT_TRUE(height.save(heightPath.c_str()));
    ASSERT_TRUE(object.save(objectPath.c_str()));
}

// The search resumes one character after each hit, so overlapping matches count; whole log lines
// cannot overlap.
int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class Level : public ShadedGLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // RenderSetup takes the window size before any level initialises from it.
        setup.resize(testsupport::glWindowWidth, testsupport::glWindowHeight);
    }

    // Builds a level on a fresh map pair; developer mode as asked.
    cLevel& make(bool developer, const std::vector<Cell>& starts = {{5, 6}},
                 const std::vector<Cell>& enemyCells = {{20, 3}, {25, 25}, {12, 28}}) {
        // Each call rewrites h.bmp and o.bmp and replaces the held level, destroying the previous
        // one, so a reference from an earlier make must not outlive the next.
        writeMaps(dir.file("h.bmp"), dir.file("o.bmp"), starts, enemyCells);
        level = std::make_unique<cLevel>(1, dir.file("h.bmp"), dir.file("o.bmp"));
        level->devMode(developer);
        // The level reads held keys through this pointer, so tests steer modifier keys by marking
        // keyTable directly.
        level->setKeyState(&keyTable);
        level->setViewportSize(testsupport::glWindowWidth, testsupport::glWindowHeight);
        EXPECT_TRUE(level->init(setup));
        return *level;
    }

    // Kills the whole squad and lets the level notice.
    void killSquad(cLevel& l) {
        // 200 is more than the 100 life a soldier has after restart; the following update lets the
        // level notice.
        for (cPlayerQuop* q = l.squad.get(); q; q = q->next.get()) q->hurt(200.0f);
        l.update(16);
    }

    // One drawn frame, as the controller sets it up, so the mouse can pick.
    void drawFrame(cLevel& l) {
        // Stencil cleared to 15, then a 45-degree perspective with near 1 and far 1000, before the
        // level draws the frame that mouse clicks pick against.
        glClearStencil(15);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        draw::setupPerspective(testsupport::glWindowWidth, testsupport::glWindowHeight, 45.0f, 1.0f, 1000.0f);
        l.render();
    }

    testsupport::TempDir dir;
    RenderSetup setup;
    KeyState keyTable;
    std::unique_ptr<cLevel> level;
};

} // namespace

TEST_F(Level, InitPlacesTheSquadAtItsStartAndTheEnemiesInScanOrder) {
    testsupport::LogCapture capture;
    cLevel& l = make(false, {{5, 6}, {9, 2}}, {{20, 3}, {25, 25}, {12, 28}});
    // With developer mode off the level waits in STARTING and logs the step from NOT_INITIALIZED.
    EXPECT_EQ(l.state(), cLevel::STARTING);
    EXPECT_TRUE(capture.contains("level::state: NOT_INITIALIZED -> STARTING\n"));
    EXPECT_TRUE(l.godMode);
    EXPECT_EQ(l.dayLength, 3600);
    EXPECT_EQ(l.treeDensity, 10);

    // Four soldiers at the last start pixel in scan order: (5, 6) is pixel
    // 197, after (9, 2) at pixel 73.
    ASSERT_EQ(countOf(l.squad.get()), 4);
    EXPECT_EQ(l.squad->x, 5.0f);
    EXPECT_EQ(l.squad->y, 6.0f);
    EXPECT_EQ(l.squad->startX, 5.0f);
    EXPECT_EQ(l.squad->startY, 6.0f);
    EXPECT_TRUE(l.squad->hasBazooka);
    for (const cPlayerQuop* q = l.squad->next.get(); q; q = q->next.get()) EXPECT_FALSE(q->hasBazooka);

    // The first enemy found is the head; each later one goes right behind it.
    ASSERT_EQ(countOf(l.enemies.get()), 3);
    // Enemies in scan order are (20, 3) at pixel 116, (25, 25) at 825 and (12, 28) at 908; each
    // inserted right after the head, the list reads 20, 12, 25.
    const cEnemyQuop* e = l.enemies.get();
    EXPECT_EQ(e->x, 20.0f);
    EXPECT_EQ(e->next->x, 12.0f);
    EXPECT_EQ(e->next->next->x, 25.0f);
    EXPECT_EQ(e->next->next->startY, 25.0f);

    EXPECT_EQ(l.occupancyGrid.width, mapSize);
    EXPECT_EQ(l.occupancyGrid.height, mapSize);
    // The camera centres on the map middle, 32 / 2 = 16, at distance 150.
    EXPECT_EQ(l.camera.centreX, 16.0f);
    EXPECT_EQ(l.camera.centreY, 16.0f);
    EXPECT_EQ(l.camera.distance, 150.0f);
    EXPECT_FALSE(l.settings.dynamicShadows()) << "shadows are off at every level start";
}

TEST_F(Level, WithoutAStartPixelTheSquadStartsAtTheOriginAndWithoutEnemiesTheLevelIsWon) {
    cLevel& l = make(true, {}, {});
    // With no yellow pixel the squad is still built, at (0, 0).
    ASSERT_NE(l.squad, nullptr);
    EXPECT_EQ(l.squad->startX, 0.0f);
    EXPECT_EQ(l.squad->startY, 0.0f);
    EXPECT_EQ(l.state(), cLevel::RUNNING) << "developer mode starts running";
    // The first update finds no enemy and ends the level, still returning 0.
    EXPECT_EQ(l.update(16), 0);
    EXPECT_EQ(l.state(), cLevel::LEVEL_END);
}

TEST_F(Level, TheStartViewLooksAtTheMiddleOfAMapThatIsNotSquare) {
    // 48 wide, 24 high: centre (24, 12) and the start at x = 40, beyond the height, show width and
    // height are not swapped.
    writeMaps(dir.file("wide-h.bmp"), dir.file("wide-o.bmp"), {{40, 3}}, {{2, 20}}, 48, 24);
    // Built without make, so developer mode and the key table stay at their defaults.
    cLevel l(2, dir.file("wide-h.bmp"), dir.file("wide-o.bmp"));
    ASSERT_TRUE(l.init(setup));
    EXPECT_EQ(l.camera.centreX, 24.0f);
    EXPECT_EQ(l.camera.centreY, 12.0f);
    EXPECT_EQ(l.squad->x, 40.0f);
    EXPECT_EQ(l.squad->y, 3.0f);
    EXPECT_EQ(l.enemies->y, 20.0f);
    EXPECT_EQ(l.occupancyGrid.width, 48);
    EXPECT_EQ(l.occupancyGrid.height, 24);
}

TEST_F(Level, AnUnreadableMapLeavesTheLevelUninitialised) {
    cLevel l(3, dir.file("missing-h.bmp"), dir.file("missing-o.bmp"));
    EXPECT_FALSE(l.init(setup));
    EXPECT_EQ(l.state(), cLevel::NOT_INITIALIZED);
    // An uninitialised level's update returns 3, apart from the 0, 1 and 2 seen for running, a
    // confirmed win and a flight from defeat.
    EXPECT_EQ(l.update(16), 3);
    l.keyDown('K');  // ignored, no crash
    l.render();
}

TEST_F(Level, TheFirstKeyOnlyStartsTheLevel) {
    // Keys that would pause, hurt, remove enemies or switch weapons only start the level from
    // STARTING: three enemies stay at full life and weaponMode stays true.
    for (const int key : {int(keys::ENTER), int('P'), int('K'), int('W'), int('T')}) {
        cLevel& l = make(false);
        ASSERT_EQ(l.state(), cLevel::STARTING);
        EXPECT_EQ(l.update(100), 0);
        EXPECT_EQ(l.levelClock, 100) << "the clock runs while starting";
        l.keyDown(key);
        EXPECT_EQ(l.state(), cLevel::RUNNING) << keys::keyName(key);
        EXPECT_EQ(countOf(l.enemies.get()), 3) << keys::keyName(key);
        EXPECT_EQ(l.enemies->life, 100.0f) << keys::keyName(key);
        EXPECT_TRUE(l.weaponMode) << keys::keyName(key);
    }
}

TEST_F(Level, PauseStopsTheSimulationButNotTheCamera) {
    cLevel& l = make(true);
    // A leader target at larger x and a camera glide to smaller x, so both motions can be watched
    // across the pause.
    l.squad->setTarget(20, 6);
    l.camera.glideTo(0, 16);
    l.keyDown('P');
    EXPECT_EQ(l.state(), cLevel::PAUSED);
    const float x = l.squad->x, centre = l.camera.centreX;
    EXPECT_EQ(l.update(500), 0);
    EXPECT_EQ(l.squad->x, x) << "the squad stands still while paused";
    EXPECT_LT(l.camera.centreX, centre) << "the camera glide goes on";
    l.setPaused(false);
    EXPECT_EQ(l.state(), cLevel::RUNNING);
    l.update(500);
    EXPECT_GT(l.squad->x, x);
    l.setPaused(true);
    EXPECT_EQ(l.state(), cLevel::PAUSED);
    // P from RUNNING, too, returns to PAUSED... and back: the key toggles either way.
    l.keyDown('P');
    EXPECT_EQ(l.state(), cLevel::RUNNING);
}

TEST_F(Level, KillingEveryEnemyEndsTheLevelAndEnterConfirmsIt) {
    cLevel& l = make(true);
    // What the leader carries at the win is copied into carriedGrenades and carriedRockets.
    l.squad->grenades = 7;
    l.squad->rockets = 3;
    testsupport::LogCapture capture;
    // Two presses leave each enemy at 30 of 100 life, so each press takes 35.
    for (int i = 0; i < 2; ++i) l.keyDown('K');
    EXPECT_EQ(occurrences(capture.text(), "Every enemy hurt. :D\n"), 2);
    EXPECT_EQ(l.enemies->life, 30.0f);
    l.update(16);
    EXPECT_EQ(l.state(), cLevel::RUNNING) << "30 life left each";
    l.keyDown('K');
    // The third press takes each enemy past zero, and the next update ends the level.
    EXPECT_EQ(l.update(16), 0);
    EXPECT_EQ(l.state(), cLevel::LEVEL_END);
    EXPECT_EQ(occurrences(capture.text(), "all enemies are dead\n"), 1);
    // Every soldier is jumping, with a speed from 5 to 7.
    for (const cPlayerQuop* q = l.squad.get(); q; q = q->next.get()) {
        EXPECT_EQ(q->mode, cPlayerQuop::jumping);
        EXPECT_GE(q->jumpSpeed, 5.0f);
        EXPECT_LE(q->jumpSpeed, 7.0f);
    }
    EXPECT_EQ(l.carriedGrenades, 7);
    EXPECT_EQ(l.carriedRockets, 3);

    // The camera circles the other way while the level is over.
    const float yaw = l.camera.yawDegrees;
    l.update(1000);
    // 1000 ms in LEVEL_END turns the yaw by -35 degrees.
    EXPECT_NEAR(l.camera.yawDegrees, yaw - 35.0f, 1e-3);
    EXPECT_EQ(occurrences(capture.text(), "all enemies are dead\n"), 1) << "said once";

    l.keyDown(keys::ENTER);
    EXPECT_EQ(l.state(), cLevel::LEVEL_END_RET);
    // LEVEL_END_RET makes update return 1.
    EXPECT_EQ(l.update(16), 1);
}

TEST_F(Level, AnEmptySquadIsDefeatRepeatedEveryFrameUntilEnterRestarts) {
    cLevel& l = make(false);
    l.keyDown(' ');
    ASSERT_EQ(l.state(), cLevel::RUNNING);
    // Move the soldiers away from their start cells before they fall.
    for (cPlayerQuop* q = l.squad.get(); q; q = q->next.get()) q->placeAt(14, 14);
    // Every enemy is alerted so the defeat can be seen to clear it.
    for (cEnemyQuop* e = l.enemies.get(); e; e = e->next.get()) e->alerted = true;
    l.carriedGrenades = 5;
    l.carriedRockets = 6;

    testsupport::LogCapture capture;
    killSquad(l);
    EXPECT_EQ(l.state(), cLevel::PLAYER_DEAD);
    EXPECT_EQ(l.squad, nullptr);
    EXPECT_EQ(countOf(l.fallen.get()), 4);
    // Each dead soldier is moved to fallen with one log line.
    EXPECT_EQ(occurrences(capture.text(), "to dead list..\n"), 4);
    for (const cEnemyQuop* e = l.enemies.get(); e; e = e->next.get()) EXPECT_FALSE(e->alerted);
    l.update(16);
    l.update(16);
    // Deliberately repeated: once per update while nobody is left.
    EXPECT_EQ(occurrences(capture.text(), "All are dead!!\n"), 3);
    // Only the two later updates log the step to itself; the killing update logs the step from
    // RUNNING.
    EXPECT_EQ(occurrences(capture.text(), "level::state: PLAYER_DEAD -> PLAYER_DEAD\n"), 2);
    const float yaw = l.camera.yawDegrees;
    l.update(1000);
    // In defeat the camera turns the other way, 23 degrees per second.
    EXPECT_NEAR(l.camera.yawDegrees, yaw + 23.0f, 1e-3);

    l.keyDown(keys::ENTER);
    EXPECT_TRUE(capture.contains("cLevel::restart()\n"));
    EXPECT_EQ(l.state(), cLevel::STARTING);
    // Restart resets the clock, empties fallen and rebuilds four soldiers at their starts; the
    // leader alone gets the bazooka and the carried 5 grenades and 6 rockets.
    EXPECT_EQ(l.levelClock, 0);
    EXPECT_EQ(l.fallen, nullptr);
    ASSERT_EQ(countOf(l.squad.get()), 4);
    for (const cPlayerQuop* q = l.squad.get(); q; q = q->next.get()) {
        EXPECT_EQ(q->x, q->startX);
        EXPECT_EQ(q->y, q->startY);
        EXPECT_EQ(q->life, 100.0f);
        EXPECT_TRUE(q->isAlive());
        EXPECT_EQ(q->hasBazooka, q == l.squad.get()) << "only the leader carries the bazooka";
    }
    EXPECT_EQ(l.squad->grenades, 5);
    EXPECT_EQ(l.squad->rockets, 6);
    // The camera glides to where the leader stands, a plain map point.
    EXPECT_TRUE(l.camera.gliding);
    EXPECT_EQ(l.camera.glideX, l.squad->x);
    EXPECT_EQ(l.camera.glideY, l.squad->y);
    // After restart the camera comes in close, at distance 10.
    EXPECT_EQ(l.camera.distance, 10.0f);
}

TEST_F(Level, TheLastEnemyDyingWhileTheSquadIsDeadWinsInTheSameUpdate) {
    cLevel& l = make(true);
    killSquad(l);
    ASSERT_EQ(l.state(), cLevel::PLAYER_DEAD);
    // Three presses kill all three enemies while the squad is already dead.
    for (int i = 0; i < 3; ++i) l.keyDown('K');
    testsupport::LogCapture capture;
    l.update(16);
    EXPECT_EQ(l.state(), cLevel::LEVEL_END);
    const std::string text = capture.text();
    // In one update the defeat line comes before the win line, and the state goes straight from
    // PLAYER_DEAD to LEVEL_END.
    EXPECT_LT(text.find("All are dead!!"), text.find("all enemies are dead"));
    EXPECT_TRUE(capture.contains("level::state: PLAYER_DEAD -> LEVEL_END\n"));
    // ENTER in LEVEL_END confirms; ENTER restarts only a defeat.
    l.keyDown(keys::ENTER);
    EXPECT_EQ(l.state(), cLevel::LEVEL_END_RET);
    // ENTER confirms the win instead of restarting, so the squad is not rebuilt.
    EXPECT_EQ(l.squad, nullptr);
}

TEST_F(Level, EscapeFleesToTheMenuFromDefeat) {
    cLevel& l = make(true);
    killSquad(l);
    // ESC in PLAYER_DEAD gives PLAYER_DEAD_RET, for which update returns 2.
    l.keyDown(keys::ESC);
    EXPECT_EQ(l.state(), cLevel::PLAYER_DEAD_RET);
    EXPECT_EQ(l.update(16), 2);
    // dispose frees all three lists and returns to NOT_INITIALIZED; init then rebuilds from the
    // same files.
    l.dispose();
    EXPECT_EQ(l.state(), cLevel::NOT_INITIALIZED);
    EXPECT_EQ(l.squad, nullptr);
    EXPECT_EQ(l.fallen, nullptr);
    EXPECT_EQ(l.enemies, nullptr);
    // The same level object starts again.
    ASSERT_TRUE(l.init(setup));
    EXPECT_EQ(countOf(l.squad.get()), 4);
    EXPECT_EQ(countOf(l.enemies.get()), 3);
}

TEST_F(Level, DayCyclePhasesFollowTheSunAngle) {
    cLevel& l = make(true, {{5, 6}}, {{20, 3}});
    l.settings.setUseDayCycle(true);
    // One day is 24 s of level time: a = 2 pi t / 24000. The phase before
    // a = 0.2 (764 ms) is the last frame's.
    const struct {
        int clock;
        int before;
        int phase;
    } cases[] = {
        {700, cLevel::NIGHT, cLevel::NIGHT},   {763, cLevel::NIGHT, cLevel::NIGHT}, {764, cLevel::NIGHT, cLevel::DAY},
        {10090, cLevel::NIGHT, cLevel::DAY},   {10091, cLevel::DAY, cLevel::DUSK},  {12763, cLevel::DAY, cLevel::DUSK},
        {12764, cLevel::DAY, cLevel::NIGHT},   {23999, cLevel::DAY, cLevel::NIGHT}, {24500, cLevel::NIGHT, cLevel::NIGHT},
        {25000, cLevel::NIGHT, cLevel::DAY},
    };
    // The cases put day from a = 0.2 up to pi - 0.5 (10091 ms), dusk up to pi + 0.2 (12764 ms) and
    // night from there to 0.2 of the next day; 24500 and 25000 show the angle wrapping after 24000
    // ms.
    for (const auto& c : cases) {
        // One ms short, then an update of 1, so the phase is worked out for exactly c.clock.
        l.levelClock = c.clock - 1;
        l.dayPhase = c.before;
        l.update(1);
        EXPECT_EQ(l.dayPhase, c.phase) << c.clock;
    }

    // Nights darken to a blue floor and put the sun overhead.
    l.levelClock = 15000;
    // 15000 ms is night; a hundred 1 ms updates let the light reach its floor.
    for (int i = 0; i < 100; ++i) l.update(1);
    EXPECT_EQ(l.dayPhase, cLevel::NIGHT);
    EXPECT_FLOAT_EQ(l.lightColour[0], 0.1f);
    EXPECT_FLOAT_EQ(l.lightColour[1], 0.1f);
    EXPECT_FLOAT_EQ(l.lightColour[2], 0.85f);
    // The sun sits above the map middle, x = 16, at full radius height.
    EXPECT_NEAR(l.sun.position[0], 16.0f, 1e-3);
    EXPECT_NEAR(l.sun.position[2], l.sun.radius, 1e-3);
    // Days brighten back to 0.9 and raise the sun's diffuse level to its top.
    l.levelClock = 2000;
    for (int i = 0; i < 100; ++i) l.update(1);
    EXPECT_EQ(l.dayPhase, cLevel::DAY);
    EXPECT_FLOAT_EQ(l.lightColour[0], 0.9f);
    EXPECT_FLOAT_EQ(l.lightColour[2], 0.9f);
    EXPECT_FLOAT_EQ(l.sun.diffuse[0], l.sun.diffuseMax);
    // Without the cycle it is always full day.
    l.settings.setUseDayCycle(false);
    l.dayPhase = cLevel::NIGHT;
    l.lightColour[0] = 0.3f;
    // One update without the cycle sets DAY and light 0.9 at once.
    l.update(1);
    EXPECT_EQ(l.dayPhase, cLevel::DAY);
    EXPECT_FLOAT_EQ(l.lightColour[0], 0.9f);
}

TEST_F(Level, KeysChangeWhatTheirTableSays) {
    cLevel& l = make(true);
    testsupport::LogCapture capture;

    l.keyDown('T');
    EXPECT_FALSE(l.weaponMode);
    l.keyDown('T');
    EXPECT_TRUE(l.weaponMode);

    // W removes the last enemy, down to the head alone, then none.
    l.keyDown('W');
    ASSERT_EQ(countOf(l.enemies.get()), 2);
    // Removing the last of 20, 12, 25 leaves 20 then 12.
    EXPECT_EQ(l.enemies->next->x, 12.0f);
    l.keyDown('W');
    l.keyDown('W');
    EXPECT_EQ(l.enemies, nullptr);
    // W and K on an empty list.
    l.keyDown('W');
    l.keyDown('K');  // on no enemy: only the line
    EXPECT_TRUE(capture.contains("Every enemy hurt. :D\n"));

    // Five presses of B stop the leader's lod at 3; five of V bring the last soldier's to 0.
    for (int i = 0; i < 5; ++i) l.keyDown('B');
    EXPECT_EQ(l.squad->lod, 3);
    for (int i = 0; i < 5; ++i) l.keyDown('V');
    EXPECT_EQ(lastOf(l.squad.get())->lod, 0);

    capture.clear();
    l.keyDown('+');
    // + raises density from 10 to 11; - at 1 stays at 1 but still logs.
    EXPECT_EQ(l.treeDensity, 11);
    l.treeDensity = 1;
    l.keyDown('-');
    EXPECT_EQ(l.treeDensity, 1);
    EXPECT_TRUE(capture.contains(" Show every 1 tree.\n"));

    l.keyDown('H');
    EXPECT_EQ(l.polygonMode, GL_LINE);
    l.keyDown('H');
    EXPECT_EQ(l.polygonMode, GL_FILL);

    // X leaves developer mode and logs it; the keys below still act afterwards.
    l.keyDown('X');
    EXPECT_FALSE(l.isDevMode());
    EXPECT_TRUE(capture.contains("level::devMode: 0\n"));

    const bool terrain = l.map.drawTerrain, list = l.map.showTriangleList;
    l.keyDown('A');
    l.keyDown('S');
    EXPECT_NE(l.map.drawTerrain, terrain);
    EXPECT_NE(l.map.showTriangleList, list);

    // Each entry pairs a key with a const member of cGameSetup to read the flag and the line its
    // press must log.
    const struct {
        char key;
        bool (cGameSetup::*flag)() const;
        const char* line;
    } toggles[] = {
        {'C', &cGameSetup::terrainDynamicLOD, "terrainDynamicLOD: 1\n"},
        {'D', &cGameSetup::renderQuops, "renderQuops: 0\n"},
        {'F', &cGameSetup::camStickToTerrain, "camStickToTerrain: 1\n"},
        {'G', &cGameSetup::lod, "LOD = 0\n"},
        {'J', &cGameSetup::terrainNormal, "terrainNormal: 1\n"},
        {'L', &cGameSetup::lifeMeters, "Life meters = 0\n"},
        {'M', &cGameSetup::fov, "FOV = 0\n"},
        {'N', &cGameSetup::miniMap, "Mini map = 0\n"},
        {'Q', &cGameSetup::useDayCycle, "useDayCycle: 1\n"},
        {'Z', &cGameSetup::cascadeAreas, "cascadeAreas: 1\n"},
    };
    for (const auto& t : toggles) {
        // (object.*pointer)() calls the member through the pointer.
        const bool before = (l.settings.*t.flag)();
        capture.clear();
        l.keyDown(t.key);
        EXPECT_NE((l.settings.*t.flag)(), before) << t.key;
        EXPECT_TRUE(capture.contains(t.line)) << t.key;
    }
    EXPECT_FALSE(l.settings.dynamicShadows()) << "no key switches the shadows";
    EXPECT_TRUE(l.settings.renderTrees());
}

TEST_F(Level, ArrowsTurnPanZoomAndDimByTheKeysHeld) {
    cLevel& l = make(true);
    l.camera.centreX = l.camera.centreY = 10.0f;
    l.camera.setYaw(90.0f);

    // Without a modifier held in keyTable the arrow keys do nothing.
    l.keyDown(keys::LEFT);  // nothing held: nothing happens
    EXPECT_EQ(l.camera.centreX, 10.0f);
    EXPECT_EQ(l.camera.yawDegrees, 90.0f);

    keyTable.markDown(' ');
    l.keyDown(keys::UP);  // pan forward: (2 sin a, 2 cos a) = (2, 0)
    EXPECT_NEAR(l.camera.centreX, 12.0f, 1e-5);
    EXPECT_NEAR(l.camera.centreY, 10.0f, 1e-5);
    // Panning moves the glide target along with the centre.
    EXPECT_EQ(l.camera.glideX, l.camera.centreX);
    l.keyDown(keys::RIGHT);  // (2 cos a, -2 sin a) = (0, -2)
    EXPECT_NEAR(l.camera.centreY, 8.0f, 1e-5);
    keyTable.markUp(' ');

    // With 1 and 2 both held 1 wins: LEFT turns the yaw by one degree and UP raises pitch from -35
    // to -34.
    keyTable.markDown('1');
    keyTable.markDown('2');  // 1 comes first
    l.keyDown(keys::LEFT);
    EXPECT_EQ(l.camera.yawDegrees, 89.0f);
    EXPECT_NEAR(l.camera.yawRadians, 89.0f * pi / 180.0f, 1e-6);
    l.keyDown(keys::UP);
    EXPECT_EQ(l.camera.pitch, -34.0f);
    keyTable.markUp('1');
    l.keyDown(keys::UP);
    // With only 2 held, UP zooms in by 2, from 150 to 148.
    EXPECT_EQ(l.camera.distance, 148.0f);
    l.keyDown(keys::LEFT);  // 2 does nothing for LEFT and RIGHT
    EXPECT_EQ(l.camera.yawDegrees, 89.0f);
    keyTable.markUp('2');

    keyTable.markDown('6');
    const float ambient = l.sun.ambient[0];
    l.keyDown(keys::RIGHT);
    // 6 with RIGHT raises the sun's ambient red by 0.1.
    EXPECT_NEAR(l.sun.ambient[0], ambient + 0.1f, 1e-6);
    l.keyDown(keys::UP);  // 6 does nothing for UP and DOWN
    EXPECT_EQ(l.camera.distance, 148.0f);
    keyTable.markUp('6');
    keyTable.markDown('7');
    // 7 with LEFT lowers the diffuse level; five presses reach diffuseMin.
    for (int i = 0; i < 5; ++i) l.keyDown(keys::LEFT);
    EXPECT_FLOAT_EQ(l.sun.diffuse[0], l.sun.diffuseMin);
}

TEST_F(Level, MouseDragsUseWholeStepsAndTheWheelStaysWithinTheLimits) {
    cLevel& l = make(true);
    l.camera.centreX = l.camera.centreY = 10.0f;

    keyTable.markDown('1');
    // With 1 held, dy / 2 in integer division goes into pitch and dx into yaw unhalved, hence yaw
    // 4 from dx 4.
    l.mouseMove(0, 50, 50, 0, 1);  // 1 / 2 = 0
    EXPECT_EQ(l.camera.pitch, -35.0f);
    l.mouseMove(0, 50, 50, 4, -3);  // -3 / 2 = -1
    EXPECT_EQ(l.camera.pitch, -36.0f);
    EXPECT_EQ(l.camera.yawDegrees, 4.0f);
    keyTable.markUp('1');

    keyTable.markDown('2');
    // With 2 held, distance grows by dy / 2 = 2.
    l.mouseMove(0, 50, 50, 0, 5);  // 5 / 2 = 2
    EXPECT_EQ(l.camera.distance, 152.0f);
    l.mouseMove(100, 50, 50, 0, 50);  // right button held: nothing changes
    EXPECT_EQ(l.camera.distance, 152.0f);
    keyTable.markUp('2');

    keyTable.markDown('4');
    const float sunX = l.sun.position[0], sunY = l.sun.position[1];
    l.mouseMove(0, 50, 50, 3, -5);  // 1 and -2
    EXPECT_EQ(l.sun.position[0], sunX + 1.0f);
    EXPECT_EQ(l.sun.position[1], sunY - 2.0f);
    keyTable.markUp('4');

    // Ten pixels right with SPACE held: one cell against the screen direction.
    l.camera.setYaw(30.0f);
    keyTable.markDown(' ');
    l.mouseMove(0, 60, 50, 10, 0);
    keyTable.markUp(' ');
    // For yaw 30 the centre moves by (-cos 30, +sin 30), about (-0.866, 0.5), and the glide target
    // follows.
    EXPECT_NEAR(l.camera.centreX, 10.0f - std::cos(30.0f * pi / 180.0f), 1e-5);
    EXPECT_NEAR(l.camera.centreY, 10.0f + std::sin(30.0f * pi / 180.0f), 1e-5);
    EXPECT_EQ(l.camera.glideX, l.camera.centreX);
    EXPECT_EQ(l.mouseX, 60);

    l.mouseWheel(1);
    // Each wheel step zooms by 5.33; repeated steps clamp the distance between 1 and 500.
    EXPECT_FLOAT_EQ(l.camera.distance, 152.0f - 5.33f);
    for (int i = 0; i < 200; ++i) l.mouseWheel(-1);
    EXPECT_EQ(l.camera.distance, 500.0f);
    for (int i = 0; i < 200; ++i) l.mouseWheel(1);
    EXPECT_EQ(l.camera.distance, 1.0f);
}

TEST_F(Level, MouseOrdersMoveFireAndThrowOnlyWhileRunning) {
    cLevel& l = make(false);
    drawFrame(l);
    const int cx = testsupport::glWindowWidth / 2, cy = testsupport::glWindowHeight / 2;

    // Before the level starts, clicks give no order.
    l.mouseButton(1, cx, cy);
    EXPECT_FALSE(l.squad->moving);
    EXPECT_FALSE(l.camera.gliding);
    // Developer mode is off here, so ENTER is needed to start.
    l.keyDown(keys::ENTER);
    ASSERT_EQ(l.state(), cLevel::RUNNING);

    // The left button sends the leader to the ground under the mouse: on this
    // flat map that is the ground point in the middle of the window, the
    // camera's centre.
    testsupport::LogCapture capture;
    l.mouseButton(1, cx, cy);
    // The ground under the window centre is the camera centre, (16, 16), within half a cell.
    EXPECT_NEAR(l.squad->targetX, 16.0f, 0.5f);
    EXPECT_NEAR(l.squad->targetY, 16.0f, 0.5f);
    EXPECT_TRUE(l.squad->moving);
    EXPECT_EQ(l.squad->expression, cQuop::talk);
    EXPECT_TRUE(l.camera.gliding);
    EXPECT_EQ(l.camera.glideX, l.squad->targetX);
    EXPECT_TRUE(capture.contains("level::order: leader "));

    // Right fires while held; any other new button state stops the fire.
    l.mouseButton(100, cx, cy);
    for (const cPlayerQuop* q = l.squad.get(); q; q = q->next.get()) EXPECT_TRUE(q->shooting);
    l.mouseMove(100, cx + 5, cy, 5, 0);
    EXPECT_TRUE(l.squad->shooting) << "moving with the right button keeps firing";
    l.mouseButton(0, cx, cy);
    for (const cPlayerQuop* q = l.squad.get(); q; q = q->next.get()) EXPECT_FALSE(q->shooting);

    // Right and left: a rocket, or a grenade, while the leader has one.
    l.squad->rockets = 1;
    l.mouseButton(101, cx, cy);
    EXPECT_EQ(l.squad->rockets, 0);
    ASSERT_NE(l.projectiles.rockets, nullptr);
    EXPECT_NEAR(l.projectiles.rockets->targetX, 16.0f, 0.5f);
    // With no rocket left, a second click launches none.
    l.mouseButton(101, cx, cy);
    EXPECT_EQ(l.squad->rockets, 0);
    EXPECT_EQ(l.projectiles.rockets->next, nullptr) << "no rocket without ammunition";

    // T switches from rockets to grenades.
    l.keyDown('T');
    l.squad->grenades = 0;
    l.mouseButton(101, cx, cy);
    EXPECT_EQ(l.projectiles.grenades, nullptr);
    EXPECT_FALSE(l.weaponMode) << "an empty grenade bag does not switch to rockets";
    l.squad->grenades = 2;
    l.mouseButton(101, cx, cy);
    EXPECT_EQ(l.squad->grenades, 1);
    EXPECT_NE(l.projectiles.grenades, nullptr);

    // Paused: no orders.
    l.keyDown('P');
    l.squad->grenades = 2;
    // While paused the click keeps both grenades.
    l.mouseButton(101, cx, cy);
    EXPECT_EQ(l.squad->grenades, 2);
}

TEST_F(Level, AClickOnAWeaponIconSelectsTheWeaponAndGivesNoOrder) {
    cLevel& l = make(true);
    drawFrame(l);
    const struct {
        int x, y;
        bool rockets;
        bool order;
    } cases[] = {{30, 45, false, false}, {70, 45, true, false}, {30, 45, false, false}, {70, 70, false, true}};
    for (const auto& c : cases) {
        l.squad->placeAt(l.squad->x, l.squad->y);
        l.mouseButton(1, c.x, c.y);
        EXPECT_EQ(l.weaponMode, c.rockets) << c.x << ", " << c.y;
        EXPECT_EQ(l.squad->moving, c.order) << c.x << ", " << c.y;
    }
}

// 0 is the first icon, 1 the second, 2 neither; the boundaries pin the first to x 6-48, y 30-60,
// and the second covers x 52-94 with 50 outside.
TEST(WeaponIcons, HitTestFollowsThePanelsFrames) {
    const struct {
        int x, y, hit;
    } cases[] = {
        {30, 45, 0}, {70, 45, 1}, {70, 70, 2}, {6, 30, 0},  {5, 30, 2},  {48, 60, 0}, {49, 45, 2},
        {30, 29, 2}, {30, 61, 2}, {52, 60, 1}, {94, 30, 1}, {95, 30, 2}, {60, 61, 2}, {50, 45, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(cWeaponIcons::hitTestWeaponIcons(c.x, c.y), c.hit) << c.x << ", " << c.y;
}

// Values from 0 to below 32 give their truncated cell, and -0.5 truncates to 0; -1.0, 32 and
// above, huge negatives, NaN and infinity give -1.
TEST(LevelCells, PositionsBecomeCellsOnlyOnTheMap) {
    const struct {
        float v;
        int cell;
    } cases[] = {{0.0f, 0},    {-0.5f, 0},   {-1.0f, -1},  {31.99f, 31}, {32.0f, -1},
                 {1e30f, -1},  {-1e30f, -1}, {std::numeric_limits<float>::quiet_NaN(), -1},
                 {std::numeric_limits<float>::infinity(), -1}};
    for (const auto& c : cases) EXPECT_EQ(cLevel::cellOf(c.v, 32), c.cell) << c.v;
}
