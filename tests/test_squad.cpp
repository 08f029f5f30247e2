// The squad's step: the column rule and the moving flag handed back, the
// bazooka passed on by a dying carrier, the enemies' sighting, walking off
// blocked ground, firing, dying, the victory jump, turning toward the mouse,
// and the list operations. Small maps built from tiny bitmaps; no GL.

#include "assets/Image.h"
#include "assets/Sound.h"
#include "assets/Texture.h"
#include "level/OccupancyGrid.h"
#include "level/Projectiles.h"
#include "level/Squad.h"
#include "map/Map.h"
#include "platform/SoundDevice.h"
#include "utils/Globals.h"

#include "support/VoiceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;

// A flat map at height 0 with some forest and water cells, its grid and
// the projectiles.
struct Field {
    explicit Field(int width = 64, int height = 64, const Cells& forest = {}, const Cells& water = {}) {
        Image heights(width, height);
        Image objects(width, height);
        for (int i = 0; i < width * height; ++i) {
            heights.pixels[i] = packPixel(10, 20, 30, 255);  // neither grey nor water: flat 0
            objects.pixels[i] = packPixel(0, 0, 0, 255);
        }
        for (const auto& [x, y] : forest) objects.pixels[x + y * width] = packPixel(0, 255, 0, 255);
        for (const auto& [x, y] : water) heights.pixels[x + y * width] = packPixel(0, 0, 255, 255);
        EXPECT_TRUE(map.buildFromBitmaps(heights, objects));
        grid.resize(width, height);
    }
    void step(cPlayerQuop* squad, int dt, cEnemyQuop* enemies = nullptr) {
        squadStep(squad, dt, map, projectiles, enemies, grid);
    }
    cMap map;
    cOccupancyGrid grid;
    cProjectiles projectiles;
};

// A squad of `count` standing soldiers, the leader with the bazooka.
std::unique_ptr<cPlayerQuop> squadAt(float x, float y, int count) {
    auto leader = std::make_unique<cPlayerQuop>(true);
    leader->placeAt(x, y);
    for (int i = 1; i < count; ++i) {
        cPlayerQuop* q = addSquadSoldier(*leader);
        q->placeAt(x, y);
    }
    return leader;
}

std::unique_ptr<cEnemyQuop> enemyAt(float x, float y) {
    auto e = std::make_unique<cEnemyQuop>();
    e->placeAt(x, y);
    return e;
}

using RecordingDevice = testsupport::VoiceRecorder;

} // namespace

TEST(SquadColumn, FollowerKeepsWithinTheBandBehindTheSoldierAhead) {
    struct Case {
        float nx, ny;        // follower position; the leader stands at (20, 20)
        float targetX, targetY;  // the follower's target after the step
    };
    const Case cases[] = {
        {19.5f, 20.0f, 18.5f, 20.0f},    // too close: 1.5 to the leader's -x side
        {20.0f, 20.0f, 18.5f, 20.0f},    // on the leader's spot
        {17.0f, 16.0f, 19.1f, 18.8f},    // 5 away: 1.5 from the leader toward it
        {20.0f, 23.5f, 20.0f, 21.5f},    // 3.5 away along y
        {18.0f, 20.0f, 18.0f, 20.0f},    // 2 away: keeps its target
        {20.0f, 20.75f, 20.0f, 20.75f},  // exactly 0.75: keeps it
        {23.0f, 20.0f, 23.0f, 20.0f},    // exactly 3: keeps it
    };
    for (const Case& c : cases) {
        Field field;
        auto squad = squadAt(20.0f, 20.0f, 2);
        squad->next->placeAt(c.nx, c.ny);
        field.step(squad.get(), 1);
        EXPECT_NEAR(squad->next->targetX, c.targetX, 1e-5f) << c.nx << ", " << c.ny;
        EXPECT_NEAR(squad->next->targetY, c.targetY, 1e-5f) << c.nx << ", " << c.ny;
        EXPECT_EQ(squad->x, 20.0f);
    }
}

TEST(SquadColumn, FollowersTakeTheMovingFlagOfTheFrontmostLivingSoldier) {
    Field field;
    auto squad = squadAt(20.0f, 20.0f, 3);
    cPlayerQuop& second = *squad->next;
    cPlayerQuop& third = *second.next;
    second.placeAt(18.5f, 20.0f);
    third.placeAt(17.0f, 20.0f);

    squad->setTarget(40.0f, 20.0f);
    field.step(squad.get(), 10);
    EXPECT_TRUE(squad->moving);
    EXPECT_TRUE(second.moving);  // standing within the band, yet walking with the column
    EXPECT_TRUE(third.moving);

    // A dying leader hands nothing on; the second soldier leads the flag.
    squad->placeAt(squad->x, squad->y);
    squad->hurt(100.0f);
    second.placeAt(18.5f, 20.0f);
    third.setTarget(10.0f, 20.0f);
    field.step(squad.get(), 10);
    EXPECT_FALSE(second.moving);
    EXPECT_FALSE(third.moving);
    EXPECT_LT(third.x, 17.0f);  // it did walk this step
}

TEST(SquadBazooka, DyingCarrierPassesItOnAndOnlyTheHeirIsSeen) {
    Field field;
    auto squad = squadAt(10.0f, 10.0f, 2);
    cPlayerQuop& heir = *squad->next;
    heir.placeAt(30.0f, 10.0f);
    heir.rockets = 100;
    squad->rockets = 7;
    squad->grenades = 3;

    auto enemies = enemyAt(12.0f, 10.0f);        // near the old carrier only
    enemies->next = enemyAt(35.0f, 10.0f);       // near the heir only
    enemies->alerted = true;

    squad->hurt(200.0f);
    field.step(squad.get(), 16, enemies.get());
    EXPECT_FALSE(squad->hasBazooka);
    EXPECT_TRUE(heir.hasBazooka);
    EXPECT_EQ(heir.rockets, 7);
    EXPECT_EQ(heir.grenades, 3);
    EXPECT_FALSE(enemies->alerted);
    EXPECT_TRUE(enemies->next->alerted);
    EXPECT_EQ(enemies->next->lastKnownX, heir.x);
    EXPECT_EQ(enemies->next->lastKnownY, heir.y);
}

TEST(SquadSighting, EnemiesWithinTenCellsOfTheCarrierAreAlerted) {
    Field field;
    auto squad = squadAt(20.0f, 20.0f, 1);
    auto enemies = enemyAt(30.0f, 20.0f);           // exactly 10
    enemies->next = enemyAt(30.01f, 20.0f);         // just beyond
    enemies->next->alerted = true;
    enemies->next->next = enemyAt(21.0f, 20.0f);    // dead, left alone
    cEnemyQuop& dead = *enemies->next->next;
    dead.hurt(100.0f);
    dead.alerted = false;

    field.step(squad.get(), 16, enemies.get());
    EXPECT_TRUE(enemies->alerted);
    EXPECT_EQ(enemies->lastKnownX, 20.0f);
    EXPECT_EQ(enemies->lastKnownY, 20.0f);
    EXPECT_FALSE(enemies->next->alerted);
    EXPECT_FALSE(dead.alerted);
    EXPECT_EQ(dead.lastKnownX, 0.0f);

    // Soldiers without the bazooka are not seen.
    auto plain = squadAt(20.0f, 20.0f, 1);
    plain->hasBazooka = false;
    enemies->alerted = false;
    field.step(plain.get(), 16, enemies.get());
    EXPECT_FALSE(enemies->alerted);
}

TEST(SquadWalk, StepOntoForestOrOffTheMapIsUndone) {
    Field field(64, 64, {{11, 10}});
    auto squad = squadAt(10.5f, 10.5f, 1);
    squad->setTarget(14.5f, 10.5f);
    field.step(squad.get(), 100);  // 1.2 cells: into the forest cell
    EXPECT_EQ(squad->x, 10.5f);
    EXPECT_EQ(squad->targetX, 10.5f);
    EXPECT_FALSE(squad->moving);
    EXPECT_EQ(field.grid.at(10, 10), squad->id);

    // Off the right edge.
    auto edge = squadAt(63.5f, 30.5f, 1);
    edge->setTarget(80.0f, 30.5f);
    field.step(edge.get(), 100);
    EXPECT_EQ(edge->x, 63.5f);
    EXPECT_EQ(field.grid.at(63, 30), edge->id);
}

TEST(SquadWalk, SoldiersAtOrPastTheEdgeTouchNothingOutsideTheMap) {
    constexpr int size = 16;
    Field field(size, size);
    const float spots[][2] = {{16.0f, 16.0f}, {16.0f, 5.5f}, {-0.5f, 5.5f}, {-3.0f, -3.0f},
                              {5.5f, 1.0e9f}, {-1.0e9f, 5.5f}, {0.0f, 0.0f}, {15.9f, 15.9f}};
    for (const auto& p : spots) {
        auto squad = squadAt(p[0], p[1], 2);
        squad->setTarget(p[0] + 2.0f, p[1] + 2.0f);
        for (int i = 0; i < 5; ++i) {
            field.grid.clear();
            field.step(squad.get(), 100);
        }
        // The grid holds exactly the cells the positions truncate to.
        std::vector<int> expected(size * size, 0);
        for (const cPlayerQuop* q = squad.get(); q; q = q->next.get()) {
            EXPECT_TRUE(std::isfinite(q->z));
            if (q->x > -1.0f && q->x < size && q->y > -1.0f && q->y < size)
                expected[static_cast<int>(q->x) + static_cast<int>(q->y) * size] = q->id;
        }
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                EXPECT_EQ(field.grid.at(x, y), expected[x + y * size]) << p[0] << ", " << p[1];
    }
}

TEST(SquadWalk, WaterLowersTheSoldier) {
    Field field(32, 32, {}, {{5, 5}});
    auto squad = squadAt(5.5f, 5.5f, 1);
    field.step(squad.get(), 16);
    EXPECT_EQ(squad->groundType, cMap::waterType);
    EXPECT_FLOAT_EQ(squad->z, 1.0f - 0.5f);  // water surface at 1, half a cell deep
    squad->placeAt(8.5f, 8.5f);
    field.step(squad.get(), 16);
    EXPECT_FLOAT_EQ(squad->z, 0.0f);
}

TEST(SquadFire, HeldButtonFiresAtOnceThenEveryInterval) {
    Field field;
    std::vector<int> played;
    cSound sound(std::make_unique<RecordingDevice>(played));
    sound.setEnabled(true);
    sound.load();

    auto squad = squadAt(20.0f, 20.0f, 1);
    squad->setAssets(nullptr, &sound, nullptr);
    squad->facing = 90.0f;
    squad->fireInterval = 150;
    field.step(squad.get(), 10);  // button up: the timer is cleared
    EXPECT_EQ(field.projectiles.bullets, nullptr);
    squad->shooting = true;

    field.step(squad.get(), 10);
    ASSERT_NE(field.projectiles.bullets, nullptr);
    const cBullet& b = *field.projectiles.bullets;
    EXPECT_EQ(b.owner, 0);
    EXPECT_EQ(b.direction, 90.0f);
    EXPECT_EQ(b.speed, 40.0f);
    EXPECT_EQ(b.x, 20.0f);
    EXPECT_EQ(squad->flameFrame, 0);
    EXPECT_EQ(squad->expression, cQuop::angry);
    EXPECT_EQ(played, (std::vector<int>{squad->pistolSound * 3}));

    int shots = 1;
    for (int t = 10; t < 310; t += 10) {
        field.step(squad.get(), 10);
        shots = 0;
        for (const cBullet* p = field.projectiles.bullets.get(); p; p = p->next.get()) ++shots;
    }
    EXPECT_EQ(shots, 3);  // at 10, 160 and 310 ms

    squad->shooting = false;
    field.step(squad.get(), 10);
    EXPECT_EQ(squad->fireTimer, 0);  // the next press fires at once
}

TEST(SquadDeath, DyingSinksForTwoSecondsThenIsDead) {
    Field field;
    auto squad = squadAt(20.0f, 20.0f, 1);
    squad->hurt(100.0f);
    field.step(squad.get(), 1000);
    EXPECT_EQ(squad->deathState, cQuop::dying);
    EXPECT_FLOAT_EQ(squad->z, -(0.0005f * 1000.0f + 1.0f));
    field.step(squad.get(), 1000);
    EXPECT_EQ(squad->deathState, cQuop::dying);  // 2000 is not past 2000
    field.step(squad.get(), 1);
    EXPECT_EQ(squad->deathState, cQuop::dead);
    field.step(squad.get(), 100);
    EXPECT_EQ(squad->z, 0.0f);
    EXPECT_EQ(field.grid.at(20, 20), 0);  // the dead mark no cell
}

TEST(SquadJump, VictoryJumpsFollowAParabolaAndLandWithANewSpeed) {
    Field field;
    auto squad = squadAt(20.0f, 20.0f, 1);
    squad->mode = cPlayerQuop::jumping;
    squad->jumpSpeed = 6.0f;
    squad->clock = 0;
    squad->z = 0.0f;
    field.step(squad.get(), 500);
    EXPECT_NEAR(squad->z, 6.0f * 0.5f - 9.81f * 0.25f * 0.5f, 1e-5f);
    seedRandom(4);
    while (squad->z >= 0.0f) field.step(squad.get(), 50);
    field.step(squad.get(), 50);  // below the ground: lands
    EXPECT_EQ(squad->z, 0.0f);
    EXPECT_EQ(squad->clock, 0);
    EXPECT_GE(squad->jumpSpeed, 5.0f);
    EXPECT_LE(squad->jumpSpeed, 7.0f);
    EXPECT_EQ(squad->x, 20.0f);
}

TEST(SquadFace, StandingSoldiersFaceThePointWalkingOnesTheSoldierAhead) {
    auto squad = squadAt(10.0f, 10.0f, 3);
    cPlayerQuop& second = *squad->next;
    cPlayerQuop& third = *second.next;
    squad->setTarget(10.0f, 20.0f);   // carrier walking: faces its target (90)
    second.placeAt(10.0f, 5.0f);
    second.setTarget(10.0f, 6.0f);    // walking: faces the leader (90)
    third.placeAt(15.0f, 5.0f);       // standing: faces the second soldier (180)

    squadFace(squad.get(), 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(squad->facing, 90.0f);
    EXPECT_FLOAT_EQ(second.facing, 90.0f);
    EXPECT_FLOAT_EQ(third.facing, 180.0f);

    // Firing soldiers face the mouse point.
    setShooting(squad.get());
    squadFace(squad.get(), 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(squad->facing, -90.0f);
    EXPECT_FLOAT_EQ(third.facing, -135.0f);
    clearShooting(squad.get());
    EXPECT_FALSE(third.shooting);
}

TEST(SquadAdd, NewSoldierJoinsBehindTheLast) {
    cTexture textures;
    auto leader = std::make_unique<cPlayerQuop>(true);
    leader->placeAt(5.0f, 6.0f);
    leader->setTarget(9.0f, 9.0f);
    leader->textures = &textures;
    cPlayerQuop* q = addSquadSoldier(*leader);
    EXPECT_EQ(leader->next.get(), q);
    EXPECT_EQ(q->x, 5.0f);
    EXPECT_EQ(q->y, 6.0f);
    EXPECT_EQ(q->targetX, 8.0f);
    EXPECT_EQ(q->targetY, 9.0f);
    EXPECT_TRUE(q->moving);
    EXPECT_EQ(q->facing, 0.0f);
    EXPECT_EQ(q->startX, 5.0f);
    EXPECT_EQ(q->startY, 6.0f);
    EXPECT_FALSE(q->hasBazooka);
    EXPECT_EQ(q->rockets, 100);
    EXPECT_EQ(q->textures, leader->textures);

    cPlayerQuop* r = addSquadSoldier(*leader);
    EXPECT_EQ(q->next.get(), r);
    EXPECT_EQ(r->targetX, 7.0f);  // behind the new last one
}

TEST(SquadLists, HurtByIdRemoveLastAndAmmunition) {
    auto squad = squadAt(1.0f, 1.0f, 3);
    const int thirdId = squad->next->next->id;
    EXPECT_TRUE(hurtById(squad.get(), thirdId, 30.0f));
    EXPECT_EQ(squad->next->next->life, 70.0f);
    EXPECT_FALSE(hurtById(squad.get(), -5, 30.0f));
    EXPECT_FALSE(hurtById<cPlayerQuop>(nullptr, thirdId, 30.0f));

    removeLast(squad);
    EXPECT_EQ(countOf(squad.get()), 2);
    removeLast(squad);
    removeLast(squad);
    EXPECT_EQ(squad, nullptr);
    removeLast(squad);  // empty stays empty

    cPlayerQuop q(false);
    q.rockets = 1;
    q.grenades = 0;
    EXPECT_TRUE(takeRocket(q));
    EXPECT_FALSE(takeRocket(q));
    EXPECT_EQ(q.rockets, 0);
    EXPECT_FALSE(takeGrenade(q));
    EXPECT_EQ(q.grenades, 0);
}

TEST(SquadLists, LongListsStepAndDieWithoutRecursion) {
    Field field(16, 16);
    constexpr int count = 100000;
    auto squad = std::make_unique<cPlayerQuop>(true);
    cPlayerQuop* last = squad.get();
    for (int i = 1; i < count; ++i) {
        last->next = std::make_unique<cPlayerQuop>(false);
        last = last->next.get();
        last->placeAt(5.0f, 5.0f);
    }
    squad->placeAt(5.0f, 5.0f);
    field.step(squad.get(), 16);
    EXPECT_EQ(countOf(squad.get()), count);
    squad.reset();  // would overflow the stack if each soldier freed the next
}
