#include "level/Squad.h"

#include "assets/Sound.h"
#include "level/OccupancyGrid.h"
#include "level/Projectiles.h"
#include "map/Map.h"
#include "utils/Globals.h"

#include <cmath>

namespace {

constexpr float gravity = 9.81f;
constexpr float jumpSpeedLow = 5.0f;   // cells per second, a new one at every landing
constexpr float jumpSpeedHigh = 7.0f;
constexpr float sinkRate = 0.0005f;    // cells per ms while dying, below one cell
constexpr float sinkDepth = 1.0f;
constexpr int dyingTime = 2000;        // ms until a dying soldier is dead

void jump(cPlayerQuop& q, const cMap& map) {
    const float h = map.getHeight(q.x, q.y);
    if (map.getType(q.x, q.y) == cMap::waterType) return;
    if (q.z < h) {
        q.z = h;
        q.clock = 0;
        q.jumpSpeed = static_cast<float>(randomRange(jumpSpeedLow, jumpSpeedHigh));
    } else {
        const float t = static_cast<float>(q.clock) / 1000.0f;
        q.z = q.jumpSpeed * t + h - gravity * t * t * 0.5f;
    }
}

void die(cPlayerQuop& q, const cMap& map) {
    if (q.hasBazooka) {
        // The soldier behind picks up the bazooka and the ammunition.
        if (cPlayerQuop* const heir = q.next.get()) {
            heir->hasBazooka = true;
            heir->rockets = q.rockets;
            heir->grenades = q.grenades;
        }
        q.hasBazooka = false;
    }
    map.getTypeAndHeight(q.x, q.y, q.groundType, q.z);
    q.z -= sinkRate * static_cast<float>(q.clock) + sinkDepth;
    if (q.clock > dyingTime) q.deathState = cQuop::dead;
}

void fire(cPlayerQuop& q, int dt, cProjectiles& projectiles) {
    if (!q.shooting) {
        q.fireTimer = 0;  // the first shot comes at once
        return;
    }
    q.fireTimer -= dt;
    if (q.fireTimer < 1) {
        q.flameFrame = 0;
        if (q.sounds) q.sounds->play(q.pistolSound);
        q.setExpression(cQuop::angry, 0);
        projectiles.fireBullet(q.x, q.y, q.facing, cProjectiles::pistolSpeed, 0);
        q.fireTimer = q.fireInterval;
    }
}

// Keeps the follower n within the band behind q.
void keepColumn(const cPlayerQuop& q, cPlayerQuop& n) {
    const float dx = q.x - n.x, dy = q.y - n.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < columnTooClose) {
        n.setTarget(q.x - columnGap, q.y);
    } else if (d > columnTooFar) {
        n.setTarget(q.x - dx * columnGap / d, q.y - dy * columnGap / d);
    }
}

void sight(const cPlayerQuop& carrier, cEnemyQuop* enemies) {
    for (cEnemyQuop* e = enemies; e; e = e->next.get()) {
        if (!e->isAlive()) continue;
        const float dx = e->x - carrier.x, dy = e->y - carrier.y;
        if (std::sqrt(dx * dx + dy * dy) <= sightRange) {
            e->alerted = true;
            e->lastKnownX = carrier.x;
            e->lastKnownY = carrier.y;
        } else {
            e->alerted = false;
        }
    }
}

} // namespace

void squadStep(cPlayerQuop* first, int dt, const cMap& map, cProjectiles& projectiles,
               cEnemyQuop* enemies, cOccupancyGrid& grid) {
    // The column steps front to back: each soldier moves before it sets the
    // target of the one behind, which then moves in turn.
    for (cPlayerQuop* q = first; q; q = q->next.get()) {
        q->animateFace(dt);
        if (q->mode == cPlayerQuop::jumping) {
            jump(*q, map);
            continue;
        }
        if (q->deathState == cQuop::dying) {
            die(*q, map);
            continue;
        }
        if (q->deathState == cQuop::dead) {
            map.getTypeAndHeight(q->x, q->y, q->groundType, q->z);
            continue;
        }
        fire(*q, dt, projectiles);
        q->move(dt, map, grid);
        if (q->next) keepColumn(*q, *q->next);
    }

    // Then, as if unwinding from the back: every living soldier hands its
    // moving flag to all soldiers behind it, so the frontmost living one
    // sets it for the whole rest of the column.
    const cPlayerQuop* front = nullptr;
    for (cPlayerQuop* q = first; q; q = q->next.get()) {
        const bool walking = q->mode != cPlayerQuop::jumping && q->isAlive();
        if (front) q->moving = front->moving;
        else if (walking) front = q;
    }

    // Last of all the enemies look for the bazooka carrier. Each sighting
    // sets or clears the alert of every living enemy and the frontmost
    // carrier looks last, so its sighting is the one that stands.
    for (const cPlayerQuop* q = first; q; q = q->next.get()) {
        if (q->hasBazooka && q->isAlive() && q->mode != cPlayerQuop::jumping) {
            sight(*q, enemies);
            break;
        }
    }
}

void squadFace(cPlayerQuop* first, float pointX, float pointY) {
    float px = pointX, py = pointY;
    for (cPlayerQuop* q = first; q; q = q->next.get()) {
        if (!q->shooting && q->moving && q->hasBazooka) {
            q->faceTowards(q->targetX, q->targetY);
        } else {
            q->faceTowards(px, py);
        }
        if (!q->shooting && q->moving) {
            px = q->x;
            py = q->y;
        }
    }
}

cPlayerQuop* addSquadSoldier(cPlayerQuop& first) {
    cPlayerQuop& last = *lastOf(&first);
    last.next = std::make_unique<cPlayerQuop>(false);
    cPlayerQuop& q = *last.next;
    q.placeAt(last.x, last.y);
    q.facing = 0.0f;
    q.setTarget(last.targetX - 1.0f, last.targetY);
    q.startX = last.x;
    q.startY = last.y;
    q.setAssets(last.textures, last.sounds, last.meshes);
    q.setSettings(last.settings);
    return &q;
}

void setShooting(cPlayerQuop* first) {
    for (; first; first = first->next.get()) first->shooting = true;
}

void clearShooting(cPlayerQuop* first) {
    for (; first; first = first->next.get()) first->shooting = false;
}

bool takeRocket(cQuop& soldier) {
    if (soldier.rockets <= 0) return false;
    --soldier.rockets;
    return true;
}

bool takeGrenade(cQuop& soldier) {
    if (soldier.grenades <= 0) return false;
    --soldier.grenades;
    return true;
}
