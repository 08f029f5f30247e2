// Loading every model of the game: from the ASE texts (no caches present)
// against from the `.m` caches, side by side on the same files. Both runs are
// a whole cMeshCont::load, cache rewrite included, in a scratch copy of the
// models folder. When the game's models are not in data/models, realistic
// stand-ins (same objects, sphere geometry, normals, mapping, animation) are
// generated instead; the label says which.

#include "assets/MeshCont.h"
#include "utils/Logger.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both lists pair by index with each other, and bytesOf sums either one.
const char* const modelFiles[] = {"quop.ASE", "quop_L2.ASE", "quop_L4.ASE", "quop_L8.ASE", "flame.ASE", "trees.ASE"};
const char* const cacheFiles[] = {"quop.m", "quop_L2.m", "quop_L4.m", "quop_L8.m", "flame.m", "trees.m"};

// ---------------------------------------------------------------------------
// Stand-in models

struct Shape {
    std::string name;
    int segments;      // around; rings are half of it
    float radius;      // file units
    // Animated shapes get a TM_ANIMATION block of position and rotation samples.
    bool animated;
};

// Writes one GEOMOBJECT as ASE text: a sphere of rings + 1 rows of segments vertices, with two
// triangles per quad between neighbouring rows.
void writeSphereObject(std::ostream& s, const Shape& shape, int frames) {
    // At least 2 rings and 3 segments; with segments 16 that gives 8 rings, 9 * 16 = 144 vertices
    // and 8 * 16 * 2 = 256 faces.
    const int rings = std::max(2, shape.segments / 2);
    const int segments = std::max(3, shape.segments);
    std::vector<std::array<float, 3>> vertices;
    for (int r = 0; r <= rings; ++r) {
        // phi runs from 0 to pi, from z = +radius down to z = -radius, so each pole row repeats
        // one point segments times.
        const double phi = M_PI * r / rings;
        for (int k = 0; k < segments; ++k) {
            const double theta = 2 * M_PI * k / segments;
            vertices.push_back({static_cast<float>(shape.radius * std::sin(phi) * std::cos(theta)),
                                static_cast<float>(shape.radius * std::sin(phi) * std::sin(theta)),
                                static_cast<float>(shape.radius * std::cos(phi))});
        }
    }
    std::vector<std::array<int, 3>> faces;
    for (int r = 0; r < rings; ++r) {
        for (int k = 0; k < segments; ++k) {
            // a is column k of row r, and b is the next column, wrapping to 0 after the last; c
            // and d are the same two columns one row down.
            const int a = r * segments + k, b = r * segments + (k + 1) % segments;
            const int c = a + segments, d = b + segments;
            faces.push_back({a, c, b});
            faces.push_back({b, c, d});
        }
    }

    // Identity rotation and scale, placed at height 40.
    s << "*GEOMOBJECT {\n\t*NODE_NAME \"" << shape.name << "\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"" << shape.name
      << "\"\n\t\t*INHERIT_POS 0 0 0\n\t\t*INHERIT_ROT 0 0 0\n\t\t*INHERIT_SCL 0 0 0\n"
      << "\t\t*TM_ROW0 1.0000\t0.0000\t0.0000\n\t\t*TM_ROW1 0.0000\t1.0000\t0.0000\n"
      << "\t\t*TM_ROW2 0.0000\t0.0000\t1.0000\n\t\t*TM_ROW3 0.0000\t0.0000\t40.0000\n"
      << "\t\t*TM_POS 0.0000\t0.0000\t40.0000\n\t\t*TM_ROTAXIS 0.0000\t0.0000\t0.0000\n"
      << "\t\t*TM_ROTANGLE 0.0000\n\t\t*TM_SCALE 1.0000\t1.0000\t1.0000\n\t}\n";
    s << "\t*MESH {\n\t\t*TIMEVALUE 0\n\t\t*MESH_NUMVERTEX " << vertices.size() << "\n\t\t*MESH_NUMFACES "
      << faces.size() << "\n\t\t*MESH_VERTEX_LIST {\n";
    for (std::size_t i = 0; i < vertices.size(); ++i)
        s << "\t\t\t*MESH_VERTEX " << i << "\t" << vertices[i][0] << "\t" << vertices[i][1] << "\t" << vertices[i][2]
          << "\n";
    s << "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (std::size_t i = 0; i < faces.size(); ++i)
        s << "\t\t\t*MESH_FACE " << i << ":    A: " << faces[i][0] << " B: " << faces[i][1] << " C: " << faces[i][2]
          << " AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\n";
    // One texture vertex per vertex, u = column / segments and v = row / rings, so the texture
    // faces reuse the face indices.
    s << "\t\t}\n\t\t*MESH_NUMTVERTEX " << vertices.size() << "\n\t\t*MESH_TVERTLIST {\n";
    for (std::size_t i = 0; i < vertices.size(); ++i)
        s << "\t\t\t*MESH_TVERT " << i << "\t" << static_cast<float>(i % segments) / segments << "\t"
          << static_cast<float>(i / segments) / rings << "\t0.0000\n";
    s << "\t\t}\n\t\t*MESH_NUMTVFACES " << faces.size() << "\n\t\t*MESH_TFACELIST {\n";
    for (std::size_t i = 0; i < faces.size(); ++i)
        s << "\t\t\t*MESH_TFACE " << i << "\t" << faces[i][0] << "\t" << faces[i][1] << "\t" << faces[i][2] << "\n";
    s << "\t\t}\n\t\t*MESH_NUMCVERTEX 0\n\t\t*MESH_NORMALS {\n";
    // Every face normal is a fixed (0, 0, 1); each vertex normal is its position divided by the
    // radius, a unit vector pointing outwards.
    for (std::size_t i = 0; i < faces.size(); ++i) {
        s << "\t\t\t*MESH_FACENORMAL " << i << "\t0.0000\t0.0000\t1.0000\n";
        for (const int v : faces[i]) {
            const auto& p = vertices[static_cast<std::size_t>(v)];
            s << "\t\t\t\t*MESH_VERTEXNORMAL " << v << "\t" << p[0] / shape.radius << "\t" << p[1] / shape.radius
              << "\t" << p[2] / shape.radius << "\n";
        }
    }
    s << "\t\t}\n\t}\n\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n\t*PROP_RECVSHADOW 1\n";
    if (shape.animated) {
        s << "\t*TM_ANIMATION {\n\t\t*NODE_NAME \"" << shape.name << "\"\n\t\t*CONTROL_POS_TRACK {\n";
        // A sample every 5 frames at 160 ticks per frame, as the header declares; with 101 frames
        // that makes 21 samples at ticks 0 to 16000, with x swinging by 10 * sin(f * 0.1).
        for (int f = 0; f < frames; f += 5)
            s << "\t\t\t*CONTROL_POS_SAMPLE " << f * 160 << "\t" << 10 * std::sin(f * 0.1) << "\t0.0000\t40.0000\n";
        s << "\t\t}\n\t\t*CONTROL_ROT_TRACK {\n";
        for (int f = 0; f < frames; f += 5)
            s << "\t\t\t*CONTROL_ROT_SAMPLE " << f * 160 << "\t0.0000\t0.0000\t1.0000\t" << (f ? 0.05 : 0.0)
              << "\n";
        s << "\t\t}\n\t}\n";
    }
    s << "\t*MATERIAL_REF 0\n}\n";
}

void writeStandIn(const fs::path& path, const std::vector<Shape>& shapes) {
    constexpr int frames = 101;
    std::ofstream s(path);
    // The header declares frames 0 to 100 at 30 per second and an empty material list.
    s << "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"AsciiExport Version  2,00\"\n*SCENE {\n"
      << "\t*SCENE_FILENAME \"quop.max\"\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME " << frames - 1
      << "\n\t*SCENE_FRAMESPEED 30\n\t*SCENE_TICKSPERFRAME 160\n\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000\n"
      << "\t*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000\n}\n*MATERIAL_LIST {\n\t*MATERIAL_COUNT 0\n}\n";
    // Fixed four-decimal output is set after the header, so it shapes only the object numbers.
    s.setf(std::ios::fixed);
    s.precision(4);
    for (const Shape& shape : shapes) writeSphereObject(s, shape, frames);
}

void generateStandIns(const fs::path& models) {
    const char* const parts[] = {"QuopHead",  "QuopLeftHand", "QuopRightHand", "QuopPistol",
                                 "QuopLFoot", "QuopRFoot",    "QuopBazookaOn", "QuopBazookaOff"};
    // Full-detail segments per part; each lower level halves them by a shift, never below 4, e.g.
    // the head gets 40, 20, 10, 5 and the hands 16, 8, 4, 4.
    const int partSegments[] = {40, 16, 16, 20, 16, 16, 24, 24};
    const char* const files[] = {"quop.ASE", "quop_L2.ASE", "quop_L4.ASE", "quop_L8.ASE"};
    for (int lod = 0; lod < 4; ++lod) {
        std::vector<Shape> shapes;
        for (int p = 0; p < 8; ++p)
            shapes.push_back({parts[p], std::max(4, partSegments[p] >> lod), 30.0f, p != 0 && p != 3});
        writeStandIn(models / files[lod], shapes);
    }
    writeStandIn(models / "flame.ASE", {{"QuopFlame", 12, 10.0f, false}});
    std::vector<Shape> trees;
    for (int k = 1; k <= 3; ++k) {
        trees.push_back({"Tree" + std::to_string(k) + "Stem", 8, 20.0f, false});
        // The tree tops get 20, 24 and 28 segments.
        trees.push_back({"Tree" + std::to_string(k) + "Top", 16 + 4 * k, 80.0f, false});
    }
    writeStandIn(models / "trees.ASE", trees);
}

// ---------------------------------------------------------------------------
// Scratch folder with the models

struct Scratch {
    fs::path root;
    fs::path previous;
    std::string source;

    Scratch() {
        root = fs::temp_directory_path() / ("quops-bench-mesh-" + std::to_string(::getpid()));
        fs::create_directories(root / "models");
        const fs::path gameModels = fs::path(QUOPS_SOURCE_DIR) / "data" / "models";
        bool complete = true;
        // The game's files are used only if all six exist; otherwise all six are generated, never
        // a mix.
        for (const char* file : modelFiles) complete = complete && fs::exists(gameModels / file);
        if (complete) {
            for (const char* file : modelFiles) fs::copy_file(gameModels / file, root / "models" / file);
            source = "game models";
        } else {
            generateStandIns(root / "models");
            source = "generated stand-ins";
        }
        previous = fs::current_path();
        // For the rest of the process the working directory is the scratch root, beside its models
        // folder, and loads run from there.
        fs::current_path(root);
    }
    ~Scratch() {
        std::error_code ec;
        // The old directory is restored before the scratch folder is deleted; errors are ignored.
        fs::current_path(previous, ec);
        fs::remove_all(root, ec);
    }

    void removeCaches() {
        // fs::remove returns false without throwing when a file is absent, so this works whether
        // or not caches exist.
        for (const char* file : cacheFiles) fs::remove(root / "models" / file);
    }
    // True only if no mesh in the container is empty.
    bool allLoaded(const cMeshCont& meshes) const {
        for (const cMesh& mesh : meshes.meshes)
            if (mesh.empty()) return false;
        return true;
    }
};

Scratch& scratch() {
    // Made on first use and destroyed at exit, which restores the directory and deletes the copy.
    static Scratch instance;
    return instance;
}

std::uintmax_t bytesOf(const char* const (&files)[6]) {
    std::uintmax_t total = 0;
    // Truncated to whole KiB by the callers, e.g. 5000 bytes shows as 4.
    for (const char* file : files) total += fs::file_size(scratch().root / "models" / file);
    return total;
}

void BM_LoadModelsFromText(benchmark::State& state) {
    Scratch& s = scratch();
    bool loadedAll = true;
    for (auto _ : state) {
        // Deleting the caches is left out of the timing, so each timed load parses the texts and
        // writes the caches again.
        state.PauseTiming();
        s.removeCaches();
        state.ResumeTiming();
        cMeshCont meshes;
        meshes.load();
        // Once any iteration misses a mesh this stays false; the error is raised after the loop.
        loadedAll = loadedAll && s.allLoaded(meshes);
        // Keeps the first mesh's face data in use so the load cannot be optimised away.
        benchmark::DoNotOptimize(meshes.meshes[0].m_face.get());
    }
    if (!loadedAll) state.SkipWithError("a model did not load");
    state.SetLabel(s.source + ", " + std::to_string(bytesOf(modelFiles) / 1024) + " KiB of text");
}

void BM_LoadModelsFromCache(benchmark::State& state) {
    Scratch& s = scratch();
    {
        // One untimed load from text first, so that every timed load finds the caches.
        s.removeCaches();
        cMeshCont first;
        first.load();  // writes the caches
    }
    bool loadedAll = true;
    for (auto _ : state) {
        cMeshCont meshes;
        meshes.load();
        loadedAll = loadedAll && s.allLoaded(meshes);
        benchmark::DoNotOptimize(meshes.meshes[0].m_face.get());
    }
    if (!loadedAll) state.SkipWithError("a model did not load");
    state.SetLabel(s.source + ", " + std::to_string(bytesOf(cacheFiles) / 1024) + " KiB of cache");
}

BENCHMARK(BM_LoadModelsFromText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadModelsFromCache)->Unit(benchmark::kMillisecond);

// Prints the text / cache ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto text = m_times.find("BM_LoadModelsFromText");
        const auto cache = m_times.find("BM_LoadModelsFromCache");
        // Printed only when both benchmarks ran and the cache time is positive; for example, 120
        // ms against 8 ms prints 15.0 x.
        if (text != m_times.end() && cache != m_times.end() && cache->second > 0)
            std::printf("text / cache load time: %.1f x\n", text->second / cache->second);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    // The game runs at DEBUG; no output is open, so lines are dropped unformatted.
    Logger::setGlobalLevel(Logger::DEBUG);
    Logger::setCoutMode(false);
    Logger::setWindowMode(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    // The custom reporter makes the ratio line appear after the usual table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
