/*
 * Loads, saves, animates and draws a triangle mesh held as flat per-face float arrays, where each
 * face is three consecutive x, y, z vertices. loadFromBinFile reads a fixed header and then blocks
 * for faces, optional face and vertex normals, texture coordinates and frame records, and
 * saveToBinFile writes them in the same order; allocate sizes every array from the counts and
 * dispose empties them. computeFrameMatrices turns frame records into matrices, and renderArrays
 * multiplies one onto the GL stack, chosen by its argument or by stepping the playback loop.
 * renderShadowVolume fills lightSpaceFaces and shadowVolume, so it draws nothing until
 * allocateShadowBuffer has run after allocate.
 */
#include "assets/Mesh.h"

#include "openGL/GL.h"
#include "utils/ByteCursor.h"
#include "utils/ByteWriter.h"
#include "utils/Files.h"
#include "utils/Logger.h"
#include "utils/UninitAllocator.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Named so that it does not hide the maths library's log().
const Logger meshLog("mesh");

constexpr double pi = 3.14159265358979323846;
// Nine floats per face: three vertices of x, y, z, stored one after another so the array can be
// drawn directly as triangles.
constexpr int floatsPerFace = 9;
constexpr int shadowFloatsPerFace = 12 * 4;  // three quads of four (x, y, z, w) vertices
// Each float takes four bytes in the file, whatever the host's float size.
constexpr std::size_t floatBytes = 4;
// Size on disk of one frame record, laid out as recordToFloats builds it.
constexpr std::size_t frameRecordBytes = cMesh::frameRecordFloats * floatBytes;

// Reads named fields from a binary stream: a field is read whole or the read
// fails and logs the field's name.
class BinReader {
public:
    // Holds only a reference, so the stream must outlive the reader.
    explicit BinReader(std::istream& in) : m_in(in) {}

    // gcount catches a read cut short by the stream's end; the bytes that did arrive stay in out,
    // but the caller sees failure.
    bool bytes(const char* field, std::uint8_t* out, std::size_t count) {
        m_in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        if (static_cast<std::size_t>(m_in.gcount()) != count) return fail(field);
        return true;
    }

    // The four bytes are read whole before decoding, so a short stream fails here, with the field
    // name logged, before ByteCursor sees it.
    bool int32(const char* field, int& out) {
        std::uint8_t b[4];
        if (!bytes(field, b, sizeof b)) return false;
        std::int32_t value = 0;
        ByteCursor(b, sizeof b).s32(value, field);
        out = value;
        return true;
    }

    // Reads N floats as one field; for m_m that is a 64-byte stack buffer.
    template <std::size_t N>
    bool floats(const char* field, float (&out)[N]) {
        std::uint8_t b[N * floatBytes];
        if (!bytes(field, b, sizeof b)) return false;
        return ByteCursor(b, sizeof b).floats(out, N, field);
    }

    // Only 0 and 1 are accepted; any other byte is treated as damage and fails with the field's
    // name.
    bool flag(const char* field, bool& out) {
        std::uint8_t b = 0;
        if (!bytes(field, &b, 1)) return false;
        if (b > 1) return fail(field);
        out = b == 1;
        return true;
    }

    // A block of `count` bytes. The buffer grows only as data arrives, so a
    // damaged count cannot make it larger than what the stream really holds.
    // The bytes are read over at once: growing the buffer need not zero it.
    using Bytes = std::vector<std::uint8_t, UninitAllocator<std::uint8_t>>;
    // Example: count 200000 is read in chunks of 65536, 65536, 65536 and 3392; a stream ending
    // after 70000 bytes fails in the second chunk, having grown out to 131072 bytes and never to
    // 200000.
    bool block(const char* field, std::uint64_t count, Bytes& out) {
        constexpr std::uint64_t chunk = 1 << 16;
        out.clear();
        while (out.size() < count) {
            const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, count - out.size()));
            const std::size_t old = out.size();
            out.resize(old + step);
            if (!bytes(field, out.data() + old, step)) return false;
        }
        return true;
    }

    // True when the stream can tell that at least `count` bytes follow; a
    // stream that cannot seek answers false.
    bool holdsAtLeast(std::uint64_t count) {
        // -1 means the stream cannot report a position (not seekable, or already failed).
        const std::istream::pos_type here = m_in.tellg();
        if (here == std::istream::pos_type(-1)) return false;
        // Measures the distance to the end and then returns to where reading stood; clear() drops
        // any flag the seek to the end raised, so the seek back can take effect.
        m_in.seekg(0, std::ios::end);
        const std::istream::pos_type end = m_in.tellg();
        m_in.clear();
        m_in.seekg(here);
        // When any step failed, the position is restored again and the answer is false, which
        // sends the loader to its chunked path.
        if (!m_in || end == std::istream::pos_type(-1) || end < here) {
            m_in.clear();
            m_in.seekg(here);
            return false;
        }
        return static_cast<std::uint64_t>(end - here) >= count;
    }

    // Always returns false, so callers can write return r.fail(field).
    bool fail(const char* field) {
        meshLog.error("cMesh::loadFromBinFile: %s\n", field);
        return false;
    }

private:
    std::istream& m_in;
};

// Writes named fields to a binary stream. A failed field is logged and the
// writing goes on; ok() tells whether everything reached the stream.
class BinWriter {
public:
    explicit BinWriter(std::ostream& out) : m_out(out) {}

    // Once the stream has failed it stays failed, so every later field also logs its name, and
    // ok() stays false.
    void bytes(const char* field, const std::uint8_t* data, std::size_t count) {
        m_out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count));
        if (!m_out) {
            meshLog.error("cMesh::saveToBinFile: %s\n", field);
            m_ok = false;
        }
    }

    // The value is encoded by ByteWriter into a buffer and then written as one field.
    void int32(const char* field, int v) {
        ByteWriter w;
        w.s32(v);
        put(field, w);
    }

    void flag(const char* field, bool v) {
        const std::uint8_t b = v ? 1 : 0;
        bytes(field, &b, 1);
    }

    void floats(const char* field, const float* v, std::size_t count) {
        ByteWriter w;
        w.floats(v, count);
        put(field, w);
    }

    bool ok() const { return m_ok; }

private:
    void put(const char* field, const ByteWriter& w) { bytes(field, w.data().data(), w.size()); }

    std::ostream& m_out;
    // Cleared by the first failed field and never set again.
    bool m_ok = true;
};

// Layout: floats 0-2 position, 3-5 rotation axis, 6 angle, 7-22 matrix; floatsToRecord is its
// exact inverse, so a save and a load give back the same records.
void recordToFloats(const cMesh::FrameRecord& r, float* out) {
    std::copy_n(r.position, 3, out);
    std::copy_n(r.rotAxis, 3, out + 3);
    out[6] = r.rotAngle;
    std::copy_n(r.matrix, 16, out + 7);
}

void floatsToRecord(const float* in, cMesh::FrameRecord& r) {
    std::copy_n(in, 3, r.position);
    std::copy_n(in + 3, 3, r.rotAxis);
    r.rotAngle = in[6];
    std::copy_n(in + 7, 16, r.matrix);
}

// ---------------------------------------------------------------------------
// Rotation by `degrees` about the axis, as glRotatef builds it. A zero axis
// has no direction: it is no rotation.
glm::mat4 rotation(float degrees, float ax, float ay, float az) {
    // Starts from identity, so the translation column and the bottom row stay as identity.
    glm::mat4 r(1.0f);
    const float length = std::sqrt(ax * ax + ay * ay + az * az);
    // Only an exactly zero length is caught; any other tiny axis is normalised.
    if (length == 0.0f) return r;
    const float x = ax / length, y = ay / length, z = az / length;
    const double radians = degrees * pi / 180.0;
    const float s = static_cast<float>(std::sin(radians));
    const float c = static_cast<float>(std::cos(radians));
    const float oneC = 1.0f - c;
    // glm is column-major: r[column][row].
    r[0][0] = x * x * oneC + c;
    // Example: axis (0, 0, 1) at 90 degrees gives s 1 and c 0, so column 0 becomes (0, 1, 0) and
    // column 1 becomes (-1, 0, 0): x turns to y.
    r[1][0] = x * y * oneC - z * s;
    r[2][0] = z * x * oneC + y * s;
    r[0][1] = x * y * oneC + z * s;
    r[1][1] = y * y * oneC + c;
    r[2][1] = y * z * oneC - x * s;
    r[0][2] = z * x * oneC - y * s;
    r[1][2] = y * z * oneC + x * s;
    r[2][2] = z * z * oneC + c;
    return r;
}

} // namespace

// ---------------------------------------------------------------------------

cMesh::cMesh() { dispose(); }

cMesh::~cMesh() {
    meshLog.debug("cMesh::+~cMesh() - %s\n", logName());
    dispose();
    meshLog.debug("cMesh::-~cMesh() - %s\n", logName());
}

// Frees every array and zeroes the counts, but leaves the name, position, rotation, m_m and the
// loop bounds as they were; loading writes those from the header.
void cMesh::dispose() {
    meshLog.debug("cMesh::+dispose() - %s\n", logName());
    vertices.reset();
    shadowVolume.reset();
    m_face.reset();
    lightSpaceFaces.reset();
    m_faceNormal.reset();
    m_tface.reset();
    m_normal.reset();
    m_anim.reset();
    vertexCount = 0;
    m_faceCount = 0;
    m_frames = 0;
    m_activeFrame = 0;
    m_readExactly = false;
    meshLog.debug("cMesh::-dispose() - %s\n", logName());
}

// dispose runs first, so a refused count leaves the mesh empty. Zero vertices or faces are
// accepted, zero frames are not.
bool cMesh::allocate(int newVertexCount, int faceCount, int frames) {
    dispose();
    // Counts come from files: refuse what no model needs before allocating.
    if (newVertexCount < 0 || newVertexCount > maxElements || faceCount < 0 || faceCount > maxElements ||
        frames < 1 || frames > maxFrames) {
        meshLog.error("cMesh::allocate: refused counts %d vertices, %d faces, %d frames\n", newVertexCount, faceCount,
                  frames);
        return false;
    }
    // Sizes are multiplied in size_t rather than int.
    const std::size_t faces = static_cast<std::size_t>(faceCount);
    vertices = std::make_unique<float[]>(static_cast<std::size_t>(newVertexCount) * 3);
    m_face = std::make_unique<float[]>(faces * floatsPerFace);
    lightSpaceFaces = std::make_unique<float[]>(faces * floatsPerFace);
    m_faceNormal = std::make_unique<float[]>(faces * 3);
    m_tface = std::make_unique<float[]>(faces * floatsPerFace);
    m_normal = std::make_unique<float[]>(faces * floatsPerFace);
    // Frame records are always allocated here, even for one frame; the loader drops them when the
    // file stores none.
    m_anim = std::make_unique<FrameRecord[]>(static_cast<std::size_t>(frames));
    vertexCount = newVertexCount;
    m_faceCount = faceCount;
    m_frames = frames;

    // Every record starts zeroed at the node position; only frame 0 also takes the node rotation.
    for (int i = 0; i < frames; ++i) {
        FrameRecord& r = m_anim[i];
        r = FrameRecord{};
        std::copy_n(m_position, 3, r.position);
    }
    std::copy_n(m_rot, 3, m_anim[0].rotAxis);
    m_anim[0].rotAngle = m_rotAngle;
    return true;
}

// Room for 48 floats per face, the case where every face is lit; for example 100 faces need 4800
// floats. Nothing is allocated before the face array exists.
void cMesh::allocateShadowBuffer() {
    if (!m_face) return;
    shadowVolume = std::make_unique<float[]>(static_cast<std::size_t>(m_faceCount) * shadowFloatsPerFace);
}

// Writes one 3-float normal per face from its three vertices, taken in stored order.
void cMesh::computeFaceNormals() {
    for (int f = 0; f < m_faceCount; ++f) {
        const float* v = &m_face[static_cast<std::size_t>(f) * floatsPerFace];
        triangleNormal(v, v + 3, v + 6, &m_faceNormal[static_cast<std::size_t>(f) * 3]);
    }
}

// Example: 10 frames, max 15 and min 12 become max 9 and min 9; min is clamped into 0..max, so it
// never exceeds max.
void cMesh::clampPlaybackLoop() {
    if (m_frames < 1) return;
    m_frameMax = std::clamp(m_frameMax, 0, m_frames - 1);
    m_frameMin = std::clamp(m_frameMin, 0, m_frameMax);
}

// Returns the current frame and then advances it. Example: 5 frames, min 1, max 3, active 3:
// returns 3 and leaves 4; the next call sees 4 > 3, restarts at 1 and returns 1. The stored bounds
// themselves are not changed.
int cMesh::nextPlaybackFrame() {
    if (!m_anim || m_frames < 1) return -1;
    // The loop never leaves the frame records, whatever the bounds say.
    const int loopEnd = std::clamp(m_frameMax, 0, m_frames - 1);
    const int loopStart = std::clamp(m_frameMin, 0, loopEnd);
    if (m_activeFrame > loopEnd || m_activeFrame < 0) m_activeFrame = loopStart;
    return m_activeFrame++;
}

// ---------------------------------------------------------------------------
// Binary file

bool cMesh::saveToBinFile(const char* path) const {
    // An empty mesh has nothing to write: leave any existing file alone.
    if (!m_face) return false;
    // The whole file is built in memory first, so a failed field never leaves a half-written file
    // on disk.
    std::ostringstream out(std::ios::binary);
    const bool ok = saveToBinFile(out);
    // Replaced whole, so a failed write leaves the previous file as it was.
    const std::string bytes = out.str();
    std::string error;
    if (!files::replaceFile(path, bytes.data(), bytes.size(), error)) {
        meshLog.error("cMesh::saveToBinFile: \"%s\" not written: %s\n", path, error.c_str());
        return false;
    }
    return ok;
}

// Order: name, position, rotation axis, angle, m_m, three presence flags, five int32 counts,
// faces, then face normals with vertex normals, texture coordinates and frame records, each only
// when present; loadFromBinFile reads the same order.
bool cMesh::saveToBinFile(std::ostream& out) const {
    if (!m_face) return false;
    meshLog.debug("cMesh::saveToBinFile: m_name '%s'\n", m_name);
    BinWriter w(out);

    std::uint8_t name[nameSize] = {};
    // The name is copied up to its first NUL and the rest stays zero, which is the padding the
    // loader checks for m_readExactly.
    std::memcpy(name, m_name, static_cast<std::size_t>(std::find(m_name, m_name + nameSize, '\0') - m_name));
    w.bytes("m_name", name, nameSize);
    w.floats("m_position", m_position, 3);
    w.floats("m_rot", m_rot, 3);
    w.floats("m_rotAngle", &m_rotAngle, 1);
    w.floats("m_m", m_m, 16);
    // The flags follow from which arrays exist, not from separate state.
    w.flag("bnormals", m_normal != nullptr);
    w.flag("btex", m_tface != nullptr);
    w.flag("banim", m_anim != nullptr);
    w.int32("m_frames", m_frames);
    w.int32("m_frameMin", m_frameMin);
    w.int32("m_frameMax", m_frameMax);
    w.int32("m_activeFrame", m_activeFrame);
    w.int32("m_faceCount", m_faceCount);

    const std::size_t faceFloats = static_cast<std::size_t>(m_faceCount) * floatsPerFace;
    w.floats("m_face", m_face.get(), faceFloats);
    // Face normals are written only together with vertex normals; without them the loader computes
    // face normals instead.
    if (m_normal) {
        w.floats("m_faceNormal", m_faceNormal.get(), static_cast<std::size_t>(m_faceCount) * 3);
        w.floats("m_normal", m_normal.get(), faceFloats);
    }
    if (m_tface) w.floats("m_tface", m_tface.get(), faceFloats);
    if (m_anim) {
        // Records are flattened into one float array and written as a single field.
        std::vector<float> records(static_cast<std::size_t>(m_frames) * frameRecordFloats);
        for (int i = 0; i < m_frames; ++i)
            recordToFloats(m_anim[i], records.data() + static_cast<std::size_t>(i) * frameRecordFloats);
        w.floats("m_anim", records.data(), records.size());
    }
    return w.ok();
}

// A path that exists but is not a regular file, such as a directory, is refused before opening; a
// missing path fails at the open. Either way the mesh ends empty.
bool cMesh::loadFromBinFile(const char* path) {
    if (!files::isRegularFile(path) && std::filesystem::exists(path)) {
        dispose();
        meshLog.error("cMesh::loadFromBinFile: skipping \"%s\": not a regular file\n", path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        dispose();
        meshLog.error("cMesh::loadFromBinFile: cannot open \"%s\"\n", path);
        return false;
    }
    return loadFromBinFile(in);
}

// On a header failure the arrays stay empty, but name, position, rotation and m_m may already hold
// what was read.
bool cMesh::loadFromBinFile(std::istream& in) {
    dispose();
    BinReader r(in);

    std::uint8_t name[nameSize];
    if (!r.bytes("m_name", name, nameSize)) return false;
    std::memcpy(m_name, name, nameSize);
    // The stored name may fill all nameSize bytes, so the terminator goes one past them.
    m_name[nameSize] = '\0';

    bool hasNormals = false, hasTex = false, hasAnim = false;
    int frames = 0, faceCount = 0, storedActiveFrame = 0;
    if (!r.floats("m_position", m_position) || !r.floats("m_rot", m_rot)) return false;
    // A one-element array, because the floats template takes an array reference.
    float angle[1];
    if (!r.floats("m_rotAngle", angle)) return false;
    m_rotAngle = angle[0];
    if (!r.floats("m_m", m_m)) return false;
    if (!r.flag("bnormals", hasNormals) || !r.flag("btex", hasTex) || !r.flag("banim", hasAnim)) return false;
    if (!r.int32("m_frames", frames) || !r.int32("m_frameMin", m_frameMin) || !r.int32("m_frameMax", m_frameMax) ||
        !r.int32("m_activeFrame", storedActiveFrame) || !r.int32("m_faceCount", faceCount))
        return false;

    // Every mesh has at least one frame and the game writes only meshes with
    // faces; counts beyond the limits are damage.
    if (frames < 1 || frames > maxFrames) return r.fail("m_frames");
    // Zero faces are refused here, although allocate itself would accept them.
    if (faceCount < 1 || faceCount > maxElements) return r.fail("m_faceCount");

    // Block sizes are computed in 64 bits, before anything is known about the stream's size.
    const std::uint64_t faceBlock = static_cast<std::uint64_t>(faceCount) * floatsPerFace * floatBytes;
    const std::uint64_t faceNormalBlock = static_cast<std::uint64_t>(faceCount) * 3 * floatBytes;
    const std::uint64_t animBlock = static_cast<std::uint64_t>(frames) * frameRecordBytes;
    // Example: 2 faces with normals and texture coordinates but no frames: 72 + (24 + 72) + 72 =
    // 240 bytes.
    const std::uint64_t allBlocks = faceBlock + (hasNormals ? faceNormalBlock + faceBlock : 0) +
                                    (hasTex ? faceBlock : 0) + (hasAnim ? animBlock : 0);
    const std::size_t faceFloats = static_cast<std::size_t>(faceCount) * floatsPerFace;
    BinReader::Bytes animBytes;

    // Raw file bytes become floats here with no conversion, which the endian check limits to
    // little-endian hosts; a stream that cannot seek, or holds too few bytes, takes the chunked
    // path.
    if (std::endian::native == std::endian::little && r.holdsAtLeast(allBlocks)) {
        // A file that holds every block: the arrays are allocated first and
        // the blocks read straight into them, with no copy in between.
        if (!allocate(1, faceCount, hasAnim ? frames : 1)) return false;
        const auto into = [](float* array) { return reinterpret_cast<std::uint8_t*>(array); };
        // The frame records still go through block into animBytes and are decoded after both paths
        // meet.
        const bool read =
            r.bytes("m_face", into(m_face.get()), faceBlock) &&
            (!hasNormals || (r.bytes("m_faceNormal", into(m_faceNormal.get()), faceNormalBlock) &&
                             r.bytes("m_normal", into(m_normal.get()), faceBlock))) &&
            (!hasTex || r.bytes("m_tface", into(m_tface.get()), faceBlock)) &&
            (!hasAnim || r.block("m_anim", animBlock, animBytes));
        // Partly read arrays are not kept: the mesh ends empty.
        if (!read) {
            dispose();
            return false;
        }
    } else {
        // Otherwise the blocks are read before allocating, so the allocation
        // is bounded by the bytes the stream really held.
        BinReader::Bytes faceBytes, faceNormalBytes, normalBytes, tfaceBytes;
        const bool blocksRead = r.block("m_face", faceBlock, faceBytes) &&
                                (!hasNormals || (r.block("m_faceNormal", faceNormalBlock, faceNormalBytes) &&
                                                 r.block("m_normal", faceBlock, normalBytes))) &&
                                (!hasTex || r.block("m_tface", faceBlock, tfaceBytes)) &&
                                (!hasAnim || r.block("m_anim", animBlock, animBytes));
        if (!blocksRead) {
            dispose();
            return false;
        }
        // Each byte buffer now holds exactly its floats' bytes, since block read them whole.
        if (!allocate(1, faceCount, hasAnim ? frames : 1)) return false;
        ByteCursor(faceBytes).floats(m_face.get(), faceFloats, "m_face");
        if (hasNormals) {
            ByteCursor(faceNormalBytes)
                .floats(m_faceNormal.get(), static_cast<std::size_t>(faceCount) * 3, "m_faceNormal");
            ByteCursor(normalBytes).floats(m_normal.get(), faceFloats, "m_normal");
        }
        if (hasTex) ByteCursor(tfaceBytes).floats(m_tface.get(), faceFloats, "m_tface");
    }
    // Frame records are only allocated when they are stored.
    m_frames = frames;

    // Runs after allocate, because it needs the face array.
    allocateShadowBuffer();
    if (!hasNormals) {
        // The shadow volume needs face normals even when the vertices have none.
        computeFaceNormals();
        // allocate filled m_normal with zeros; it is dropped so rendering does not enable a normal
        // array.
        m_normal.reset();
    }
    if (!hasTex) m_tface.reset();
    if (hasAnim) {
        ByteCursor cursor(animBytes);
        float record[frameRecordFloats];
        for (int i = 0; i < frames; ++i) {
            cursor.floats(record, frameRecordFloats, "m_anim");
            floatsToRecord(record, m_anim[i]);
        }
    } else {
        m_anim.reset();
    }
    // Kept to compare with the clamped bounds.
    const int storedMin = m_frameMin, storedMax = m_frameMax;
    clampPlaybackLoop();
    // What the writer would not give back: bytes after the name's end, a
    // stored active frame (playback starts at 0), a clamped loop.
    const auto nameEnd = std::find(name, name + nameSize, std::uint8_t{0});
    m_readExactly = std::all_of(nameEnd, name + nameSize, [](std::uint8_t b) { return b == 0; }) &&
                    storedActiveFrame == m_activeFrame && storedMin == m_frameMin && storedMax == m_frameMax;
    return true;
}

// ---------------------------------------------------------------------------
// Animation

void cMesh::computeFrameMatrices() {
    if (!m_anim) return;
    // Frame i is T(position i) R(-angle i) R(-angle i-1) ... R(-angle 0)
    // R(node angle) T(-node position). Everything right of the first
    // translation grows by one rotation per frame, so each frame starts from
    // the previous frame's product: linear in the frame count.
    glm::mat4 rotations = rotation(m_rotAngle, m_rot[0], m_rot[1], m_rot[2]) *
                          glm::translate(glm::mat4(1.0f), glm::vec3(-m_position[0], -m_position[1], -m_position[2]));
    // Each step left-multiplies one more inverse rotation onto the running product, so frame 1 is
    // T(p1) R(-a1) R(-a0) R(node) T(-node).
    for (int i = 0; i < m_frames; ++i) {
        FrameRecord& frame = m_anim[i];
        rotations = rotation(-frame.rotAngle, frame.rotAxis[0], frame.rotAxis[1], frame.rotAxis[2]) * rotations;
        const glm::mat4 matrix =
            glm::translate(glm::mat4(1.0f), glm::vec3(frame.position[0], frame.position[1], frame.position[2])) *
            rotations;
        // value_ptr yields the 16 floats in column-major order, the order glMultMatrixf takes.
        std::copy_n(glm::value_ptr(matrix), 16, frame.matrix);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void cMesh::render(int frame) { renderArrays(frame, false); }

// Binds the same texture coordinates to units 1 and 0.
void cMesh::renderMultiTexture(int frame) { renderArrays(frame, true); }

// A frame of 0 or more is drawn, capped at the last record (with 4 frames, 9 draws 3); a negative
// frame advances playback.
void cMesh::renderArrays(int frame, bool multiTexture) {
    if (!m_face) return;
    // Push and pop keep the frame matrix from reaching later drawing.
    glPushMatrix();
    if (m_anim && m_frames > 0) {
        const int drawn = frame >= 0 ? std::min(frame, m_frames - 1) : nextPlaybackFrame();
        glMultMatrixf(m_anim[drawn].matrix);
    }

    glEnableClientState(GL_VERTEX_ARRAY);
    // Consecutive vertices make one triangle each, so faceCount * 3 vertices are drawn.
    glVertexPointer(3, GL_FLOAT, 0, m_face.get());
    if (m_normal) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, m_normal.get());
    }
    if (m_tface) {
        if (multiTexture) {
            // Switched to unit 1 and back, so the following pointer call sets unit 0.
            glClientActiveTextureARB(GL_TEXTURE1_ARB);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            // Three components per coordinate, the same layout as the vertices.
            glTexCoordPointer(3, GL_FLOAT, 0, m_tface.get());
            glClientActiveTextureARB(GL_TEXTURE0_ARB);
        }
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, GL_FLOAT, 0, m_tface.get());
    }

    glDrawArrays(GL_TRIANGLES, 0, m_faceCount * 3);

    // Client state is disabled in the same units it was enabled in.
    if (m_tface) {
        if (multiTexture) {
            glClientActiveTextureARB(GL_TEXTURE1_ARB);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glClientActiveTextureARB(GL_TEXTURE0_ARB);
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (m_normal) glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

// Each vertex is transformed by matrix and then offset by minus the light, giving positions
// relative to the light; glTranslatef(light) places them back for drawing.
void cMesh::renderShadowVolume(float lightX, float lightY, float lightZ, const Matrix& matrix) {
    if (!m_face || !shadowVolume || !m_faceNormal) return;
    const Matrix toLight = matrix;
    glPushMatrix();
    glTranslatef(lightX, lightY, lightZ);

    const float light[3] = {lightX, lightY, lightZ};
    const std::size_t faceFloats = static_cast<std::size_t>(m_faceCount) * floatsPerFace;
    // A step of 3 floats is one vertex.
    for (std::size_t i = 0; i < faceFloats; i += 3) {
        toLight.apply(&m_face[i], &lightSpaceFaces[i]);
        for (int k = 0; k < 3; ++k) lightSpaceFaces[i + k] -= light[k];
    }

    glColor3f(1.0f, 1.0f, 1.0f);
    float* out = shadowVolume.get();
    int litFaces = 0;
    for (int f = 0; f < m_faceCount; ++f) {
        const float* a = &lightSpaceFaces[static_cast<std::size_t>(f) * floatsPerFace];
        const float* b = a + 3;
        const float* c = a + 6;
        const float* n = &m_faceNormal[static_cast<std::size_t>(f) * 3];
        float centre[3];
        for (int k = 0; k < 3; ++k) centre[k] = (a[k] + b[k] + c[k]) / 3.0f;
        // centre is the vector from the light to the face; a normal pointing back at the light
        // gives a negative dot product. A NaN product is skipped as well.
        if (!(centre[0] * n[0] + centre[1] * n[1] + centre[2] * n[2] < 0.0f)) continue;

        // Face towards the light: mark its normal, draw it, extrude its edges.
        glPushMatrix();
        glTranslatef(centre[0], centre[1], centre[2]);
        glBegin(GL_LINES);
        glColor3f(0.0f, 0.0f, 1.0f);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glColor3f(1.0f, 0.0f, 1.0f);
        glVertex3f(0.1f * n[0], 0.1f * n[1], 0.1f * n[2]);
        glEnd();
        glPopMatrix();

        glBegin(GL_TRIANGLES);
        glVertex3fv(a);
        glVertex3fv(b);
        glVertex3fv(c);
        glEnd();

        // One quad per edge (a-c, c-b, b-a); each quad's first two vertices carry w 1 (the edge
        // itself), the last two w 0, a direction from the light's origin that translation does not
        // move.
        const float* quads[12] = {a, c, c, a, c, b, b, c, b, a, a, b};
        for (int v = 0; v < 12; ++v) {
            // Example: v = 2 or 3 give w 0, v = 0 or 1 give w 1.
            const float w = (v % 4) < 2 ? 1.0f : 0.0f;
            *out++ = quads[v][0];
            *out++ = quads[v][1];
            *out++ = quads[v][2];
            *out++ = w;
        }
        ++litFaces;
    }

    glColor3f(1.0f, 1.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, shadowVolume.get());
    // Only the quads written in this call are drawn; the rest of the buffer is ignored.
    glDrawArrays(GL_QUADS, 0, litFaces * 12);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

// ---------------------------------------------------------------------------

void cMesh::dump() const {
    // Logs the mesh state at debug level for inspection.
    meshLog.debugRaw("\n- cMesh -------------------\n");
    meshLog.debugRaw(" name: %s\n", m_name);
    meshLog.debugRaw(" vertices: %d\n", vertexCount);
    meshLog.debugRaw(" faces: %d\n", m_faceCount);
    if (m_anim) {
        meshLog.debugRaw(" frames: %d\n", m_frames);
        meshLog.debugRaw(" ANIMATION");
    }
    if (m_normal) meshLog.debugRaw(" NORMALS");
    if (m_tface) meshLog.debugRaw(" TEXTURE");
    meshLog.debugRaw("\n");
    meshLog.debugRaw(" frameMin = %d\n", m_frameMin);
    meshLog.debugRaw(" frameMax = %d\n", m_frameMax);
    meshLog.debugRaw(" activeFrame = %d\n", m_activeFrame);
    meshLog.debugRaw(" position = [ %.3f, %.3f, %.3f ]\n", m_position[0], m_position[1], m_position[2]);
    meshLog.debugRaw(" rot      = [ %.3f, %.3f, %.3f ]\n", m_rot[0], m_rot[1], m_rot[2]);
    meshLog.debugRaw(" roAngle  = %.3f\n", m_rotAngle);
    meshLog.debugRaw(" matrix:\n ");
    for (int row = 0; row < 4; ++row) {
        // m_m is printed in stored order, four floats per line.
        for (int col = 0; col < 4; ++col) meshLog.debugRaw("%.3f ", m_m[row * 4 + col]);
        meshLog.debugRaw("\n ");
    }
    meshLog.debugRaw("\n");
}
