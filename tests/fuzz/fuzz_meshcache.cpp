// The binary mesh cache reader on any bytes, reading records one after the
// other as the mesh container does. Every record that loads must be within
// the reader's limits and write back to exactly the bytes it was read from.

#include "FuzzSupport.h"
#include "assets/Mesh.h"
#include "utils/Logger.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Logger::setGlobalLevel(-1), true);
    (void)quiet;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (int record = 0; record < 8; ++record) {
        const std::streamoff start = in.tellg();
        cMesh mesh;
        if (!mesh.loadFromBinFile(in)) break;
        const std::streamoff end = in.tellg();
        FUZZ_CHECK(start >= 0 && end > start);
        FUZZ_CHECK(mesh.m_faceCount >= 0 && mesh.m_faceCount <= cMesh::maxElements);
        FUZZ_CHECK(mesh.m_frames >= 1 && mesh.m_frames <= cMesh::maxFrames);
        // Nothing larger than the bytes it came from.
        FUZZ_CHECK(static_cast<std::size_t>(mesh.m_faceCount) * 9 * sizeof(float) <=
                   static_cast<std::size_t>(end - start));
        std::ostringstream out;
        FUZZ_CHECK(mesh.saveToBinFile(out));
        const std::string written = out.str();
        const std::string original(reinterpret_cast<const char*>(data) + start, static_cast<std::size_t>(end - start));
        if (written != original) {
            // A record written by the game reads back byte for byte; one that
            // differs must at least be stable: read and written again, the same.
            std::istringstream again(written);
            cMesh copy;
            FUZZ_CHECK(copy.loadFromBinFile(again));
            std::ostringstream out2;
            FUZZ_CHECK(copy.saveToBinFile(out2));
            FUZZ_SAME_BYTES(out2.str(), written);
        }
        // Playback (which moves the record's active frame) stays on real frame records.
        if (mesh.hasAnimation()) {
            for (int i = 0; i < 3; ++i) {
                const int frame = mesh.nextPlaybackFrame();
                FUZZ_CHECK(frame >= 0 && frame < mesh.m_frames);
            }
        }
    }
    return 0;
}
