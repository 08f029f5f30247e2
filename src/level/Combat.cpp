#include "level/Combat.h"

#include "level/OccupancyGrid.h"
#include "level/Projectiles.h"
#include "level/Squad.h"
#include "map/Map.h"

#include <cmath>

namespace {

bool withinBlast(const cQuop& q, float bx, float by) {
    const float dx = q.x - bx, dy = q.y - by;
    return std::sqrt(dx * dx + dy * dy) <= blastRadius;
}

// Damage of one blast at (bx, by); returns the number of enemies hurt.
int explode(const CombatContext& c, float bx, float by) {
    if (!c.godMode) {
        for (cPlayerQuop* q = c.squad; q; q = q->next.get())
            if (withinBlast(*q, bx, by)) q->hurt(blastDamageSquad);
    }
    int hurtEnemies = 0;
    for (cEnemyQuop* e = c.enemies; e; e = e->next.get()) {
        if (e->isAlive() && withinBlast(*e, bx, by)) {
            e->hurt(blastDamageEnemy);
            ++hurtEnemies;
        }
    }
    return hurtEnemies;
}

} // namespace

void resolveHits(const CombatContext& c) {
    for (cBullet* b = c.projectiles.bullets.get(); b; b = b->next.get()) {
        // A spent bullet (out of range this step) hits nothing.
        if (!b->alive) continue;
        if (c.map.getType(b->x, b->y) == cMap::forestType) {
            b->alive = false;
            continue;
        }
        const std::int32_t id = c.grid.atPoint(b->x, b->y);
        if (id == 0 || id == cOccupancyGrid::outside) continue;
        if (b->owner == 1) {
            if (!c.godMode && hurtById(c.squad, id, enemyBulletDamage)) b->alive = false;
        } else if (hurtById(c.enemies, id, squadBulletDamage)) {
            b->alive = false;
            c.score += squadBulletScore;
        }
    }

    for (cRocket* r = c.projectiles.rockets.get(); r; r = r->next.get()) {
        // Only a rocket still in flight can hit the trees; one burning out
        // there must not go off again.
        if (r->state == projectile::flying && c.map.getType(r->x, r->y) == cMap::forestType)
            r->state = projectile::exploding;
        if (r->state == projectile::exploding) {
            c.score += rocketScore * explode(c, r->x, r->y);
            r->state = projectile::burningOut;
        }
    }

    for (cGrenade* g = c.projectiles.grenades.get(); g; g = g->next.get()) {
        if (g->state == projectile::exploding) {
            explode(c, g->x, g->y);
            g->state = projectile::burningOut;
        }
    }
}
