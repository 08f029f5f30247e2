#pragma once
// What the projectiles did this frame: bullets over soldiers' cells, rocket
// and grenade blasts, with the damage and the score. Run by the level right
// after the projectile step. No GL.

#include <cstdint>

class cEnemyQuop;
class cMap;
class cOccupancyGrid;
class cPlayerQuop;
class cProjectiles;

// Damage and score.
constexpr float enemyBulletDamage = 10.0f;   // to a squad soldier
constexpr float squadBulletDamage = 20.0f;   // to an enemy
constexpr std::int32_t squadBulletScore = 20;
constexpr float blastRadius = 3.0f;          // ground distance, inclusive
constexpr float blastDamageSquad = 25.0f;
constexpr float blastDamageEnemy = 50.0f;
constexpr std::int32_t rocketScore = 50;     // per enemy hurt; grenades score nothing

struct CombatContext {
    cProjectiles& projectiles;
    cPlayerQuop* squad;
    cEnemyQuop* enemies;
    const cOccupancyGrid& grid;
    const cMap& map;
    std::int32_t& score;
    bool godMode;  // the squad takes no damage
};

void resolveHits(const CombatContext& context);
