// Terrain construction and drawing. cMap::create on synthetic levels (hills,
// a lake, a forest band) of 256 x 256 and 1024 x 1024, split into its parts
// (grid, triangulation, cell index, areas, the rest) as counters, against
// the reference of merely reading the two bitmaps with Image::load. Needs a
// GL context: a hidden window is made once (run under Xvfb when headless).

#include "assets/Image.h"
#include "level/GameSetup.h"
#include "map/Map.h"
#include "map/TerrainView.h"
#include "openGL/GL.h"
#include "openGL/OffscreenGL.h"
#include "openGL/Light.h"
#include "openGL/Shaders.h"
#include "platform/Window.h"
#include "utils/Globals.h"
#include "utils/Logger.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

platform::Window& window() {
    // Opened once, on the first call from any benchmark that needs GL; nothing here can run
    // without the context, so a failure exits.
    static platform::Window* w = [] {
        auto* made = new platform::Window;
        std::string error;
        if (!gl::openHiddenWindow(*made, "bench_map", 512, 512, error)) {
            std::fprintf(stderr, "bench_map: %s\n", error.c_str());
            std::exit(1);
        }
        return made;
    }();
    return *w;
}

struct Level {
    Image heights;
    Image objects;
};

// Rolling hills of grey, a round lake, a forest band and a start pixel.
Level syntheticLevel(int n) {
    Level level{Image(n, n), Image(n, n)};
    // Lake centre at 70% across and 30% down, radius 12% of the side; for n = 256 that is (179.2,
    // 76.8) with radius 30.72 pixels.
    const float lakeX = n * 0.7f, lakeY = n * 0.3f, lakeR = n * 0.12f;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float fx = static_cast<float>(x) / n, fy = static_cast<float>(y) / n;
            // 0.5 plus or minus 0.25 plus or minus 0.2 stays within 0.05 to 0.95, and the clamp
            // keeps the grey within 0 to 255.
            const float hill = 0.5f + 0.25f * std::sin(fx * 12.0f) * std::cos(fy * 9.0f) + 0.2f * std::sin(fx * 3.0f + fy * 5.0f);
            const auto grey = static_cast<std::uint8_t>(std::clamp(hill, 0.0f, 1.0f) * 255.0f);
            const float dx = x - lakeX, dy = y - lakeY;
            const bool lake = dx * dx + dy * dy < lakeR * lakeR;
            // Lake pixels are pure blue in the height map instead of grey.
            level.heights.pixels[y * n + x] = lake ? packPixel(0, 0, 255, 255) : packPixel(grey, grey, grey, 255);
            // Rows 55% to 80% down, left 60% across, are green in the object map; all other pixels
            // are white.
            const bool forest = fy > 0.55f && fy < 0.8f && fx < 0.6f;
            level.objects.pixels[y * n + x] = forest ? packPixel(0, 255, 0, 255) : packPixel(255, 255, 255, 255);
        }
    }
    // Written after the loop, so the yellow pixel at (n/8, n/8), e.g. (32, 32) for n = 256,
    // replaces whatever the loop put there.
    level.objects.pixels[(n / 8) * n + n / 8] = packPixel(255, 255, 0, 255);
    return level;
}

const Level& levelOf(int n) {
    // Each size is generated once and reused by all three benchmarks; references stay valid
    // because std::map never moves its nodes on later inserts.
    static std::map<int, Level> made;
    auto found = made.find(n);
    if (found == made.end()) found = made.emplace(n, syntheticLevel(n)).first;
    return found->second;
}

std::string bitmapPath(int n, char kind) {
    static const std::string folder = [] {
        // One folder per process, made on the first call; kind is 'h' or 'o', giving names such as
        // map256h.bmp.
        const auto dir = std::filesystem::temp_directory_path() / ("bench_map_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    return folder + "/map" + std::to_string(n) + kind + ".bmp";
}

void saveLevel(int n) {
    const Level& level = levelOf(n);
    if (!level.heights.save(bitmapPath(n, 'h').c_str()) || !level.objects.save(bitmapPath(n, 'o').c_str())) {
        std::fprintf(stderr, "bench_map: cannot write the bitmaps\n");
        std::exit(1);
    }
}

// Reference cost: only decoding the two bitmaps that create would start from.
void BM_ReadBitmaps(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    saveLevel(n);
    for (auto _ : state) {
        Image heights, objects;
        const bool ok = heights.load(bitmapPath(n, 'h').c_str()) && objects.load(bitmapPath(n, 'o').c_str());
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(heights.pixels);
    }
}

void BM_MapCreate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // create needs the GL context, so the window is opened before anything else.
    window();
    const Level& level = levelOf(n);
    cMap::CreateTimes total;
    for (auto _ : state) {
        cGameSetup setup;
        cMap map;
        map.setSettings(&setup.terrain);
        // The same seed each time, so every create makes the same random choices.
        seedRandom(1);
        if (!map.create(level.heights, level.objects)) state.SkipWithError("create failed");
        // Waits for queued GL work so that it counts inside the timed iteration.
        glFinish();
        // Adding up the part times and disposing the map are left out of the timing.
        state.PauseTiming();
        total.grid += map.createTimes.grid;
        total.triangulation += map.createTimes.triangulation;
        total.cellIndex += map.createTimes.cellIndex;
        total.areas += map.createTimes.areas;
        total.rest += map.createTimes.rest;
        map.dispose();
        state.ResumeTiming();
    }
    // Each counter is the average per create of that part's own timing.
    const double runs = static_cast<double>(state.iterations());
    state.counters["grid_ms"] = total.grid / runs;
    state.counters["triangulation_ms"] = total.triangulation / runs;
    state.counters["cellIndex_ms"] = total.cellIndex / runs;
    state.counters["areas_ms"] = total.areas / runs;
    state.counters["rest_ms"] = total.rest / runs;
}

// Whole frames of terrain and water, seen by the level camera from 150 away.
void BM_DrawTerrain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    window();
    // Shaders are loaded only once; the working directory is moved into data for the load and then
    // put back.
    if (litProgram.program == 0) {
        const auto old = std::filesystem::current_path();
        std::filesystem::current_path(QUOPS_SOURCE_DIR "/data");
        Shaders::loadShaders();
        std::filesystem::current_path(old);
    }
    cGameSetup setup;
    Sun sun;
    sun.setMapSize(n, n);
    sun.resetPosition();
    TerrainView view;
    // The camera sits 150 units back, tilted 35 degrees, over the map centre; for n = 256 the last
    // translation is (-128, -128, 0).
    glm::mat4 camera = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -150.0f));
    camera = glm::rotate(camera, glm::radians(-35.0f), glm::vec3(1, 0, 0));
    camera = glm::translate(camera, glm::vec3(-n / 2.0f, -n / 2.0f, 0));
    const glm::mat4 mvp = glm::perspective(glm::radians(45.0f), 1.0f, 1.0f, 1000.0f) * camera;
    std::memcpy(view.mvp, glm::value_ptr(mvp), sizeof view.mvp);
    // The eye is the camera origin carried back into map space by the inverse view matrix.
    const glm::vec4 eye = glm::inverse(camera) * glm::vec4(0, 0, 0, 1);
    view.eye[0] = eye.x;
    view.eye[1] = eye.y;
    view.eye[2] = eye.z;
    view.focus[0] = view.focus[1] = n / 2.0f;
    setup.terrain.view = &view;
    setup.terrain.sun = &sun;
    // The second argument turns dynamic LOD off (0) or on (1).
    setup.setTerrainDynamicLOD(state.range(1) != 0);
    cMap map;
    map.setSettings(&setup.terrain);
    map.create(levelOf(n).heights, levelOf(n).objects);
    glViewport(0, 0, 512, 512);
    glEnable(GL_DEPTH_TEST);
    for (auto _ : state) {
        // A whole frame per iteration: clear, terrain, water, then a wait for the GPU.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        map.render(nullptr, false);
        map.drawWater();
        glFinish();
    }
    state.counters["areas"] = map.areaCount;
}

} // namespace

BENCHMARK(BM_ReadBitmaps)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapCreate)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTerrain)->Args({256, 0})->Args({256, 1})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    Logger::setGlobalLevel(Logger::WARN);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // bitmapPath(0, 'h') yields a name inside the per-process folder, so its parent is that
    // folder, removed with every bitmap in it.
    std::filesystem::remove_all(std::filesystem::path(bitmapPath(0, 'h')).parent_path());
    return 0;
}
