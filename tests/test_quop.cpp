// The soldier record: the values a new soldier of either side starts with,
// names, walking and its animation, facing, damage, the face animation and
// the choice of the level of detail. No GL except the last group.

#include "assets/MeshCont.h"
#include "assets/Texture.h"
#include "level/EnemyQuop.h"
#include "level/FirstNames.h"
#include "level/GameSetup.h"
#include "level/PlayerQuop.h"
#include "support/GLTest.h"
#include "utils/Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The frame loop of the finest head in the default test meshes; the walk tests expect the
// animation to wrap from 99 back to 20.
constexpr int loopFirst = 20;
constexpr int loopLast = 99;

// A mesh container whose finest head loops over frames 20 .. 99, as the
// models read from text exports do.
struct Meshes {
    // Only head part 0 gets a frame range; passing equal values, as (7, 7) below, gives a head
    // without a loop.
    Meshes(int first = loopFirst, int last = loopLast) {
        container.part(cMeshCont::Head, 0).m_frameMin = first;
        container.part(cMeshCont::Head, 0).m_frameMax = last;
    }
    cMeshCont container;
};

// Each colour component is turned back into a 0 .. 255 byte by rounding, so 0.8 becomes 204 and
// counts as strong; a byte of 100 .. 199 falls into no bucket, which makes the counts below fail.
void expectBodyColourRule(const cQuop& q) {
    // One strong channel (200 .. 255), one weak (0 .. 99), one 0.
    std::vector<int> bytes;
    for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<int>(std::lround(q.bodyColour[i] * 255.0f)));
    int strong = 0, weak = 0, none = 0;
    for (int b : bytes) {
        if (b >= 200 && b <= 255) ++strong;
        else if (b == 0) ++none;
        else if (b < 100) ++weak;
    }
    // b may itself be 0, then two channels are 0.
    EXPECT_EQ(strong, 1);
    // Together with exactly one strong channel this means no channel lies in 100 .. 199.
    EXPECT_EQ(weak + none, 2);
    EXPECT_GE(none, 1);
    EXPECT_EQ(q.bodyColour[3], 1.0f);
}

} // namespace

TEST(QuopCreate, EverySoldierGetsTheSharedStartValues) {
    // A fixed seed makes the random start values repeat from run to run.
    seedRandom(11);
    std::set<int> pistolSounds;
    int lastId = 0;
    for (int i = 0; i < 60; ++i) {
        const cPlayerQuop q(false);
        if (i > 0) {
            // Ids must rise by one from each soldier to the next, even though each soldier is
            // destroyed at the end of its iteration.
            EXPECT_EQ(q.id, lastId + 1);  // ids come from one counter
        }
        lastId = q.id;
        EXPECT_GE(q.id, 1);
        pistolSounds.insert(q.pistolSound);
        // The start x is a multiple of 50 inside ±250, so one of the eleven values -250, -200, ..
        // 250.
        EXPECT_EQ(std::fmod(q.x, 50.0f), 0.0f);
        EXPECT_LE(std::fabs(q.x), 250.0f);
        EXPECT_LE(std::fabs(q.y), 250.0f);
        EXPECT_GE(q.facing, -45.0f);
        EXPECT_LE(q.facing, 44.0f);
        EXPECT_GE(q.nextBlinkStep, 1);
        EXPECT_LE(q.nextBlinkStep, 25);
        EXPECT_GE(q.nextIdleExpression, 2000);
        EXPECT_LE(q.nextIdleExpression, 11999);
        EXPECT_EQ(q.life, 100.0f);
        EXPECT_EQ(q.deathState, cQuop::alive);
        EXPECT_EQ(q.flameFrame, -1);
        EXPECT_EQ(q.frameDistance, 0.06f);
        expectBodyColourRule(q);
    }
    // Over 60 soldiers each of the three pistol sounds must turn up, and no other.
    EXPECT_EQ(pistolSounds, (std::set<int>{4, 5, 6}));
}

TEST(QuopCreate, EachSideSetsItsOwnValues) {
    seedRandom(12);
    // The constructor flag makes the leader: it alone of the two players carries the bazooka.
    const cPlayerQuop leader(true);
    const cPlayerQuop follower(false);
    const cEnemyQuop enemy;

    EXPECT_TRUE(leader.hasBazooka);
    EXPECT_FALSE(follower.hasBazooka);
    EXPECT_TRUE(enemy.hasBazooka);
    // Speeds are stored per index, but the walk tests show that the ground type does not pick the
    // index directly.
    const float playerSpeeds[4] = {12.12f, 5.12f, 2.12f, 6.12f};
    const float enemySpeeds[4] = {2.56f, 2.56f, 1.06f, 1.56f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(leader.speeds[i], playerSpeeds[i]);
        EXPECT_EQ(enemy.speeds[i], enemySpeeds[i]);
    }
    EXPECT_EQ(leader.rockets, 100);
    EXPECT_EQ(leader.grenades, 100);
    EXPECT_EQ(leader.mode, cPlayerQuop::normal);
    EXPECT_EQ(leader.lifeBarColour[1], 0.7f);
    EXPECT_EQ(enemy.lifeBarColour[0], 0.7f);
    // The enemy colour is fixed at 94, 194, 242 rather than following the random player rule.
    EXPECT_FLOAT_EQ(enemy.bodyColour[0], 94.0f / 255.0f);
    EXPECT_FLOAT_EQ(enemy.bodyColour[1], 194.0f / 255.0f);
    EXPECT_FLOAT_EQ(enemy.bodyColour[2], 242.0f / 255.0f);
    // Both sides draw the fire interval and the first fire timer from 100 .. 299 ms.
    for (const cQuop* q : {static_cast<const cQuop*>(&leader), static_cast<const cQuop*>(&enemy)}) {
        EXPECT_GE(q->fireInterval, 100);
        EXPECT_LE(q->fireInterval, 299);
        EXPECT_GE(q->fireTimer, 100);
        EXPECT_LE(q->fireTimer, 299);
    }
    EXPECT_GE(enemy.rockets, 0);
    EXPECT_LE(enemy.rockets, 9);
    EXPECT_GE(enemy.grenades, 0);
    EXPECT_LE(enemy.grenades, 9);
    EXPECT_GE(enemy.idleTimer, 1000);
    EXPECT_LE(enemy.idleTimer, 1999);
    EXPECT_FALSE(enemy.alerted);
}

TEST(QuopNames, FortyNamesThenTheFirstAgain) {
    std::vector<std::string> names;
    // Names come from a cycle of firstnames::count entries; earlier tests already used some, so
    // the list starts anywhere in the cycle and the check relies only on the wrap.
    for (int i = 0; i < firstnames::count + 1; ++i) names.push_back(cPlayerQuop(false).name);
    const std::set<std::string> distinct(names.begin(), names.begin() + firstnames::count);
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(firstnames::count));
    EXPECT_EQ(names[firstnames::count], names[0]);
    for (const std::string& n : names) {
        EXPECT_FALSE(n.empty());
        EXPECT_LE(n.size(), 8u);
    }
}

TEST(QuopDirection, AnglesInDegreesFromTheFirstPointToTheSecond) {
    struct Case {
        float x0, y0, x1, y1, degrees;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0.0f},  // equal points
        {1, 1, 5, 1, 0.0f},  {0, 0, 0, 3, 90.0f}, {0, 0, 0, -3, -90.0f},
        {2, 2, -1, 2, 180.0f}, {0, 0, 1, -1, -45.0f},
    };
    // Results lie in -180 .. 180 degrees, measured from the x axis towards y; (0, 0) to (1, -1)
    // gives -45, and equal points give 0 rather than an undefined angle.
    for (const Case& c : cases) EXPECT_NEAR(directionDegrees(c.x0, c.y0, c.x1, c.y1), c.degrees, 1e-4f);
}

TEST(QuopOrders, PlaceTargetFaceAndHurt) {
    cEnemyQuop q;
    // placeAt sets the target to the same point, so the soldier is not moving.
    q.placeAt(10.0f, 20.0f);
    EXPECT_EQ(q.x, 10.0f);
    EXPECT_EQ(q.targetY, 20.0f);
    EXPECT_FALSE(q.moving);

    q.setTarget(10.0f, 25.0f);
    EXPECT_TRUE(q.moving);
    EXPECT_FLOAT_EQ(q.walkDirection, 90.0f);

    // The same target again changes nothing, even after the flags moved on.
    q.moving = false;
    q.walkDirection = 12.0f;
    q.setTarget(10.0f, 25.0f);
    EXPECT_FALSE(q.moving);
    EXPECT_EQ(q.walkDirection, 12.0f);

    q.faceTowards(5.0f, 20.0f);
    // From (10, 20) towards (5, 20) points along negative x: 180 degrees.
    EXPECT_FLOAT_EQ(q.facing, 180.0f);

    // The clock stays at 777 while the soldier lives and is set to 0 when dying starts; 100 - 60
    // leaves 40, and 40 - 75 is clamped to 0.
    q.clock = 777;
    q.hurt(60.0f);
    EXPECT_EQ(q.life, 40.0f);
    EXPECT_EQ(q.deathState, cQuop::alive);
    EXPECT_EQ(q.clock, 777);
    q.hurt(75.0f);  // never below 0
    EXPECT_EQ(q.life, 0.0f);
    EXPECT_EQ(q.deathState, cQuop::dying);
    EXPECT_EQ(q.clock, 0);
}

TEST(QuopAssets, StartFrameLiesInTheHeadLoop) {
    Meshes meshes;
    seedRandom(3);
    for (int i = 0; i < 50; ++i) {
        cPlayerQuop q(false);
        q.setAssets(nullptr, nullptr, &meshes.container);
        EXPECT_GE(q.animationFrame, loopFirst);
        // The random start frame lies in [20, 99), so it never starts on the last frame.
        EXPECT_LT(q.animationFrame, loopLast);
        EXPECT_EQ(q.meshes, &meshes.container);
    }
}

TEST(QuopAssets, HeadWithoutALoopStaysOnItsFirstFrame) {
    // First and last frame equal would divide by zero.
    Meshes still(7, 7);
    cPlayerQuop q(false);
    q.setAssets(nullptr, nullptr, &still.container);
    EXPECT_EQ(q.animationFrame, 7);

    // Walking on such a head keeps the one frame.
    q.placeAt(0.0f, 0.0f);
    q.setTarget(50.0f, 0.0f);
    // Twenty steps of 100 ms would cross many frame distances, yet the frame must stay at 7.
    for (int i = 0; i < 20; ++i) q.walk(100);
    EXPECT_EQ(q.animationFrame, 7);
}

class QuopWalk : public ::testing::Test {
protected:
    // SetUp fixes the frame at the loop start so the frame arithmetic in each test starts from a
    // known value; placeAt leaves the soldier at rest.
    void SetUp() override {
        q.setAssets(nullptr, nullptr, &meshes.container);
        q.animationFrame = loopFirst;
        q.placeAt(10.0f, 10.0f);
    }
    Meshes meshes;
    cPlayerQuop q{false};
};

TEST_F(QuopWalk, SpeedFollowsTheGroundType) {
    struct Case {
        int ground;
        float cellsPerSecond;
    };
    // Ground 0 and 7 give 12.12 cells/s, 1 gives 6.12, 3 gives 2.12, 4 gives 5.12; after 100 ms on
    // ground 4, x is 10 + 0.512 = 10.512.
    const Case cases[] = {{0, 12.12f}, {1, 6.12f}, {3, 2.12f}, {4, 5.12f}, {7, 12.12f}};
    for (const Case& c : cases) {
        // Each case starts again from rest, since the previous case moved the soldier.
        q.placeAt(10.0f, 10.0f);
        q.setTarget(40.0f, 10.0f);
        q.groundType = c.ground;
        q.walk(100);
        EXPECT_NEAR(q.x, 10.0f + c.cellsPerSecond * 0.1f, 1e-4f) << "ground " << c.ground;
        EXPECT_EQ(q.y, 10.0f);
        EXPECT_TRUE(q.moving);
    }
}

TEST_F(QuopWalk, AnimationAdvancesOneFramePerFrameDistanceAndWraps) {
    q.setTarget(40.0f, 10.0f);
    q.animationFrame = loopLast - 1;
    // 12.12 cells/s for 10 ms is 0.1212 cells; a frame distance of 0.06 fits twice, leaving 0.0012
    // in the accumulator, and the second frame passes 99 and wraps to 20.
    q.walk(10);  // 0.1212 cells: two frame distances
    EXPECT_EQ(q.animationFrame, loopFirst);  // 98 -> 99 -> back to 20
    EXPECT_NEAR(q.frameAccumulator, 0.1212f - 0.12f, 1e-5f);
}

TEST_F(QuopWalk, ArrivingPutsTheSoldierOnItsTarget) {
    q.setTarget(10.5f, 10.0f);
    // 100 ms at 12.12 cells/s would cover 1.212 cells, but only 0.5 remain; x is placed on the
    // target instead of overshooting.
    q.walk(100);  // 1.2 cells of step for 0.5 of way
    EXPECT_EQ(q.x, 10.5f);
    EXPECT_FALSE(q.moving);
    EXPECT_NE(q.animationFrame, loopFirst);  // the last stretch still animates
}

TEST_F(QuopWalk, StandingStillReturnsToTheFirstFrameExceptInWater) {
    // At rest on ordinary ground the frame returns to the loop start and the accumulator is
    // cleared.
    q.animationFrame = 50;
    q.frameAccumulator = 0.05f;
    q.walk(16);
    EXPECT_EQ(q.animationFrame, loopFirst);
    EXPECT_EQ(q.frameAccumulator, 0.0f);

    // In water it keeps paddling, at most one frame a step.
    q.groundType = 1;
    q.animationFrame = 50;
    q.frameAccumulator = 0.0f;
    // Ground 1 gives 6.12 cells/s, so 100 ms adds 0.612 to the accumulator even though the soldier
    // stays put; only one 0.06 is spent, leaving 0.552.
    q.walk(100);  // 0.612 cells: ten frame distances, one frame
    EXPECT_EQ(q.animationFrame, 51);
    EXPECT_NEAR(q.frameAccumulator, 0.612f - 0.06f, 1e-5f);
    EXPECT_EQ(q.x, 10.0f);
    EXPECT_FALSE(q.moving);
}

TEST_F(QuopWalk, OnBlockedGroundTheSoldierJumpsToItsTarget) {
    // On ground 2 or 5 the walk places the soldier straight on its target, with the animation
    // reset.
    for (int blocked : {2, 5}) {
        q.placeAt(10.0f, 10.0f);
        q.setTarget(30.0f, 30.0f);
        q.groundType = blocked;
        q.animationFrame = 60;
        q.walk(16);
        EXPECT_EQ(q.x, 30.0f);
        EXPECT_EQ(q.y, 30.0f);
        EXPECT_EQ(q.animationFrame, loopFirst);
        EXPECT_EQ(q.frameAccumulator, 0.0f);
    }
}

TEST(QuopFace, LaughPlaysItsFullLengthCyclingThroughSevenPictures) {
    cPlayerQuop q(false);
    q.clock = 500;
    // The idle expression comes due during the laugh, yet the laugh must keep running.
    q.nextIdleExpression = 900;  // a pending idle expression must not cut in
    q.setExpression(cQuop::laugh, 150);
    std::set<int> pictures;
    // 149 steps move expressionFrame from 1 to 149; the picture is the frame modulo 7, so all
    // seven turn up, and the 150th step ends the laugh.
    for (int i = 0; i < 149; ++i) {
        q.animateFace(80);
        ASSERT_EQ(q.expression, cQuop::laugh) << "step " << i;
        EXPECT_EQ(q.expressionFrame, i + 1);
        pictures.insert(q.expression * 7 + q.expressionFrame % 7);
    }
    EXPECT_EQ(pictures.size(), 7u);
    q.animateFace(80);
    EXPECT_EQ(q.expression, cQuop::smile);
    EXPECT_EQ(q.expressionFrame, 0);
    EXPECT_GE(q.nextIdleExpression, q.clock + 2000);
    EXPECT_LE(q.nextIdleExpression, q.clock + 11999);
}

TEST(QuopFace, ExpressionArguments) {
    cPlayerQuop q(false);
    // Expression 7 lies outside the known range, so the face falls back to the smile.
    q.setExpression(7, 40);  // no such expression: back to the smile
    EXPECT_EQ(q.expression, cQuop::smile);
    EXPECT_EQ(q.expressionFrame, 0);

    seedRandom(5);
    for (int i = 0; i < 30; ++i) {
        // A length of 0 draws a random length of 10 .. 29 frames each time.
        q.setExpression(cQuop::angry, 0);  // no length: 10 .. 29 frames
        EXPECT_GE(q.expressionLength, 10);
        EXPECT_LE(q.expressionLength, 29);
    }
}

TEST(QuopFace, IdleExpressionComesWhenDueAndIsDrawnOnce) {
    cPlayerQuop q(false);
    q.clock = 0;
    // Puts the next blink far away so that no blink interferes with the idle check.
    q.nextBlinkStep = 1000000;
    q.nextIdleExpression = 100;
    // At clock 99 nothing is due; one more millisecond reaches 100, an expression from 0 .. 4 is
    // chosen, and -1 marks the idle expression as used.
    q.animateFace(99);
    EXPECT_EQ(q.nextIdleExpression, 100);
    q.animateFace(1);
    EXPECT_EQ(q.nextIdleExpression, -1);
    EXPECT_GE(q.expression, 0);
    EXPECT_LE(q.expression, 4);
}

TEST(QuopFace, BlinkClosesOpensAndPauses) {
    cPlayerQuop q(false);
    q.clock = 0;
    q.nextBlinkStep = 20;
    q.nextIdleExpression = -1;
    std::vector<int> frames;
    // One blink frame per 20 ms step: it closes through 1 .. 6, opens back to 0 and then stays
    // open.
    for (int i = 0; i < 13; ++i) {
        q.animateFace(20);
        frames.push_back(q.blinkFrame);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0, 0}));
    // Open again: the next blink is 500 .. 3499 ms after the eyes opened.
    const int openedAt = 12 * 20;
    EXPECT_GE(q.nextBlinkStep, openedAt + 500);
    EXPECT_LE(q.nextBlinkStep, openedAt + 3499);
    EXPECT_EQ(q.blinkClosing, 1);
}

TEST(QuopLod, ChosenByDistanceOrTheStoredValue) {
    struct Case {
        float distance;
        bool automatic;
        int stored;
        int lod;
    };
    // Automatic choice: below 12.5 gives 0, 12.5 .. under 25 gives 1, 25 .. 37.4 gives 2, 149.9
    // and 150 give 3, and beyond 150 gives -1 whatever is stored; otherwise the stored value is
    // used, except that 5 comes back as 1.
    const Case cases[] = {
        {149.9f, true, 0, 3}, {12.4f, true, 3, 0}, {12.5f, true, 0, 1}, {25.0f, true, 0, 2},
        {37.4f, true, 0, 2},  {150.0f, true, 0, 3}, {150.1f, true, 0, -1}, {0.0f, true, 2, 0},
        {20.0f, false, 2, 2}, {20.0f, false, 5, 1}, {150.1f, false, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cQuop::lodFor(c.distance, c.automatic, c.stored), c.lod) << c.distance << " " << c.automatic;
}

// Drawing with the empty meshes and textures of a fresh container: the
// model draws nothing visible, but the state the drawing keeps must follow.
using QuopDrawGL = GLTest;

TEST_F(QuopDrawGL, DrawKeepsDistanceLodAndTheFlameCounter) {
    Meshes meshes;
    cTexture textures;
    cGameSetup settings;
    cPlayerQuop q(true);
    q.setAssets(&textures, nullptr, &meshes.container);
    q.setSettings(&settings);
    q.placeAt(0.0f, 0.0f);
    // An eye 30 above the soldier gives distance 30, which selects LOD 2.
    const float nearEye[3] = {0.0f, 0.0f, 30.0f};
    q.draw(nearEye);
    EXPECT_FLOAT_EQ(q.eyeDistance, 30.0f);
    EXPECT_EQ(q.lod, 2);

    q.flameFrame = 0;
    std::vector<int> flame;
    // Each draw advances the flame by one frame, from 1 to 7, and then -1 ends the flame.
    for (int i = 0; i < 8; ++i) {
        q.draw(nearEye);
        flame.push_back(q.flameFrame);
    }
    EXPECT_EQ(flame, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, -1}));

    // Beyond the draw distance: nothing is drawn and the stored LOD stays.
    const float farEye[3] = {150.1f, 0.0f, 0.0f};
    q.flameFrame = 0;
    q.draw(farEye);
    EXPECT_EQ(q.lod, 2);
    EXPECT_EQ(q.flameFrame, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(QuopDrawGL, LifeMeterShowsTheLifeLeftOverTheSoldiersHead) {
    cGameSetup settings;
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Identity matrices and a viewport the size of the window let the meter position follow from
    // the soldier's coordinates alone.
    for (int i = 0; i < 16; ++i) settings.modelView[i] = settings.projectionMatrix[i] = identity[i];
    const int viewport[4] = {0, 0, testsupport::glWindowWidth, testsupport::glWindowHeight};
    for (int i = 0; i < 4; ++i) settings.viewport[i] = viewport[i];

    cPlayerQuop q(false);
    q.setSettings(&settings);
    q.placeAt(0.0f, 0.0f);
    // Raising the meter 4 above z = -4 puts it at height 0, which maps to the middle of the
    // window.
    q.z = -4.0f;  // the meter floats 4 above: the middle of the window
    q.eyeDistance = 10.0f;
    q.life = 50.0f;

    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, testsupport::glWindowWidth, testsupport::glWindowHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Camera distance 100: half width 10, half height 3, a 16-pixel bar
    // filled to 8 from x = 120.
    q.drawLifeMeter(100.0f);
    const auto filled = testsupport::readPixel(124, 128);
    const auto empty = testsupport::readPixel(134, 128);
    const auto border = testsupport::readPixel(119, 128);
    EXPECT_EQ(filled[0], 0);
    // 178 is 0.7 * 255 rounded down, the green part of the player's bar colour.
    EXPECT_NEAR(filled[1], 178, 1);
    EXPECT_EQ(empty[0], 255);
    EXPECT_EQ(border[2], 255);
    EXPECT_EQ(testsupport::readPixel(140, 128)[0], 0);  // outside the meter

    // Too far from the eye, dead, or life meters off: nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    // 80.5 is farther from the eye than a meter is drawn; each of the three calls must leave the
    // window black.
    q.eyeDistance = 80.5f;
    q.drawLifeMeter(100.0f);
    q.eyeDistance = 10.0f;
    q.deathState = cQuop::dying;
    q.drawLifeMeter(100.0f);
    q.deathState = cQuop::alive;
    settings.setLifeMeters(false);
    q.drawLifeMeter(100.0f);
    EXPECT_EQ(testsupport::readPixel(134, 128)[0], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
