// Hit resolution after the projectile step: bullets over the occupancy grid,
// forest stopping bullets and setting off rockets, blasts within three cells,
// damage, score and god mode. Small maps built from tiny bitmaps; no GL.

#include "assets/Image.h"
#include "level/Combat.h"
#include "level/EnemyQuop.h"
#include "level/OccupancyGrid.h"
#include "level/PlayerQuop.h"
#include "level/Projectiles.h"
#include "map/Map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;

// A flat 32 x 32 field, one squad soldier and two enemies, and the grid.
struct Battle {
    explicit Battle(const Cells& forest = {}) {
        constexpr int size = 32;
        Image heights(size, size);
        Image objects(size, size);
        for (int i = 0; i < size * size; ++i) {
            heights.pixels[i] = packPixel(10, 20, 30, 255);
            objects.pixels[i] = packPixel(0, 0, 0, 255);
        }
        for (const auto& [x, y] : forest) objects.pixels[x + y * size] = packPixel(0, 255, 0, 255);
        EXPECT_TRUE(map.buildFromBitmaps(heights, objects));
        grid.resize(size, size);

        squad = std::make_unique<cPlayerQuop>(true);
        squad->placeAt(5.5f, 5.5f);
        enemies = std::make_unique<cEnemyQuop>();
        enemies->placeAt(20.5f, 20.5f);
        enemies->next = std::make_unique<cEnemyQuop>();
        enemies->next->placeAt(25.5f, 20.5f);
        markAll();
    }
    void markAll() {
        grid.clear();
        grid.markPoint(squad->x, squad->y, squad->id);
        for (const cEnemyQuop* e = enemies.get(); e; e = e->next.get()) grid.markPoint(e->x, e->y, e->id);
    }
    void resolve() { resolveHits({projectiles, squad.get(), enemies.get(), grid, map, score, godMode}); }
    cBullet& bulletAt(float x, float y, int owner) {
        projectiles.fireBullet(x, y, 0.0f, 40.0f, owner);
        return *projectiles.bullets;
    }

    cMap map;
    cOccupancyGrid grid;
    cProjectiles projectiles;
    std::unique_ptr<cPlayerQuop> squad;
    std::unique_ptr<cEnemyQuop> enemies;
    std::int32_t score = 0;
    bool godMode = false;
};

} // namespace

TEST(CombatBullets, HitOnlyWhatStandsOnTheirCellThisFrame) {
    struct Case {
        float x, y;
        int owner;
        bool hits;
        float squadLife, enemyLife;
        int score;
    };
    const Case cases[] = {
        {20.9f, 20.1f, 0, true, 100, 80, 20},   // squad bullet on the enemy's cell
        {20.9f, 20.1f, 1, false, 100, 100, 0},  // enemy bullet over its own side flies on
        {5.1f, 5.9f, 1, true, 90, 100, 0},      // enemy bullet on the squad soldier
        {5.1f, 5.9f, 0, false, 100, 100, 0},    // squad bullet over its own side
        {12.5f, 12.5f, 0, false, 100, 100, 0},  // nobody there
        {-0.5f, 40.0f, 0, false, 100, 100, 0},  // off the grid
        {21.0f, 20.5f, 0, false, 100, 100, 0},  // the next cell: a miss
    };
    for (const Case& c : cases) {
        Battle battle;
        cBullet& b = battle.bulletAt(c.x, c.y, c.owner);
        battle.resolve();
        EXPECT_EQ(b.alive, !c.hits) << c.x << ", " << c.y << " owner " << c.owner;
        EXPECT_EQ(battle.squad->life, c.squadLife);
        EXPECT_EQ(battle.enemies->life, c.enemyLife);
        EXPECT_EQ(battle.score, c.score);
    }
}

TEST(CombatBullets, ABulletThatJumpsOverACellMisses) {
    Battle battle;
    // From 19.5 at 40 cells per second: 20.14 after 16 ms (a hit), 20.78
    // after 32, but one step of 40 ms goes from 19.5 straight to 21.1.
    battle.projectiles.fireBullet(19.5f, 20.5f, 0.0f, 40.0f, 0);
    battle.projectiles.step(40);
    battle.resolve();
    EXPECT_TRUE(battle.projectiles.bullets->alive);
    EXPECT_EQ(battle.enemies->life, 100.0f);
}

TEST(CombatBullets, TwoSoldiersOnOneCellOnlyTheLastMarkedIsHit) {
    Battle battle;
    cEnemyQuop& second = *battle.enemies->next;
    second.placeAt(20.2f, 20.8f);  // onto the first enemy's cell, marked after it
    battle.markAll();
    battle.bulletAt(20.5f, 20.5f, 0);
    battle.resolve();
    EXPECT_EQ(battle.enemies->life, 100.0f);
    EXPECT_EQ(second.life, 80.0f);
}

TEST(CombatBullets, ForestStopsBullets) {
    Battle battle({{12, 12}});
    cBullet& b = battle.bulletAt(12.5f, 12.5f, 0);
    battle.grid.mark(12, 12, battle.enemies->id);  // even over a soldier
    battle.resolve();
    EXPECT_FALSE(b.alive);
    EXPECT_EQ(battle.enemies->life, 100.0f);
    EXPECT_EQ(battle.score, 0);
}

TEST(CombatBullets, SpentBulletsHitNothing) {
    Battle battle;
    cBullet& b = battle.bulletAt(20.5f, 20.5f, 0);
    b.alive = false;
    battle.resolve();
    EXPECT_EQ(battle.enemies->life, 100.0f);
    EXPECT_EQ(battle.score, 0);
}

TEST(CombatGodMode, SquadTakesNoDamageFromBulletsOrBlasts) {
    Battle battle;
    battle.godMode = true;
    cBullet& b = battle.bulletAt(5.5f, 5.5f, 1);
    battle.projectiles.fireRocket(5.5f, 5.5f, 5.5f, 5.5f);
    battle.projectiles.throwGrenade(5.5f, 5.5f, 5.5f, 5.5f);
    battle.projectiles.rockets->state = projectile::exploding;
    battle.projectiles.grenades->state = projectile::exploding;
    battle.resolve();
    EXPECT_EQ(battle.squad->life, 100.0f);
    EXPECT_TRUE(b.alive);  // it flies on through
    EXPECT_EQ(battle.projectiles.rockets->state, projectile::burningOut);

    // Without god mode the same blasts hurt: 25 each.
    Battle mortal;
    mortal.projectiles.throwGrenade(5.5f, 5.5f, 5.5f, 5.5f);
    mortal.projectiles.grenades->state = projectile::exploding;
    mortal.resolve();
    EXPECT_EQ(mortal.squad->life, 75.0f);
}

TEST(CombatBlasts, HurtEveryoneWithinThreeCellsAndRocketsScore) {
    struct Case {
        float enemyX;       // the first enemy stands at (enemyX, 20.5); the blast at (20.5, 20.5)
        bool rocket;
        float enemyLife;
        int score;
    };
    const Case cases[] = {
        {23.5f, true, 50.0f, 50},     // exactly 3: inside
        {23.51f, true, 100.0f, 0},    // just beyond
        {20.5f, false, 50.0f, 0},     // grenades score nothing
    };
    for (const Case& c : cases) {
        Battle battle;
        battle.enemies->placeAt(c.enemyX, 20.5f);
        if (c.rocket) {
            battle.projectiles.fireRocket(20.5f, 20.5f, 20.5f, 20.5f);
            battle.projectiles.rockets->state = projectile::exploding;
        } else {
            battle.projectiles.throwGrenade(20.5f, 20.5f, 20.5f, 20.5f);
            battle.projectiles.grenades->state = projectile::exploding;
        }
        battle.resolve();
        EXPECT_EQ(battle.enemies->life, c.enemyLife) << c.enemyX;
        EXPECT_EQ(battle.enemies->next->life, 100.0f);  // 5 cells away
        EXPECT_EQ(battle.score, c.score);
    }
}

TEST(CombatBlasts, DeadEnemiesAreNeitherHurtNorScored) {
    Battle battle;
    battle.enemies->hurt(100.0f);
    battle.enemies->next->placeAt(21.5f, 20.5f);
    battle.projectiles.fireRocket(20.5f, 20.5f, 20.5f, 20.5f);
    battle.projectiles.rockets->state = projectile::exploding;
    battle.resolve();
    EXPECT_EQ(battle.enemies->life, 0.0f);
    EXPECT_EQ(battle.enemies->next->life, 50.0f);
    EXPECT_EQ(battle.score, 50);

    // Two rockets on a living enemy take it to 0, and both score.
    Battle twice;
    for (int i = 0; i < 2; ++i) {
        twice.projectiles.fireRocket(20.5f, 20.5f, 20.5f, 20.5f);
        twice.projectiles.rockets->state = projectile::exploding;
    }
    twice.resolve();
    EXPECT_EQ(twice.enemies->deathState, cQuop::dying);
    EXPECT_EQ(twice.score, 100);
}

TEST(CombatBlasts, RocketFlyingIntoForestExplodesThereOnce) {
    Battle battle({{22, 20}});
    battle.enemies->placeAt(23.5f, 20.5f);
    battle.projectiles.fireRocket(18.5f, 20.5f, 30.5f, 20.5f);
    int explosions = 0;
    for (int t = 0; t < 2000 && battle.projectiles.rockets; t += 16) {
        battle.projectiles.step(16);
        const int scoreBefore = battle.score;
        battle.resolve();
        if (battle.score != scoreBefore) {
            ++explosions;
            EXPECT_EQ(battle.map.getType(battle.projectiles.rockets->x, battle.projectiles.rockets->y), cMap::forestType);
        }
    }
    EXPECT_EQ(explosions, 1);
    EXPECT_EQ(battle.enemies->life, 50.0f);
    EXPECT_EQ(battle.projectiles.rockets, nullptr);  // burnt out and removed

    // Grenades fly over forest and go off only where they land.
    Battle lob({{22, 20}});
    lob.projectiles.throwGrenade(18.5f, 20.5f, 28.5f, 20.5f);
    lob.projectiles.step(550);  // 3.85 cells on: over the forest cell
    lob.resolve();
    EXPECT_EQ(lob.projectiles.grenades->state, projectile::flying);
}

TEST(OccupancyGrid, MarksInsideOnlyOnLayerZeroAndResizesKeepingGoodSides) {
    cOccupancyGrid grid;
    grid.resize(4, 3);
    grid.mark(1, 2, 7);
    grid.mark(1, 2, 9);           // later marks overwrite
    grid.mark(2, 2, 5, 1);        // other layers are not kept
    grid.mark(4, 0, 3);           // outside: ignored
    grid.mark(-1, 0, 3);
    EXPECT_EQ(grid.at(1, 2), 9);
    EXPECT_EQ(grid.at(2, 2), 0);
    EXPECT_EQ(grid.at(4, 0), cOccupancyGrid::outside);
    EXPECT_EQ(grid.at(0, -1), cOccupancyGrid::outside);
    EXPECT_EQ(grid.atPoint(1.9f, 2.99f), 9);
    EXPECT_EQ(grid.atPoint(-0.5f, 0.0f), 0);  // truncates to column 0
    EXPECT_EQ(grid.atPoint(-1.0f, 0.0f), cOccupancyGrid::outside);
    EXPECT_EQ(grid.atPoint(1.0e20f, 0.0f), cOccupancyGrid::outside);
    EXPECT_EQ(grid.atPoint(std::nanf(""), 0.0f), cOccupancyGrid::outside);

    grid.resize(0, 5);  // keeps the width, takes the height, all cells 0
    EXPECT_EQ(grid.width, 4);
    EXPECT_EQ(grid.height, 5);
    EXPECT_EQ(grid.at(1, 2), 0);
    grid.mark(3, 4, 2);
    EXPECT_EQ(grid.at(3, 4), 2);
    grid.clear();
    EXPECT_EQ(grid.at(3, 4), 0);
}
