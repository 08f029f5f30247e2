/*
 * Drives every enemy through one step. During the periodic window a decision roll picks a new
 * tactic and may throw a rocket or grenade; act carries the tactic out by facing, setting targets
 * and firing the pistol; idle handles enemies that have stopped. All randomness comes from
 * std::rand and randomRange, drawn in a fixed sequence per enemy, so the order of the calls inside
 * decide, act and idle fixes the replay. addEnemy builds the list the step walks, and each enemy
 * after the head shares the head's asset and settings links.
 */
#include "level/Enemies.h"

#include "assets/Sound.h"
#include "level/Projectiles.h"
#include "utils/Globals.h"

#include <cstdlib>

namespace {

constexpr int throwChance = 80;        // one decision in 80 throws something
constexpr float throwSpread = 2.0f;    // cells around the last known position
constexpr int advanceChance = 15;      // one in 15 chooses to advance and fire
constexpr float aimSpread = 1.0f;
constexpr float closeInSpread = 5.0f;
constexpr int standFireSlowdown = 4;   // standing fire is four times slower
constexpr float wanderSpread = 5.0f;
constexpr float lookSquare = 100.0f;   // idle looks go to a point of this fixed square
constexpr int idleBase = 1000;         // ms: 1000 .. 1999
constexpr int idleSpread = 1000;

// Draws in a fixed order (never two in one argument list, whose order of
// evaluation is unspecified), so runs with one seed replay exactly.
float uniform(float spread) { return static_cast<float>(randomRange(-spread, spread)); }

// Owner 1 marks the bullet as an enemy's, which resolveHits lets hurt only squad soldiers.
void fire(cEnemyQuop& e, cProjectiles& projectiles) {
    e.flameFrame = 0;
    if (e.sounds) e.sounds->play(e.pistolSound);
    projectiles.fireBullet(e.x, e.y, e.facing, cProjectiles::pistolSpeed, 1);
}

void aimNearLastKnown(cEnemyQuop& e) {
    const float ax = e.lastKnownX + uniform(aimSpread);
    const float ay = e.lastKnownY + uniform(aimSpread);
    e.faceTowards(ax, ay);
}

// Called on every step inside the decision window, so these odds apply per step. The tactic odds
// are advance 1/15, stand 14/15 × 1/4 ≈ 23%, and watch and closeIn about 35% each, because each
// later test draws again only when the earlier ones failed.
void decide(cEnemyQuop& e, cProjectiles& projectiles) {
    if (std::rand() % throwChance == 0) {
        const float tx = e.lastKnownX + uniform(throwSpread);
        const float ty = e.lastKnownY + uniform(throwSpread);
        // Enemies throw without using up ammunition.
        if (std::rand() % 2 == 0) projectiles.fireRocket(e.x, e.y, tx, ty);
        else projectiles.throwGrenade(e.x, e.y, tx, ty);
    }
    if (std::rand() % advanceChance == 0) e.tactic = cEnemyQuop::advanceAndFire;
    else if ((std::rand() & 3) == 0) e.tactic = cEnemyQuop::standAndFire;
    else if (std::rand() % 2 == 1) e.tactic = cEnemyQuop::watch;
    else e.tactic = cEnemyQuop::closeIn;
}

// The moving tactics pick a new target only once the enemy has stopped, so a walk already under
// way is not cut short each step.
void act(cEnemyQuop& e, int dt, cProjectiles& projectiles) {
    switch (e.tactic) {
    case cEnemyQuop::watch:
        e.faceTowards(e.lastKnownX, e.lastKnownY);
        break;
    case cEnemyQuop::advanceAndFire:
        if (!e.moving) {
            aimNearLastKnown(e);
            e.setTarget(e.lastKnownX, e.lastKnownY);
        }
        e.fireTimer -= dt;
        // Integer countdown: with fireInterval 200 and 16 ms steps, the timer reaches -8 on the
        // 13th step and fires.
        if (e.fireTimer < 1) {
            fire(e, projectiles);
            e.fireTimer = e.fireInterval;
        }
        break;
    case cEnemyQuop::standAndFire:
        aimNearLastKnown(e);
        e.fireTimer -= dt;
        if (e.fireTimer < 1) {
            fire(e, projectiles);
            // With the same interval of 200 ms, standing fire reloads to 800 ms.
            e.fireTimer = standFireSlowdown * e.fireInterval;
        }
        break;
    case cEnemyQuop::closeIn:
        if (!e.moving) {
            e.faceTowards(e.lastKnownX, e.lastKnownY);
            const float tx = e.lastKnownX + uniform(closeInSpread);
            const float ty = e.lastKnownY + uniform(closeInSpread);
            e.setTarget(tx, ty);
        }
        break;
    default:
        break;
    }
}

// Runs for every living enemy, alerted or not. While the enemy walks, the timer is reloaded each
// step, so the countdown starts only once it stops. Then one time in eight it wanders within 5
// cells; otherwise it turns to a random point of the fixed square.
void idle(cEnemyQuop& e, int dt) {
    if (!e.moving) {
        e.idleTimer -= dt;
        if (e.idleTimer > 0) return;
        if ((std::rand() & 7) == 0) {
            const float tx = e.x + uniform(wanderSpread);
            const float ty = e.y + uniform(wanderSpread);
            e.setTarget(tx, ty);
        } else {
            const float lx = static_cast<float>(randomRange(0.0f, lookSquare));
            const float ly = static_cast<float>(randomRange(0.0f, lookSquare));
            e.faceTowards(lx, ly);
        }
    }
    e.idleTimer = idleBase + std::rand() % idleSpread;
}

} // namespace

// The returned pointer stays owned by the list. A first enemy gets no asset or settings links
// here, so the caller must set them.
cEnemyQuop* addEnemy(std::unique_ptr<cEnemyQuop>& head, float x, float y) {
    auto e = std::make_unique<cEnemyQuop>();
    cEnemyQuop* const added = e.get();
    e->placeAt(x, y);
    e->startX = x;
    e->startY = y;
    if (!head) {
        head = std::move(e);
        return added;
    }
    e->setAssets(head->textures, head->sounds, head->meshes);
    e->setSettings(head->settings);
    e->next = std::move(head->next);
    head->next = std::move(e);
    return added;
}

void enemyStep(cEnemyQuop* first, int dt, const cMap& map, cProjectiles& projectiles,
               cOccupancyGrid& grid) {
    for (cEnemyQuop* e = first; e; e = e->next.get()) {
        e->animateFace(dt);
        if (!e->isAlive()) continue;
        if (!e->alerted) {
            // Held at 0 while unalerted, so the first firing tactic after the alert fires on its
            // first step.
            e->fireTimer = 0;
        } else {
            if (e->clock % decisionPeriod < decisionWindow) decide(*e, projectiles);
            act(*e, dt, projectiles);
        }
        e->move(dt, map, grid);
        idle(*e, dt);
    }
}
