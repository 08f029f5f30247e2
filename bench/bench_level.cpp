// One level update's simulation: clearing the occupancy grid, the squad's
// step and turn, the enemies' step, the projectile step and the hit
// resolution, as the level runs them every frame. Four soldiers standing in
// the middle of the largest shipped map against 50, 500 and 5000 enemies,
// one third of them within sight of the bazooka carrier so that they
// decide, walk, fire and throw. No GL. Target: 500 enemies under 1 ms; time
// grows linearly.

#include "assets/Image.h"
#include "level/Combat.h"
#include "level/Enemies.h"
#include "level/OccupancyGrid.h"
#include "level/Projectiles.h"
#include "level/Squad.h"
#include "map/Map.h"
#include "utils/Globals.h"
#include "utils/Logger.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int frameMs = 16;
constexpr int warmUpFrames = 30;
constexpr int battleFrames = 250;  // 4 s of game time per measured battle

struct World {
    cMap map;
    cOccupancyGrid grid;
    cProjectiles projectiles;
    std::unique_ptr<cPlayerQuop> squad;
    std::unique_ptr<cEnemyQuop> enemies;
    std::int32_t score = 0;
    bool godMode = true;

    void update(int dt) {
        grid.clear();
        squadStep(squad.get(), dt, map, projectiles, enemies.get(), grid);
        squadFace(squad.get(), squad->x + 5.0f, squad->y);
        enemyStep(enemies.get(), dt, map, projectiles, grid);
        projectiles.step(dt);
        resolveHits({projectiles, squad.get(), enemies.get(), grid, map, score, godMode});
    }
};

// A cell the soldiers may stand on, drawn near (cx, cy) within `spread`.
bool freeCell(const cMap& map, float cx, float cy, float spread, float& x, float& y) {
    for (int tries = 0; tries < 100; ++tries) {
        x = cx + static_cast<float>(randomRange(-spread, spread));
        y = cy + static_cast<float>(randomRange(-spread, spread));
        const int type = map.getType(x, y);
        if (type != cMap::forestType && type != cMap::offMapType) return true;
    }
    return false;
}

std::unique_ptr<World> makeWorld(std::string& error) {
    const std::string dir = std::string(QUOPS_SOURCE_DIR) + "/data/maps/";
    Image heights, objects;
    if (!heights.load((dir + "map007h.bmp").c_str()) || !objects.load((dir + "map007o.bmp").c_str())) {
        error = "cannot read map007 from " + dir;
        return nullptr;
    }
    seedRandom(1);
    auto world = std::make_unique<World>();
    if (!world->map.buildFromBitmaps(heights, objects)) {
        error = "map007 does not build";
        return nullptr;
    }
    world->grid.resize(world->map.width, world->map.height);
    return world;
}

// The same battle every time: the squad near the middle, one enemy in three
// within 7 cells of it, the others anywhere; then a few frames so that
// decisions have been taken and the first shots are in the air.
bool populate(World& world, int enemyCount) {
    seedRandom(2);
    world.projectiles.clear();
    world.enemies.reset();
    const float cx = world.map.width * 0.5f, cy = world.map.height * 0.5f;
    float x = 0.0f, y = 0.0f;
    if (!freeCell(world.map, cx, cy, 20.0f, x, y)) return false;
    world.squad = std::make_unique<cPlayerQuop>(true);
    world.squad->placeAt(x, y);
    for (int i = 0; i < 3; ++i) addSquadSoldier(*world.squad);
    const float sx = x, sy = y;
    for (int i = 0; i < enemyCount; ++i) {
        const bool placed = i % 3 == 0 ? freeCell(world.map, sx, sy, 7.0f, x, y)
                                       : freeCell(world.map, cx, cy, cx, x, y);
        if (placed) addEnemy(world.enemies, x, y);
    }
    for (int i = 0; i < warmUpFrames; ++i) world.update(frameMs);
    return true;
}

void BM_LevelUpdate(benchmark::State& state) {
    const int enemyCount = static_cast<int>(state.range(0));
    std::string error;
    const auto world = makeWorld(error);
    if (!world || !populate(*world, enemyCount)) {
        state.SkipWithError(world ? "no free cell for the squad" : error.c_str());
        return;
    }
    // Rockets and grenades thrown at the squad thin out the enemies around
    // it; the battle starts again every few seconds of game time so that
    // every measured frame has the crowd of alerted enemies.
    int frame = 0, alerted = 0, alive = 0, bullets = 0, samples = 0;
    for (auto _ : state) {
        world->update(frameMs);
        if (++frame == battleFrames) {
            state.PauseTiming();
            for (const cEnemyQuop* e = world->enemies.get(); e; e = e->next.get()) {
                alerted += e->alerted && e->isAlive();
                alive += e->isAlive();
            }
            for (const cBullet* b = world->projectiles.bullets.get(); b; b = b->next.get()) ++bullets;
            ++samples;
            populate(*world, enemyCount);
            frame = 0;
            state.ResumeTiming();
        }
    }
    if (samples > 0) {
        state.counters["alerted_at_end"] = alerted / samples;
        state.counters["alive_at_end"] = alive / samples;
        state.counters["bullets_at_end"] = bullets / samples;
    }
    state.SetComplexityN(enemyCount);
}

BENCHMARK(BM_LevelUpdate)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    Logger::setGlobalLevel(Logger::WARN);  // the map logs its steps; keep the report clean
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
