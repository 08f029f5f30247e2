#pragma once
// The enemies' side: adding an enemy to the list and one step of every
// enemy (face animation, the decisions of an alerted enemy, its tactic,
// walking and idling). No GL.

#include "level/EnemyQuop.h"

#include <memory>

class cMap;
class cOccupancyGrid;
class cProjectiles;

// An alerted enemy decides anew during this window at the start of every
// decision period of its own clock.
constexpr int decisionPeriod = 5000;  // ms
constexpr int decisionWindow = 501;   // ms: clock % period below this decides

// A new enemy placed at (x, y): the head of an empty list, else inserted
// directly after the head, taking the head's asset and settings links.
cEnemyQuop* addEnemy(std::unique_ptr<cEnemyQuop>& head, float x, float y);

// One step for every enemy of the list.
void enemyStep(cEnemyQuop* first, int dt, const cMap& map, cProjectiles& projectiles,
               cOccupancyGrid& grid);
