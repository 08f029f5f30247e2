#pragma once
// Everything that flies over a level: pistol bullets (straight, 18 cells),
// rockets (straight, at most 40 cells, explode at the end or in forest) and
// hand grenades (a 45-degree arc of at most 20 cells, explode on landing).
// Each kind is a singly linked list, newest first, owned by the container.
// What a bullet hits and what an explosion does is decided after each step
// by `resolveHits` (Combat.h).
//
// Flight (Projectiles.cpp) needs no GL; `draw` (ProjectilesDraw.cpp) needs
// the game's context current. Main thread only.

#include <cstdint>
#include <memory>

class cMap;
class cSound;
struct GLUquadric;

struct cBullet {
    static constexpr float range = 18.0f;

    float startX = 0.0f, startY = 0.0f;
    float x = 0.0f, y = 0.0f;
    float direction = 0.0f;  // degrees
    float sin = 0.0f, cos = 0.0f;
    float speed = 0.0f;      // cells per second
    std::int32_t flightTime = 0;
    bool alive = true;
    std::int32_t owner = 0;  // 0 squad, 1 enemy
    std::unique_ptr<cBullet> next;

    bool finished() const { return !alive; }
};

// Rocket and grenade states.
namespace projectile {
enum State : std::int32_t { flying = 0, exploding = 1, burningOut = 2, finished = 3 };
}

struct cRocket {
    static constexpr float speed = 20.0f;     // cells per second
    static constexpr float maxRange = 40.0f;

    float startX = 0.0f, startY = 0.0f;
    float x = 0.0f, y = 0.0f;
    float targetX = 0.0f, targetY = 0.0f;
    float direction = 0.0f;  // degrees, from start to target
    float sin = 0.0f, cos = 0.0f;
    std::int32_t flightTime = 0;
    std::int32_t explosionTime = 0;
    float range = 0.0f;
    cSound* sound = nullptr;
    std::int32_t state = projectile::flying;
    std::unique_ptr<cRocket> next;

    bool finished() const { return state == projectile::finished; }
};

struct cGrenade {
    static constexpr float maxRange = 20.0f;
    static constexpr float throwHeight = 0.5f;

    float startX = 0.0f, startY = 0.0f;
    float x = 0.0f, y = 0.0f;
    float z = throwHeight;
    float targetX = 0.0f, targetY = 0.0f;
    float direction = 0.0f;  // degrees
    float sin = 0.0f, cos = 0.0f;
    float launchSpeed = 0.0f;
    std::int32_t flightTime = 0;
    std::int32_t explosionTime = 0;
    float range = 0.0f;
    cSound* sound = nullptr;
    std::int32_t state = projectile::flying;
    std::unique_ptr<cGrenade> next;

    bool finished() const { return state == projectile::finished; }
};

class cProjectiles {
public:
    static constexpr float pistolSpeed = 40.0f;  // cells per second, every pistol
    static constexpr int explosionSound = 7;
    static constexpr int burnOutTime = 100;     // ms the blast is drawn

    cProjectiles() = default;
    ~cProjectiles();
    cProjectiles(const cProjectiles&) = delete;
    cProjectiles& operator=(const cProjectiles&) = delete;

    void setSound(cSound* soundSet) { sound = soundSet; }

    // direction in degrees; owner 0 squad, 1 enemy.
    void fireBullet(float x, float y, float direction, float speed, int owner);
    void fireRocket(float x, float y, float targetX, float targetY);
    void throwGrenade(float x, float y, float targetX, float targetY);

    // Advances every projectile by dt ms; afterwards every finished one
    // (a bullet no longer alive, a rocket or grenade in state `finished`)
    // is gone. One the level finished after the last step (a bullet that
    // hit) is therefore removed by the next step.
    void step(int dt);
    // Draws every projectile over `ground` (null: over height 0).
    void draw(const cMap* ground = nullptr);
    void clear();

    std::unique_ptr<cBullet> bullets;
    std::unique_ptr<cRocket> rockets;
    std::unique_ptr<cGrenade> grenades;
    cSound* sound = nullptr;

private:
    void playExplosion(cSound* soundSet) const;

    GLUquadric* quadric = nullptr;  // the rocket body, made on first draw
};
