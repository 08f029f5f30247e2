#include "level/EnemyQuop.h"

#include <cstdlib>

namespace {
constexpr int fireIntervalBase = 100;  // ms: 100 .. 299
constexpr int fireIntervalSpread = 200;
constexpr int ammunitionSpread = 10;   // rockets and grenades 0 .. 9 each
constexpr int idleBase = 1000;         // ms: 1000 .. 1999
constexpr int idleSpread = 1000;
} // namespace

cEnemyQuop::cEnemyQuop() {
    for (int i = 0; i < 4; ++i) speeds[i] = speedTable[i];
    for (int i = 0; i < 3; ++i) {
        bodyColour[i] = bodyRgb[i];
        lifeBarColour[i] = lifeBarRgb[i];
    }
    bodyColour[3] = 1.0f;
    fireInterval = fireIntervalBase + std::rand() % fireIntervalSpread;
    fireTimer = fireIntervalBase + std::rand() % fireIntervalSpread;
    rockets = std::rand() % ammunitionSpread;
    grenades = std::rand() % ammunitionSpread;
    idleTimer = idleBase + std::rand() % idleSpread;
}

cEnemyQuop::~cEnemyQuop() {
    // One at a time: thousands of nested destructor calls would overflow
    // the stack.
    std::unique_ptr<cEnemyQuop> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}
