// The level's frame: camera glides, the day cycle, both sides' steps, the
// casualties, victory and defeat, the projectiles and their hits; and the
// restart after a defeat.

#include "level/Combat.h"
#include "level/Enemies.h"
#include "level/Level.h"
#include "level/Squad.h"
#include "utils/Globals.h"
#include "utils/Logger.h"

#include <algorithm>
#include <cstdlib>
#include <numbers>

namespace {

const Logger levelLog("level");

// While the squad is dead the camera circles one way, after a victory the
// other way (degrees per second).
constexpr float deadTurnPerSecond = 23.0f;
constexpr float victoryTurnPerSecond = -35.0f;
// The camera follows the ground under its centre only above this height.
constexpr float lowestFollowedGround = -1.0f;

// Day cycle: the angle of the sun over a day of 86 400 000 ms of game time.
constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double msPerDay = 86400000.0;
constexpr double dawnEnd = 0.2;                          // up to here the phase stays
constexpr double duskStart = std::numbers::pi - 0.5;     // day until here
constexpr double nightStart = std::numbers::pi + 0.2;    // dusk until here
constexpr float nightSunAngle = 1.5707964f;
constexpr float dayStep = 0.01f;       // light and sun change per frame
constexpr float brightest = 0.9f;
constexpr float darkestRedGreen = 0.1f;
constexpr float darkestBlue = 0.85f;   // nights stay blue

// The squad's victory jump.
constexpr int laughLength = 150;
constexpr float jumpSpeedLow = 5.0f, jumpSpeedHigh = 7.0f;

} // namespace

void cLevel::setPaused(bool paused) {
    if (paused && levelState == RUNNING) setState(PAUSED);
    if (!paused && levelState == PAUSED) setState(RUNNING);
}

int cLevel::update(int dt) {
    if (levelState == NOT_INITIALIZED) return NOT_READY;
    levelClock += dt;
    camera.step(dt);

    switch (levelState) {
    case STARTING:
    case PAUSED:
        return KEEP_GOING;
    case PLAYER_DEAD_RET:
        return BACK_TO_MENU;
    case LEVEL_END_RET:
        return LEVEL_WON;
    case PLAYER_DEAD:
        camera.turn(static_cast<float>(dt) * deadTurnPerSecond / 1000.0f);
        break;
    case LEVEL_END:
        camera.turn(static_cast<float>(dt) * victoryTurnPerSecond / 1000.0f);
        break;
    default:
        break;
    }

    float base = 0.0f;
    if (settings.camStickToTerrain()) {
        const float ground = map.getHeight(camera.centreX, camera.centreY);
        if (ground > lowestFollowedGround) base = ground;
    }
    camera.liftTo(base);

    if (settings.useDayCycle()) {
        dayCycle();
    } else {
        for (int i = 0; i < 3; ++i) lightColour[i] = brightest;
        dayPhase = DAY;
    }

    occupancyGrid.clear();
    squadStep(squad.get(), dt, map, projectiles, enemies.get(), occupancyGrid);
    squadFace(squad.get(), mouseWorld[0], mouseWorld[1]);
    squadStep(fallen.get(), dt, map, projectiles, enemies.get(), occupancyGrid);
    moveCasualties();

    enemyStep(enemies.get(), dt, map, projectiles, occupancyGrid);
    bool anyEnemyAlive = false;
    for (const cEnemyQuop* e = enemies.get(); e; e = e->next.get()) anyEnemyAlive = anyEnemyAlive || e->isAlive();
    if (!anyEnemyAlive && levelState != LEVEL_END) {
        levelLog.debug("all enemies are dead\n");
        setState(LEVEL_END);
        celebrate();
    }

    projectiles.step(dt);
    resolveHits(CombatContext{projectiles, squad.get(), enemies.get(), occupancyGrid, map, score, godMode});
    return KEEP_GOING;
}

void cLevel::moveCasualties() {
    std::unique_ptr<cPlayerQuop>* link = &squad;
    while (*link) {
        if ((*link)->isAlive()) {
            link = &(*link)->next;
            continue;
        }
        std::unique_ptr<cPlayerQuop> casualty = std::move(*link);
        *link = std::move(casualty->next);
        levelLog.debug("Moving soldier %d to dead list..\n", casualty->id);
        appendTo(fallen, std::move(casualty));
    }
    if (!squad) {
        // Deliberately repeated on every frame while the squad is empty: the
        // log shows how long the defeat screen stood.
        levelLog.debug("All are dead!!\n");
        setState(PLAYER_DEAD);
        for (cEnemyQuop* e = enemies.get(); e; e = e->next.get()) e->alerted = false;
    }
}

void cLevel::celebrate() {
    for (cPlayerQuop* q = squad.get(); q; q = q->next.get()) {
        if (std::rand() % 2 == 0) q->setExpression(cQuop::laugh, laughLength);
        q->mode = cPlayerQuop::jumping;
        q->jumpSpeed = static_cast<float>(randomRange(jumpSpeedLow, jumpSpeedHigh));
        q->clock = 0;
    }
    if (squad) {
        carriedGrenades = squad->grenades;
        carriedRockets = squad->rockets;
    }
}

void cLevel::dayCycle() {
    double a = twoPi * static_cast<double>(levelClock) * dayLength / msPerDay;
    while (a > twoPi) a -= twoPi;
    if (a > dawnEnd && a <= duskStart) {
        dayPhase = DAY;
    } else if (a > duskStart && a <= nightStart) {
        dayPhase = DUSK;
    } else if (a > nightStart) {
        dayPhase = NIGHT;
    }  // before dawnEnd the phase of the last frame stays

    bool darken = true;
    switch (dayPhase) {
    case DAY:
        sun.setAngle(static_cast<float>(a));
        sun.addDiffuse(dayStep);
        for (int i = 0; i < 3; ++i) lightColour[i] = std::min(lightColour[i] + dayStep, brightest);
        darken = false;
        break;
    case DUSK:
        sun.setAngle(static_cast<float>(a));
        sun.addDiffuse(-dayStep);
        break;
    default:
        sun.setAngle(nightSunAngle);
        break;
    }
    if (darken) {
        lightColour[0] = std::max(lightColour[0] - dayStep, darkestRedGreen);
        lightColour[1] = std::max(lightColour[1] - dayStep, darkestRedGreen);
        lightColour[2] = std::max(lightColour[2] - dayStep, darkestBlue);
    }
}

void cLevel::restart() {
    levelLog.debug("cLevel::restart()\n");
    while (fallen) {
        std::unique_ptr<cPlayerQuop> q = std::move(fallen);
        fallen = std::move(q->next);
        q->life = cQuop::startLife;
        q->clock = 0;
        q->deathState = cQuop::alive;
        q->placeAt(q->startX, q->startY);
        q->z = map.getHeight(q->x, q->y);
        q->mode = cPlayerQuop::normal;
        q->shooting = false;
        appendTo(squad, std::move(q));
    }
    if (squad) {
        squad->grenades = carriedGrenades;
        squad->rockets = carriedRockets;
        // The bazooka may have been handed down the column while the squad
        // fell; after the restart the leader alone carries one.
        for (cPlayerQuop* q = squad.get(); q; q = q->next.get()) q->hasBazooka = q == squad.get();
    }
    for (cEnemyQuop* e = enemies.get(); e; e = e->next.get()) {
        e->life = cQuop::startLife;
        e->clock = 0;
        e->deathState = cQuop::alive;
        e->placeAt(e->startX, e->startY);
        e->rockets = std::rand() % 10;
        e->grenades = std::rand() % 10;
        e->alerted = false;
        e->z = map.getHeight(e->x, e->y);
    }

    camera.reset();
    if (!devModeFlag && squad) {
        // The camera glides back to where the squad starts again.
        camera.glideTo(squad->x, squad->y);
    }
    levelClock = 0;
    setState(devModeFlag ? RUNNING : STARTING);
}
