#include "level/PlayerQuop.h"

#include "level/FirstNames.h"

#include <cstdlib>

namespace {
constexpr int fireIntervalBase = 100;  // ms: 100 .. 299
constexpr int fireIntervalSpread = 200;
} // namespace

cPlayerQuop::cPlayerQuop(bool withBazooka) {
    for (int i = 0; i < 4; ++i) speeds[i] = speedTable[i];
    for (int i = 0; i < 3; ++i) lifeBarColour[i] = lifeBarRgb[i];
    fireInterval = fireIntervalBase + std::rand() % fireIntervalSpread;
    fireTimer = fireIntervalBase + std::rand() % fireIntervalSpread;
    rockets = ammunition;
    grenades = ammunition;
    hasBazooka = withBazooka;
    mode = normal;
    groundType = 0;
    clock = 0;
    name = firstnames::next();
}

cPlayerQuop::~cPlayerQuop() {
    // Unlink the soldiers behind one at a time: a long list must not turn
    // into a chain of nested destructor calls.
    std::unique_ptr<cPlayerQuop> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}
