// A whole model load from a folder of fuzzed caches: the input is cut at
// "\n--next--\n" into the six cache files (quop.m, quop_L2.m, quop_L4.m,
// quop_L8.m, flame.m, trees.m); there are no model texts, so whatever the
// caches cannot give stays empty. Whatever loads must be sane, and a cache
// the container rewrites must read back to the meshes it holds.

#include "FuzzSupport.h"
#include "assets/MeshCont.h"
#include "utils/Logger.h"

#include <filesystem>
#include <vector>

namespace {

constexpr const char* cacheNames[] = {"quop.m", "quop_L2.m", "quop_L4.m", "quop_L8.m", "flame.m", "trees.m"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Logger::setGlobalLevel(-1), true);
    (void)quiet;
    const std::filesystem::path root = fuzz::scratch() / "container";
    const std::filesystem::path models = root / "models";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(models);
    std::vector<std::string> parts;
    fuzz::split(data, size, "\n--next--\n", 6, [&](const std::string& part) { parts.push_back(part); });
    for (std::size_t i = 0; i < parts.size(); ++i) {
        fuzz::writeFile(models / cacheNames[i], reinterpret_cast<const std::uint8_t*>(parts[i].data()),
                        parts[i].size());
    }

    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(root);
    {
        cMeshCont container;
        container.load();
        for (const cMesh& mesh : container.meshes) {
            if (mesh.empty()) continue;
            FUZZ_CHECK(mesh.m_faceCount >= 1 && mesh.m_faceCount <= cMesh::maxElements);
            FUZZ_CHECK(mesh.m_frames >= 0 && mesh.m_frames <= cMesh::maxFrames);
        }
        // A second load over the caches the first one left reads the same meshes.
        cMeshCont again;
        again.load();
        for (std::size_t i = 0; i < container.meshes.size(); ++i) {
            FUZZ_CHECK(again.meshes[i].empty() == container.meshes[i].empty());
            FUZZ_CHECK(again.meshes[i].m_faceCount == container.meshes[i].m_faceCount);
        }
    }
    std::filesystem::current_path(old);
    return 0;
}
