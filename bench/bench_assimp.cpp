// Reading the game's shipped model texts: our ASE reader (every object the
// game loads, as the model container reads them: each file once, then its
// objects by name) against the assimp library importing the same six files
// with no post-processing. Both read the files from disk on every
// iteration; neither writes a cache.

#include "assets/AseObjectIndex.h"
#include "assets/Mesh.h"
#include "utils/Logger.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path modelDir = fs::path(QUOPS_SOURCE_DIR) / "data" / "models";

// The objects the game reads from each file.
std::vector<std::pair<std::string, std::vector<std::string>>> gameObjects() {
    const std::vector<std::string> body = {"QuopHead",  "QuopLeftHand", "QuopRightHand", "QuopPistol",
                                           "QuopLFoot", "QuopRFoot",    "QuopBazookaOn", "QuopBazookaOff"};
    std::vector<std::string> trees;
    for (int k = 1; k <= 3; ++k) {
        trees.push_back("Tree" + std::to_string(k) + "Stem");
        trees.push_back("Tree" + std::to_string(k) + "Top");
    }
    return {{"quop.ASE", body},          {"quop_L2.ASE", body}, {"quop_L4.ASE", body},
            {"quop_L8.ASE", body},       {"flame.ASE", {"QuopFlame"}}, {"trees.ASE", trees}};
}

void BM_OurAseReader(benchmark::State& state) {
    Logger::setGlobalLevel(Logger::ERROR);
    const auto files = gameObjects();
    int faces = 0;
    for (auto _ : state) {
        faces = 0;
        for (const auto& [file, objects] : files) {
            const std::string path = (modelDir / file).string();
            std::string text;
            if (!cMesh::readModelText(path.c_str(), text)) state.SkipWithError(path.c_str());
            const AseObjectIndex index(text);
            for (const std::string& object : objects) {
                cMesh mesh;
                if (!mesh.loadFromASEText(text, path.c_str(), 0, object.c_str(), &index))
                    state.SkipWithError(object.c_str());
                faces += mesh.m_faceCount;
            }
        }
        benchmark::DoNotOptimize(faces);
    }
    state.SetLabel(std::to_string(faces) + " faces");
}

void BM_AssimpReadFile(benchmark::State& state) {
    const auto files = gameObjects();
    unsigned faces = 0;
    for (auto _ : state) {
        faces = 0;
        for (const auto& entry : files) {
            Assimp::Importer importer;
            const aiScene* scene = importer.ReadFile((modelDir / entry.first).string(), 0);
            if (!scene) {
                state.SkipWithError(importer.GetErrorString());
                break;
            }
            for (unsigned m = 0; m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
        }
        benchmark::DoNotOptimize(faces);
    }
    state.SetLabel(std::to_string(faces) + " faces");
}

} // namespace

BENCHMARK(BM_OurAseReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssimpReadFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
