// Flight of bullets, rockets and grenades: ranges and timings, the states of
// an explosion, removal of finished projectiles, the explosion sound, and
// long lists. No GL except the drawing check at the end.

#include "assets/Image.h"
#include "assets/Sound.h"
#include "level/Projectiles.h"
#include "map/Map.h"
#include "platform/SoundDevice.h"
#include "support/GLTest.h"
#include "support/VoiceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

template <class Node>
int countOf(const std::unique_ptr<Node>& head) {
    int n = 0;
    for (const Node* p = head.get(); p; p = p->next.get()) ++n;
    return n;
}

// Steps of `dt` until `done` holds; returns the elapsed time (or -1 after `limit`).
template <class Done>
int stepUntil(cProjectiles& p, int dt, int limit, Done done) {
    for (int t = dt; t <= limit; t += dt) {
        p.step(dt);
        if (done()) return t;
    }
    return -1;
}

using RecordingDevice = testsupport::VoiceRecorder;

} // namespace

TEST(Bullet, FliesEighteenCellsInFourHundredFiftyMilliseconds) {
    cProjectiles p;
    p.fireBullet(10.0f, 10.0f, 90.0f, 40.0f, 1);
    const cBullet& b = *p.bullets;
    EXPECT_EQ(b.owner, 1);
    EXPECT_NEAR(b.sin, 1.0f, 1e-6f);
    p.step(250);
    EXPECT_NEAR(b.x, 10.0f, 1e-5f);
    EXPECT_NEAR(b.y, 20.0f, 1e-5f);
    p.step(200);  // 450 ms: exactly 18 cells, still flying
    ASSERT_NE(p.bullets, nullptr);
    EXPECT_TRUE(p.bullets->alive);
    EXPECT_NEAR(p.bullets->y, 28.0f, 1e-4f);
    p.step(1);  // out of range: finished and gone in the same step
    EXPECT_EQ(p.bullets, nullptr);
}

TEST(Bullet, OneFinishedByTheLevelIsRemovedByTheNextStep) {
    cProjectiles p;
    p.fireBullet(0.0f, 0.0f, 0.0f, 40.0f, 0);
    p.fireBullet(0.0f, 0.0f, 0.0f, 40.0f, 0);
    p.fireBullet(0.0f, 0.0f, 0.0f, 40.0f, 0);
    cBullet* middle = p.bullets->next.get();
    p.step(16);
    middle->alive = false;  // a hit
    EXPECT_EQ(countOf(p.bullets), 3);
    const float x = middle->x;
    p.step(16);
    EXPECT_EQ(countOf(p.bullets), 2);
    EXPECT_NE(p.bullets->next.get(), middle);
    EXPECT_GT(p.bullets->x, x);  // the others flew on
}

TEST(Rocket, ExplodesAtItsTargetOrAfterFortyCells) {
    struct Case {
        float targetX, targetY;
        int flyingAt, explodedAt;   // ms
        float endX, endY;
    };
    const Case cases[] = {
        {13.0f, 14.0f, 250, 251, 13.0f, 14.0f},    // 5 cells away
        {110.0f, 10.0f, 2000, 2001, 50.0f, 10.0f}, // 100 away: 40 cells, 2 s
    };
    for (const Case& c : cases) {
        cProjectiles p;
        p.fireRocket(10.0f, 10.0f, c.targetX, c.targetY);
        p.step(c.flyingAt);
        EXPECT_EQ(p.rockets->state, projectile::flying);
        p.step(c.explodedAt - c.flyingAt);
        EXPECT_EQ(p.rockets->state, projectile::exploding);
        EXPECT_NEAR(p.rockets->x, c.endX, 1e-4f);
        EXPECT_NEAR(p.rockets->y, c.endY, 1e-4f);
    }
}

TEST(Rocket, FiredAtItsOwnPositionExplodesOnTheFirstStep) {
    cProjectiles p;
    p.fireRocket(7.0f, 7.0f, 7.0f, 7.0f);
    EXPECT_EQ(p.rockets->range, 0.0f);
    p.step(1);
    EXPECT_EQ(p.rockets->state, projectile::exploding);
    EXPECT_EQ(p.rockets->x, 7.0f);
}

TEST(Rocket, BlastBurnsOutForAHundredMillisecondsThenIsRemoved) {
    cProjectiles p;
    p.fireRocket(0.0f, 0.0f, 1.0f, 0.0f);
    p.step(60);
    ASSERT_EQ(p.rockets->state, projectile::exploding);
    p.step(16);  // nobody resolved it: it waits
    EXPECT_EQ(p.rockets->state, projectile::exploding);
    EXPECT_EQ(p.rockets->explosionTime, 0);
    p.rockets->state = projectile::burningOut;  // the level applied the damage
    p.step(50);
    p.step(50);
    ASSERT_NE(p.rockets, nullptr);
    EXPECT_EQ(p.rockets->explosionTime, 100);
    p.step(1);
    EXPECT_EQ(p.rockets, nullptr);
}

TEST(Grenade, ThrownThirtyCellsLandsTwentyAwayAfterAboutTwoSeconds) {
    cProjectiles p;
    p.throwGrenade(10.0f, 10.0f, 10.0f, 40.0f);
    const cGrenade& g = *p.grenades;
    EXPECT_EQ(g.range, 20.0f);
    EXPECT_NEAR(g.targetY, 30.0f, 1e-5f);
    EXPECT_NEAR(g.launchSpeed, std::sqrt(20.0f * 9.81f), 1e-4f);
    // sqrt(20 / 9.81) / cos 45 = 2.0193 s
    const int landed = stepUntil(p, 1, 3000, [&] { return g.state != projectile::flying; });
    EXPECT_EQ(landed, 2020);
    EXPECT_NEAR(g.x, 10.0f, 1e-4f);
    EXPECT_NEAR(g.y, 30.0f, 1e-4f);
}

TEST(Grenade, ArcRisesFromHandHeightAndComesDown) {
    cProjectiles p;
    p.throwGrenade(0.0f, 0.0f, 10.0f, 0.0f);
    const cGrenade& g = *p.grenades;
    EXPECT_EQ(g.z, 0.5f);
    float highest = 0.0f;
    stepUntil(p, 10, 3000, [&] {
        highest = std::fmax(highest, g.z);
        return g.state != projectile::flying;
    });
    // Peak of a 45-degree throw of range 10: 10 / 4 above the hand.
    EXPECT_NEAR(highest, 0.5f + 2.5f, 0.05f);
    EXPECT_LT(g.z, 1.0f);
}

TEST(Grenade, DroppedAtTheThrowersFeetExplodesOnItsFirstStep) {
    cProjectiles p;
    p.throwGrenade(5.0f, 6.0f, 5.0f, 6.0f);
    EXPECT_EQ(p.grenades->range, 0.0f);
    p.step(16);
    EXPECT_EQ(p.grenades->state, projectile::exploding);
    EXPECT_EQ(p.grenades->x, 5.0f);
    EXPECT_EQ(p.grenades->y, 6.0f);
}

TEST(Projectiles, ExplosionSoundPlaysOncePerBlastOnRotatingVoices) {
    std::vector<int> played;
    cSound sound(std::make_unique<RecordingDevice>(played));
    sound.setEnabled(true);
    sound.load();
    cProjectiles p;
    p.setSound(&sound);
    p.fireRocket(0.0f, 0.0f, 1.0f, 0.0f);
    p.throwGrenade(0.0f, 0.0f, 0.0f, 0.0f);
    p.fireRocket(0.0f, 0.0f, 30.0f, 0.0f);
    p.fireBullet(0.0f, 0.0f, 0.0f, 40.0f, 0);
    for (int i = 0; i < 10; ++i) p.step(100);
    constexpr int explosion = 7 * 3;  // sound 7, instances 0, 1, 2
    EXPECT_EQ(played, (std::vector<int>{explosion + 0, explosion + 1}));

    // Silent while the sound set is off.
    cSound off(std::make_unique<RecordingDevice>(played));
    p.setSound(&off);
    p.fireRocket(0.0f, 0.0f, 0.0f, 0.0f);
    p.step(1);
    EXPECT_EQ(played.size(), 2u);
}

TEST(Projectiles, NewestFirstAndClearEmptiesEveryList) {
    cProjectiles p;
    p.fireBullet(1.0f, 0.0f, 0.0f, 40.0f, 0);
    p.fireBullet(2.0f, 0.0f, 0.0f, 40.0f, 0);
    p.throwGrenade(0.0f, 0.0f, 5.0f, 5.0f);
    p.fireRocket(0.0f, 0.0f, 5.0f, 5.0f);
    EXPECT_EQ(p.bullets->x, 2.0f);
    EXPECT_EQ(p.bullets->next->x, 1.0f);
    p.clear();
    EXPECT_EQ(p.bullets, nullptr);
    EXPECT_EQ(p.rockets, nullptr);
    EXPECT_EQ(p.grenades, nullptr);

    // Long lists step and go without recursion.
    constexpr int count = 100000;
    for (int i = 0; i < count; ++i) p.fireBullet(0.0f, 0.0f, 0.0f, 40.0f, 0);
    p.step(16);
    EXPECT_EQ(countOf(p.bullets), count);
    for (cBullet* b = p.bullets.get(); b; b = b->next.get()) b->alive = b->x > 100.0f;  // all hit
    p.step(16);
    EXPECT_EQ(p.bullets, nullptr);
    for (int i = 0; i < count; ++i) p.fireBullet(0.0f, 0.0f, 0.0f, 40.0f, 0);
    p.clear();
    EXPECT_EQ(p.bullets, nullptr);
}

using ProjectilesGL = GLTest;

TEST_F(ProjectilesGL, DrawsEveryKindInEveryStateWithoutError) {
    cProjectiles p;
    p.fireBullet(0.0f, 0.0f, 0.0f, 40.0f, 0);
    p.fireRocket(0.0f, 0.0f, 10.0f, 0.0f);
    p.throwGrenade(0.0f, 0.0f, 10.0f, 0.0f);
    p.fireRocket(0.0f, 0.0f, 0.0f, 0.0f);
    p.throwGrenade(0.0f, 0.0f, 0.0f, 0.0f);
    p.step(16);
    p.rockets->state = projectile::burningOut;
    p.grenades->state = projectile::burningOut;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    p.draw();
    p.draw();  // the rocket body is made once and kept
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Projectiles fly over the ground, not over the map's zero: seen from above
// through a slab of depth that holds only the air just over a hill, a
// bullet over the hill shows, and one over the same hill drawn without the
// ground (at its bare flight height, inside the hill) does not.
TEST_F(ProjectilesGL, FlyOverTheGroundNotInsideTheHills) {
    Image heights(8, 8);
    Image objects(8, 8);
    for (int i = 0; i < 64; ++i) {
        heights.pixels[i] = packPixel(60, 60, 60, 255);  // grey: a plateau well above 0
        objects.pixels[i] = packPixel(0, 0, 0, 255);
    }
    cMap map;
    ASSERT_TRUE(map.buildFromBitmaps(heights, objects));
    const float ground = map.getHeight(4.0f, 4.0f);
    ASSERT_GT(ground, 2.0f);

    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Looking down the z axis at (4, 4); visible heights ground + 0.3 .. ground + 0.7.
    glOrtho(3.0, 5.0, 3.0, 5.0, -(ground + 0.7), -(ground + 0.3));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const auto centre = [] { return testsupport::readPixel(testsupport::glWindowWidth / 2, testsupport::glWindowHeight / 2); };

    cProjectiles p;
    p.fireBullet(4.0f, 4.0f, 0.0f, 40.0f, 0);
    const cMap* const grounds[] = {&map, nullptr};
    for (const cMap* over : grounds) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1.0f, 1.0f, 1.0f);
        p.draw(over);
        const auto pixel = centre();
        if (over)
            EXPECT_GT(pixel[0], 128) << "the bullet over the plateau is not where the air is";
        else
            EXPECT_EQ(pixel[0], 0) << "without the ground the bullet flies at its bare height";
    }
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
