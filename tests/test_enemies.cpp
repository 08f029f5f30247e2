// The enemies' step: the list they form, the decision window of an alerted
// enemy, the four tactics, idling, and that one seed replays one run. Small
// maps built from tiny bitmaps; no GL.

#include "assets/Image.h"
#include "assets/Texture.h"
#include "level/Enemies.h"
#include "level/OccupancyGrid.h"
#include "level/Projectiles.h"
#include "map/Map.h"
#include "utils/Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Gives each test a flat map with no heights or objects, an occupancy grid of the same size and an
// empty projectile list.
struct Field {
    explicit Field(int size = 64) {
        Image heights(size, size);
        Image objects(size, size);
        for (int i = 0; i < size * size; ++i) {
            heights.pixels[i] = packPixel(10, 20, 30, 255);  // flat 0
            objects.pixels[i] = packPixel(0, 0, 0, 255);
        }
        EXPECT_TRUE(map.buildFromBitmaps(heights, objects));
        grid.resize(size, size);
    }
    // Clears the grid before each enemy step so that it holds only this step's occupants; the
    // dead-enemy check expects cell (20, 20) back at 0, which needs the earlier mark gone.
    void step(cEnemyQuop* enemies, int dt) {
        grid.clear();
        enemyStep(enemies, dt, map, projectiles, grid);
    }
    int bullets() const {
        int n = 0;
        for (const cBullet* b = projectiles.bullets.get(); b; b = b->next.get()) ++n;
        return n;
    }
    cMap map;
    cOccupancyGrid grid;
    cProjectiles projectiles;
};

// An alerted enemy that has seen the squad at (lx, ly) and will not idle.
std::unique_ptr<cEnemyQuop> alertedAt(float x, float y, float lx, float ly) {
    auto e = std::make_unique<cEnemyQuop>();
    e->placeAt(x, y);
    e->alerted = true;
    e->lastKnownX = lx;
    e->lastKnownY = ly;
    // Set far beyond any test's run so that idling never replaces the tactic or target a test
    // sets.
    e->idleTimer = 1000000;
    e->clock = 1000;  // outside the decision window
    return e;
}

} // namespace

// addEnemy keeps the first enemy as the head and links each later one directly after it, so adding
// a, b, c gives a, c, b; a new enemy starts with its start and target at the spot given and shares
// the head's textures.
TEST(EnemyList, LaterEnemiesGoDirectlyBehindTheHead) {
    std::unique_ptr<cEnemyQuop> enemies;
    cEnemyQuop* a = addEnemy(enemies, 1.0f, 2.0f);
    cTexture textures;
    a->textures = &textures;
    cEnemyQuop* b = addEnemy(enemies, 3.0f, 4.0f);
    cEnemyQuop* c = addEnemy(enemies, 5.0f, 6.0f);
    ASSERT_EQ(enemies.get(), a);
    EXPECT_EQ(a->next.get(), c);
    EXPECT_EQ(c->next.get(), b);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(c->x, 5.0f);
    EXPECT_EQ(c->targetY, 6.0f);
    EXPECT_EQ(c->startX, 5.0f);
    EXPECT_EQ(c->startY, 6.0f);
    EXPECT_EQ(c->textures, a->textures);
}

TEST(EnemyList, ThousandsOfEnemiesAreFreedWithoutRecursion) {
    std::unique_ptr<cEnemyQuop> enemies;
    constexpr int count = 100000;
    for (int i = 0; i < count; ++i) addEnemy(enemies, 1.0f, 1.0f);
    int n = 0;
    for (const cEnemyQuop* e = enemies.get(); e; e = e->next.get()) ++n;
    ASSERT_EQ(n, count);
    enemies.reset();  // a chain of nested destructors would overflow the stack here
}

// A decision shows as a change of tactic. The cases decide when the clock after the step, taken
// modulo 5000, is at most 500: 10500 gives 500 and decides, 10501 gives 501 and does not, 15250
// gives 250 and decides.
TEST(EnemyDecision, AlertedEnemyDecidesInTheFirstHalfSecondOfEveryFive) {
    struct Case {
        int clockAfterStep;
        bool decides;
    };
    const Case cases[] = {{0, true},      {500, true},   {501, false},  {4999, false},
                          {5000, true},   {10500, true}, {10501, false}, {15250, true}};
    constexpr int noTactic = 99;  // not one of the four: only a decision changes it
    for (const Case& c : cases) {
        Field field;
        auto e = alertedAt(20.0f, 20.0f, 25.0f, 20.0f);
        // The step adds 10 ms, so the clock starts 10 below the value tested; the case 0 starts at
        // -10.
        e->clock = c.clockAfterStep - 10;
        e->tactic = noTactic;
        field.step(e.get(), 10);
        EXPECT_EQ(e->tactic != noTactic, c.decides) << "clock " << c.clockAfterStep;
    }
}

// Each fresh enemy starts at clock 0, so its single 1 ms step lands inside the decision window;
// the fixed seed keeps the counts the same from run to run.
TEST(EnemyDecision, TacticsAreDrawnWithTheirOddsAndThrowsAreRare) {
    seedRandom(2024);
    int counts[4] = {};
    int rockets = 0, grenades = 0;
    constexpr int decisions = 24000;
    Field shared;
    Field* const field = &shared;
    for (int i = 0; i < decisions; ++i) {
        auto e = alertedAt(20.0f, 20.0f, 30.0f, 20.0f);
        e->clock = 0;
        // Cleared first, so a rocket or grenade in the list can only come from this decision's
        // throw.
        field->projectiles.clear();
        field->step(e.get(), 1);
        ASSERT_GE(e->tactic, 0);
        ASSERT_LE(e->tactic, 3);
        ++counts[e->tactic];
        rockets += field->projectiles.rockets != nullptr;
        grenades += field->projectiles.grenades != nullptr;
    }
    // 1/15 advance; 14/15 * 1/4 stand; the rest split between watch and close in.
    EXPECT_NEAR(counts[1] / double(decisions), 1.0 / 15, 0.01);
    // The odds add up to one: 1/15 + 14/60 + 2 x 0.35 = 0.0667 + 0.2333 + 0.7, where indices 0 and
    // 3 each expect 14/15 x 3/8 = 0.35.
    EXPECT_NEAR(counts[2] / double(decisions), 14.0 / 60, 0.015);
    EXPECT_NEAR(counts[0] / double(decisions), 14.0 / 15 * 3 / 8, 0.015);
    EXPECT_NEAR(counts[3] / double(decisions), 14.0 / 15 * 3 / 8, 0.015);
    // 1 in 80 is about 300 throws of the 24000 decisions, and each kind must appear at least once.
    EXPECT_NEAR((rockets + grenades) / double(decisions), 1.0 / 80, 0.004);
    EXPECT_GT(rockets, 0);
    EXPECT_GT(grenades, 0);
}

TEST(EnemyTactics, EachTacticActsOnTheLastKnownPosition) {
    Field field;
    // Watch: faces the last known position.
    auto watcher = alertedAt(20.0f, 20.0f, 20.0f, 30.0f);
    watcher->tactic = cEnemyQuop::watch;
    field.step(watcher.get(), 10);
    // A target straight up the y axis from (20, 20) gives 90, so facing is in degrees from +x
    // toward +y.
    EXPECT_FLOAT_EQ(watcher->facing, 90.0f);
    EXPECT_EQ(field.bullets(), 0);

    // Advance and fire: walks to the last known position, firing on the way.
    auto advancer = alertedAt(20.0f, 20.0f, 30.0f, 20.0f);
    advancer->tactic = cEnemyQuop::advanceAndFire;
    // A fire timer of 5 runs out within the 10 ms step, so one bullet leaves and the timer
    // restarts at the full interval of 200.
    advancer->fireTimer = 5;
    advancer->fireInterval = 200;
    field.step(advancer.get(), 10);
    EXPECT_EQ(advancer->targetX, 30.0f);
    EXPECT_EQ(advancer->targetY, 20.0f);
    EXPECT_TRUE(advancer->moving);
    EXPECT_NEAR(advancer->facing, 0.0f, 6.4f);  // aimed within a cell of it: atan(1 / 9)
    EXPECT_EQ(field.bullets(), 1);
    EXPECT_EQ(field.projectiles.bullets->owner, 1);
    EXPECT_EQ(advancer->fireTimer, 200);
    EXPECT_EQ(advancer->flameFrame, 0);

    // Stand and fire: four times slower.
    field.projectiles.clear();
    auto stander = alertedAt(20.0f, 20.0f, 30.0f, 20.0f);
    stander->tactic = cEnemyQuop::standAndFire;
    // With the same interval, standing fire restarts the timer at 4 x 200 = 800, and the enemy
    // does not walk.
    stander->fireTimer = 0;
    stander->fireInterval = 200;
    field.step(stander.get(), 10);
    EXPECT_EQ(stander->fireTimer, 800);
    EXPECT_FALSE(stander->moving);
    EXPECT_EQ(field.bullets(), 1);

    // Close in: a target within 5 cells of the last known position.
    seedRandom(8);
    for (int i = 0; i < 50; ++i) {
        auto closer = alertedAt(20.0f, 20.0f, 40.0f, 40.0f);
        closer->tactic = cEnemyQuop::closeIn;
        field.step(closer.get(), 10);
        EXPECT_LE(std::fabs(closer->targetX - 40.0f), 5.0f);
        EXPECT_LE(std::fabs(closer->targetY - 40.0f), 5.0f);
        EXPECT_TRUE(closer->moving);
    }
}

TEST(EnemyStep, UnalertedEnemiesHoldFireAndTheDeadDoNothing) {
    Field field;
    auto e = alertedAt(20.5f, 20.5f, 30.0f, 20.0f);
    e->alerted = false;
    e->fireTimer = 150;
    e->tactic = cEnemyQuop::standAndFire;
    field.step(e.get(), 10);
    // An unalerted enemy's timer drops to 0, not down to 140, and it fires nothing, yet it still
    // marks its cell: x 20.5 lies in cell 20.
    EXPECT_EQ(e->fireTimer, 0);
    EXPECT_EQ(field.bullets(), 0);
    EXPECT_EQ(field.grid.at(20, 20), e->id);

    // Hurt by 100, the enemy is dead: though alerted and given a target, it neither walks nor
    // fires nor marks the grid.
    e->hurt(100.0f);
    e->alerted = true;
    e->setTarget(30.0f, 30.0f);
    const int clockBefore = e->clock;
    field.step(e.get(), 10);
    EXPECT_EQ(e->x, 20.5f);
    EXPECT_EQ(e->clock, clockBefore + 10);  // the face still animates
    EXPECT_EQ(field.grid.at(20, 20), 0);
    EXPECT_EQ(field.bullets(), 0);
}

// With a timer of 20 and 10 ms steps, the second step runs it out: the enemy walks to a point
// within 5 cells or turns, then draws a new timer from 1000 to 1999. About 50 of the 400 should
// walk.
TEST(EnemyIdle, StandingEnemiesWanderOrLookAroundWhenTheirTimerRunsOut) {
    Field field;
    seedRandom(99);
    int walked = 0, looked = 0;
    for (int i = 0; i < 400; ++i) {
        auto e = std::make_unique<cEnemyQuop>();
        e->placeAt(30.0f, 30.0f);
        e->idleTimer = 20;
        e->facing = 1000.0f;  // no real facing: a look shows
        field.step(e.get(), 10);
        EXPECT_EQ(e->idleTimer, 10);  // still counting down
        EXPECT_EQ(e->facing, 1000.0f);
        field.step(e.get(), 10);
        if (e->moving) {
            ++walked;
            EXPECT_LE(std::fabs(e->targetX - 30.0f), 5.0f);
            EXPECT_LE(std::fabs(e->targetY - 30.0f), 5.0f);
        } else {
            ++looked;
            EXPECT_NE(e->facing, 1000.0f);
        }
        EXPECT_GE(e->idleTimer, 1000);
        EXPECT_LE(e->idleTimer, 1999);
    }
    EXPECT_NEAR(walked / 400.0, 1.0 / 8, 0.06);
    EXPECT_EQ(walked + looked, 400);
}

TEST(EnemyStep, OneSeedReplaysTheSameBattle) {
    // The shared random source is seeded before anything is built, so every draw in the run
    // follows from the seed.
    auto run = [](unsigned seed) {
        seedRandom(seed);
        Field field;
        std::unique_ptr<cEnemyQuop> enemies;
        // 30 enemies in three rows of ten, x from 5 to 50 in steps of 5, y at 10, 20 and 30.
        for (int i = 0; i < 30; ++i) {
            const float x = 5.0f + static_cast<float>(i % 10) * 5.0f;
            const float y = 10.0f + static_cast<float>(i / 10) * 10.0f;
            addEnemy(enemies, x, y);
        }
        for (cEnemyQuop* e = enemies.get(); e; e = e->next.get()) {
            e->alerted = e->id % 2 == 0;
            e->lastKnownX = 32.0f;
            e->lastKnownY = 32.0f;
        }
        std::vector<float> trace;
        // 600 steps of 16 ms make 9.6 s of play, more than one 5-second decision period.
        for (int s = 0; s < 600; ++s) {
            field.step(enemies.get(), 16);
            field.projectiles.step(16);
        }
        for (const cEnemyQuop* e = enemies.get(); e; e = e->next.get()) {
            trace.push_back(e->x);
            trace.push_back(e->y);
            trace.push_back(e->facing);
            trace.push_back(static_cast<float>(e->tactic));
        }
        trace.push_back(static_cast<float>(field.bullets()));
        return trace;
    };
    // The same seed must give an equal trace; another seed must change at least one position,
    // facing, tactic or the bullet count.
    const std::vector<float> first = run(77);
    EXPECT_EQ(first, run(77));
    EXPECT_NE(first, run(78));
}
