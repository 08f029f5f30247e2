// The model text reader on any text, asked for an object by index (first
// byte) and by name (second byte picks one of the game's object names). What
// loads must hold counts within what was read, finite-sized arrays, and must
// round-trip through the binary cache record unchanged.

#include "FuzzSupport.h"
#include "assets/Mesh.h"
#include "utils/Logger.h"

#include <cstring>
#include <sstream>

namespace {

constexpr const char* objectNames[] = {
    "QuopHead",  "QuopLeftHand",  "QuopRightHand",  "QuopPistol", "QuopLFoot", "QuopRFoot",
    "QuopBazookaOn", "QuopBazookaOff", "QuopFlame", "Tree1Stem", "Tree1Top", "Tree2Stem",
};

std::string record(const cMesh& mesh) {
    std::ostringstream out;
    FUZZ_CHECK(mesh.saveToBinFile(out));
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Logger::setGlobalLevel(-1), true);
    (void)quiet;
    if (size < 2) return 0;
    const std::uint8_t index = data[0] % 8;
    const char* name = objectNames[data[1] % (sizeof objectNames / sizeof objectNames[0])];
    const std::string path = fuzz::writeFile(fuzz::scratch() / "in.ASE", data + 2, size - 2);

    cMesh mesh;
    if (!mesh.loadFromASE(path.c_str(), index, name)) return 0;
    if (mesh.empty()) return 0;
    // No more faces than the text could hold (an object may declare none).
    FUZZ_CHECK(mesh.m_faceCount >= 0);
    FUZZ_CHECK(static_cast<std::size_t>(mesh.m_faceCount) <= size);
    FUZZ_CHECK(mesh.m_frames >= 0 && mesh.m_frames <= cMesh::maxFrames);
    FUZZ_CHECK(std::strlen(mesh.m_name) <= cMesh::nameSize);

    // The cache record of what was read reads back to the same record.
    const std::string first = record(mesh);
    std::istringstream in(first);
    cMesh copy;
    FUZZ_CHECK(copy.loadFromBinFile(in));
    FUZZ_CHECK(copy.m_faceCount == mesh.m_faceCount);
    FUZZ_SAME_BYTES(record(copy), first);

    // Playback (which moves the record's active frame) stays on real frame records.
    if (mesh.hasAnimation()) {
        FUZZ_CHECK(mesh.m_frames >= 1);
        for (int i = 0; i < 4 && i < 2 * mesh.m_frames; ++i) {
            const int frame = mesh.nextPlaybackFrame();
            FUZZ_CHECK(frame >= 0 && frame < mesh.m_frames);
        }
    }
    return 0;
}
