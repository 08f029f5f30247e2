/*
 * Spawns bullets, rockets and grenades at the head of their lists and moves them through time.
 * Each fire call precomputes the sine and cosine of the heading and a clamped range. step places
 * every projectile from its start point and elapsed flight time rather than by adding increments.
 * It switches rockets and grenades to exploding once they pass their range, lets their blasts burn
 * out, and finally unlinks whatever is finished. Nothing here moves a blast from exploding to
 * burningOut; that is left to code outside this file between steps.
 */
#include "level/Projectiles.h"

#include "assets/Sound.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float gravity = 9.81f;
constexpr float cos45 = 0.70710678f;  // grenades leave the hand at 45 degrees
constexpr float degreesPerRadian = 180.0f / std::numbers::pi_v<float>;

// Direction from (x0, y0) to (x1, y1) in radians, 0 for equal points.
float heading(float x0, float y0, float x1, float y1, float& distance) {
    const float dx = x1 - x0, dy = y1 - y0;
    distance = std::sqrt(dx * dx + dy * dy);
    if (distance == 0.0f) return 0.0f;
    // acos of dx/distance gives 0 to pi, and the sign of dy picks the half-plane, so (0,0) to
    // (0,-1) gives -pi/2.
    const float a = std::acos(dx / distance);
    return y1 < y0 ? -a : a;
}

// Unlinks every finished node. Each removed node hands its successor back
// first, so nothing is destroyed recursively.
template <class Node>
void removeFinished(std::unique_ptr<Node>& head) {
    // link points at the owning pointer itself, so removing a node rewires either head or the
    // predecessor's next in the same way. After a removal link stays put, so the successor is
    // tested too.
    std::unique_ptr<Node>* link = &head;
    while (*link) {
        if ((*link)->finished()) {
            *link = std::move((*link)->next);
        } else {
            link = &(*link)->next;
        }
    }
}

template <class Node>
void destroyList(std::unique_ptr<Node>& head) {
    while (head) head = std::move(head->next);
}

// After the explosion the level applies the damage and moves the blast on
// to burning out; the blast is drawn for a while and then finished.
template <class Node>
void stepBlast(Node& p, int dt) {
    if (p.state == projectile::exploding) {
        // Held at 0 for as long as the blast stays in exploding, so burning out always starts
        // counting from zero.
        p.explosionTime = 0;
    } else if (p.state == projectile::burningOut) {
        p.explosionTime += dt;
        // With 16 ms steps the time runs 16, 32, ... 112 on the seventh step, which passes 100 and
        // ends the blast.
        if (p.explosionTime > cProjectiles::burnOutTime) p.state = projectile::finished;
    }
}

} // namespace

void cProjectiles::fireBullet(float x, float y, float direction, float speed, int owner) {
    auto b = std::make_unique<cBullet>();
    b->startX = b->x = x;
    b->startY = b->y = y;
    b->direction = direction;
    // direction arrives in degrees; only its sine and cosine are used during flight.
    const float a = std::numbers::pi_v<float> * direction / 180.0f;
    b->sin = std::sin(a);
    b->cos = std::cos(a);
    b->speed = speed;
    b->owner = owner;
    b->next = std::move(bullets);
    bullets = std::move(b);
}

void cProjectiles::fireRocket(float x, float y, float targetX, float targetY) {
    auto r = std::make_unique<cRocket>();
    r->startX = r->x = x;
    r->startY = r->y = y;
    r->targetX = targetX;
    r->targetY = targetY;
    float distance = 0.0f;
    const float a = heading(x, y, targetX, targetY, distance);
    r->sin = std::sin(a);
    r->cos = std::cos(a);
    r->direction = a * degreesPerRadian;
    // A target 55 cells away gives range 40. The rocket then explodes 40 cells along the line,
    // short of the target, whose coordinates stay as given.
    r->range = distance < cRocket::maxRange ? distance : cRocket::maxRange;
    // Copied at fire time, so a later setSound does not change the sound of projectiles already in
    // flight.
    r->sound = sound;
    r->next = std::move(rockets);
    rockets = std::move(r);
}

void cProjectiles::throwGrenade(float x, float y, float targetX, float targetY) {
    auto g = std::make_unique<cGrenade>();
    g->startX = g->x = x;
    g->startY = g->y = y;
    g->z = cGrenade::throwHeight;
    float distance = 0.0f;
    const float a = heading(x, y, targetX, targetY, distance);
    g->sin = std::sin(a);
    g->cos = std::cos(a);
    g->range = distance;
    g->targetX = targetX;
    g->targetY = targetY;
    // Unlike a rocket, a grenade has its target moved onto the clamped range, because landing
    // snaps the grenade to targetX/targetY.
    if (g->range > cGrenade::maxRange) {
        g->range = cGrenade::maxRange;
        g->targetX = x + cGrenade::maxRange * g->cos;
        g->targetY = y + cGrenade::maxRange * g->sin;
    }
    g->direction = a * degreesPerRadian;
    // At 45 degrees a throw covers v*v/g, so v = sqrt(range*g): a range of 20 gives about 14.0
    // cells per second.
    g->launchSpeed = std::sqrt(g->range * gravity);
    g->sound = sound;
    g->next = std::move(grenades);
    grenades = std::move(g);
}

void cProjectiles::playExplosion(cSound* soundSet) const {
    // The sound set itself stays silent while disabled or muted.
    if (soundSet) soundSet->play(explosionSound);
}

void cProjectiles::step(int dt) {
    for (cBullet* b = bullets.get(); b; b = b->next.get()) {
        if (!b->alive) continue;
        b->flightTime += dt;
        // Distance comes from elapsed time. At pistolSpeed 40 a bullet passes 18 cells after 450
        // ms and dies on that step without a final move.
        const float s = static_cast<float>(b->flightTime) * b->speed / 1000.0f;
        if (s > cBullet::range) {
            b->alive = false;
        } else {
            b->x = b->startX + s * b->cos;
            b->y = b->startY + s * b->sin;
        }
    }

    for (cRocket* r = rockets.get(); r; r = r->next.get()) {
        if (r->state == projectile::flying) {
            r->flightTime += dt;
            const float s = static_cast<float>(r->flightTime) * cRocket::speed / 1000.0f;
            // The overshoot is clamped, so the blast sits exactly range cells from the start
            // whatever dt was.
            if (s > r->range) {
                r->x = r->startX + r->range * r->cos;
                r->y = r->startY + r->range * r->sin;
                r->state = projectile::exploding;
                playExplosion(r->sound);
            } else {
                r->x = r->startX + s * r->cos;
                r->y = r->startY + s * r->sin;
            }
        } else {
            stepBlast(*r, dt);
        }
    }

    for (cGrenade* g = grenades.get(); g; g = g->next.get()) {
        if (g->state == projectile::flying) {
            g->flightTime += dt;
            const float t = static_cast<float>(g->flightTime) / 1000.0f;
            const float v = g->launchSpeed * t;
            const float h = cos45 * v;
            // For range 20, h reaches 20 after about 2.02 s. At that moment z = 20 + 0.5 -
            // 4.905*2.02*2.02 is back at about 0.5, the throw height.
            g->z = cos45 * v + cGrenade::throwHeight - 0.5f * gravity * t * t;
            // A grenade dropped at the thrower's feet (range 0) never covers
            // any distance; it lands on its first step instead of sinking.
            if (h > g->range || g->range <= 0.0f) {
                // Lands on the possibly clamped target rather than on the last computed point.
                g->x = g->targetX;
                g->y = g->targetY;
                g->state = projectile::exploding;
                playExplosion(g->sound);
            } else {
                g->x = g->startX + h * g->cos;
                g->y = g->startY + h * g->sin;
            }
        } else {
            stepBlast(*g, dt);
        }
    }

    // Runs after all moves, so a bullet that passed its range this step, or a blast that burned
    // out, is removed now. A bullet the level marks dead after this step waits for the next one.
    removeFinished(bullets);
    removeFinished(rockets);
    removeFinished(grenades);
}

void cProjectiles::clear() {
    // Each node gives up its successor before it is destroyed, so a long list causes no deep chain
    // of destructor calls.
    destroyList(bullets);
    destroyList(rockets);
    destroyList(grenades);
}
