// terrain_viewer: builds one level's terrain the way the game does and saves
// a picture of it (lit hills, water, trees), to look at levels and terrain
// changes without playing.
//
//   terrain_viewer [--datadir DIR] [--level N] [--top | --start] [--size WxH]
//                  [--density N] [--out FILE]
//
// DIR (default: the project's data folder) is the working directory for the
// shaders and the level bitmaps in "maps"; level N (default 1) is found the
// way the game finds it. The tree models are copied into a temporary folder
// first, because loading writes the binary mesh caches beside the models.
// --top (the default) shows the whole map from above, a little tilted so
// hills read; --start looks across the level from behind and above the
// squad's start pixel. --density N draws every N-th tree (default 1). The
// picture is written as a 24-bit bitmap (default "terrain_viewer.bmp").
// Exit code 0 on success, 1 when something could not be loaded or written,
// 2 on bad arguments.

#include "assets/Image.h"
#include "assets/MeshCont.h"
#include "level/GameSetup.h"
#include "map/LevelLoader.h"
#include "map/Map.h"
#include "map/TerrainView.h"
#include "openGL/GL.h"
#include "assets/BackBuffer.h"
#include "openGL/OffscreenGL.h"
#include "openGL/Light.h"
#include "openGL/RenderSetup.h"
#include "openGL/SceneProjection.h"
#include "openGL/Shaders.h"
#include "platform/Window.h"
#include "utils/DataDir.h"
#include "utils/Globals.h"
#include "utils/Logger.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int exitFailed = 1;
constexpr int exitBadArguments = 2;

constexpr float skyColour[3] = {0.55f, 0.68f, 0.85f};
constexpr float topPitch = -20.0f;       // degrees: a little tilted from straight down
constexpr float topMargin = 1.15f;       // the whole map with a small border
constexpr float startBack = 22.0f;       // behind the start pixel
constexpr float startUp = 28.0f;         // above the ground there
constexpr float startLookAhead = 45.0f;  // ground point looked at, toward the centre
constexpr std::uint8_t startKey[4] = {255, 255, 0, 255};

struct Options {
    std::string dataDir = installedDataDir();
    std::string out = "terrain_viewer.bmp";
    int level = 1;
    bool start = false;
    int width = 800;
    int height = 600;
    int density = 1;
};

void usage() {
    std::fprintf(stderr,
                 "usage: terrain_viewer [--datadir DIR] [--level N] [--top | --start] [--size WxH]\n"
                 "                      [--density N] [--out FILE]\n");
}

bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--top") {
            options.start = false;
        } else if (arg == "--start") {
            options.start = true;
        } else if (arg == "--datadir" && hasValue) {
            options.dataDir = argv[++i];
        } else if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else if (arg == "--level" && hasValue) {
            options.level = std::atoi(argv[++i]);
        } else if (arg == "--density" && hasValue) {
            options.density = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width < 16 ||
                options.height < 16 || options.width > 8192 || options.height > 8192)
                return false;
        } else {
            return false;
        }
    }
    return options.level > 0;
}

// A private copy of the models, removed when the viewer ends.
class ModelCopy {
public:
    ~ModelCopy() {
        std::error_code error;
        if (!m_path.empty()) fs::remove_all(m_path, error);
    }

    bool make(const fs::path& dataDir) {
        std::string pattern = (fs::temp_directory_path() / "quops-terrain-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return false;
        m_path = pattern;
        std::error_code error;
        fs::copy(dataDir / "models", m_path / "models", fs::copy_options::recursive, error);
        return !error;
    }

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The start pixel of the object map (the last one wins), else pixel 0.
void findStart(const Image& objects, int& x, int& y) {
    x = y = 0;
    for (int r = 0; r < objects.height; ++r)
        for (int c = 0; c < objects.width; ++c)
            if (std::memcmp(objects.at(c, r), startKey, 4) == 0) {
                x = c;
                y = r;
            }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        usage();
        return exitBadArguments;
    }
    Logger::setGlobalLevel(Logger::WARN);
    Logger::setCoutMode(true);
    Logger::setFileMode(false);
    seedRandom(1);

    const fs::path dataDir = fs::absolute(options.dataDir);
    const fs::path outPath = fs::absolute(options.out);
    ModelCopy models;
    if (!models.make(dataDir)) {
        std::fprintf(stderr, "terrain_viewer: cannot copy the models of %s\n", dataDir.string().c_str());
        return exitFailed;
    }

    platform::Window window;
    std::string glError;
    if (!gl::openHiddenWindow(window, "terrain_viewer", options.width, options.height, glError)) {
        std::fprintf(stderr, "terrain_viewer: %s\n", glError.c_str());
        return exitFailed;
    }

    std::error_code error;
    fs::current_path(models.path(), error);
    cMeshCont meshes;
    meshes.load();

    fs::current_path(dataDir, error);
    if (error) {
        std::fprintf(stderr, "terrain_viewer: no folder %s\n", dataDir.string().c_str());
        return exitFailed;
    }
    try {
        Shaders::loadShaders();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "terrain_viewer: %s\n", e.what());
        return exitFailed;
    }
    cLevelLoader loader;
    const MapLevel* level = loader.loadLevels() ? loader.getLevelById(options.level) : nullptr;
    if (!level) {
        std::fprintf(stderr, "terrain_viewer: no level %d in %s/maps\n", options.level, dataDir.string().c_str());
        return exitFailed;
    }
    Image heights, objects;
    if (!heights.load(level->heightMapPath().c_str()) || !objects.load(level->objectMapPath().c_str())) {
        std::fprintf(stderr, "terrain_viewer: cannot read the bitmaps of level %d\n", options.level);
        return exitFailed;
    }

    RenderSetup scene;
    scene.setupScene();
    scene.resize(options.width, options.height);
    cGameSetup setup;
    setup.reset();
    Sun sun;
    TerrainView view;
    setup.terrain.sun = &sun;
    setup.terrain.view = &view;
    cMap map;
    map.setMeshes(&meshes);
    map.setSettings(&setup.terrain);
    if (!map.create(heights, objects)) {
        std::fprintf(stderr, "terrain_viewer: level %d does not build\n", options.level);
        return exitFailed;
    }
    sun.setMapSize(map.width, map.height);
    sun.resetPosition();

    // The camera.
    const float w = static_cast<float>(map.width);
    const float h = static_cast<float>(map.height);
    const float aspect = static_cast<float>(options.width) / static_cast<float>(options.height);
    glm::mat4 camera(1.0f);
    float distance = 0.0f;
    if (options.start) {
        int sx = 0, sy = 0;
        findStart(objects, sx, sy);
        glm::vec2 toCentre(w / 2 - sx, h / 2 - sy);
        toCentre = glm::length(toCentre) > 1.0f ? glm::normalize(toCentre) : glm::vec2(1.0f, 1.0f) / std::sqrt(2.0f);
        const float ground = std::max(map.getHeight(static_cast<float>(sx), static_cast<float>(sy)), 0.0f);
        const glm::vec3 eye(sx - toCentre.x * startBack, sy - toCentre.y * startBack, ground + startUp);
        const glm::vec3 target(sx + toCentre.x * startLookAhead, sy + toCentre.y * startLookAhead, ground * 0.5f);
        camera = glm::lookAt(eye, target, glm::vec3(0.0f, 0.0f, 1.0f));
        distance = startBack + startLookAhead + startUp;
        std::printf("start pixel (%d, %d), ground %.1f\n", sx, sy, static_cast<double>(ground));
    } else {
        const float half = std::max(w, h) * 0.5f * topMargin;
        distance = half / std::tan(glm::radians(sceneProjection::fieldOfView / 2)) / std::min(aspect, 1.0f);
        camera = glm::translate(camera, glm::vec3(0.0f, 0.0f, -distance));
        camera = glm::rotate(camera, glm::radians(topPitch), glm::vec3(1.0f, 0.0f, 0.0f));
        camera = glm::translate(camera, glm::vec3(-w / 2, -h / 2, 0.0f));
    }
    const float farPlane = std::max(sceneProjection::farPlane, distance + 2.0f * std::max(w, h));
    const glm::mat4 projection =
        glm::perspective(glm::radians(sceneProjection::fieldOfView), aspect, sceneProjection::nearPlane, farPlane);
    view.set(glm::value_ptr(projection), glm::value_ptr(camera), w / 2, h / 2);

    // One frame in the level's order: terrain, trees, water.
    glViewport(0, 0, options.width, options.height);
    glClearColor(skyColour[0], skyColour[1], skyColour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(glm::value_ptr(projection));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(glm::value_ptr(camera));
    glLightfv(GL_LIGHT0, GL_POSITION, sun.position);
    map.render(nullptr, false);
    glEnable(GL_LIGHTING);
    map.drawTrees(nullptr, sun.position, options.density, false);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    map.drawWater();
    glDisable(GL_BLEND);
    glFinish();

    if (!gl::saveBackBuffer(outPath.string(), options.width, options.height)) {
        std::fprintf(stderr, "terrain_viewer: cannot write %s\n", outPath.string().c_str());
        return exitFailed;
    }
    std::printf("level %d: %d x %d, %d trees%s, %d areas -> %s\n", options.level, map.width, map.height,
                map.treeCount, map.winter ? ", winter" : "", map.areaCount, outPath.string().c_str());
    map.dispose();
    Shaders::deleteShaders();
    return 0;
}
