// cMesh: the `.m` record, frame matrices, playback and drawing.

#include "assets/Mesh.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"
#include "utils/ByteCursor.h"
#include "utils/ByteWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

// Offsets of the `.m` header fields.
constexpr std::size_t positionAt = 32, rotAt = 44, rotAngleAt = 56, matrixAt = 60, normalsFlagAt = 124,
                      texFlagAt = 125, animFlagAt = 126, framesAt = 127, frameMinAt = 131, frameMaxAt = 135,
                      activeFrameAt = 139, faceCountAt = 143, headerSize = 147;

// Builds a cursor over the whole record and moves it to the given offset. A short record only adds
// a non-fatal failure, and the cursor is returned anyway, so the caller's read fails and reports
// it too.
ByteCursor cursorAt(const std::string& bytes, std::size_t at) {
    ByteCursor in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_TRUE(in.skip(at, "offset")) << "the record is shorter than " << at << " bytes";
    return in;
}
// Reads the signed 32-bit field at an offset through the same cursor the loader uses, so the byte
// order always matches the file. A failed read leaves the value at 0.
int intAt(const std::string& bytes, std::size_t at) {
    std::int32_t v = 0;
    EXPECT_TRUE(cursorAt(bytes, at).s32(v, "int")) << at;
    return v;
}
float floatAt(const std::string& bytes, std::size_t at) {
    float v = 0;
    EXPECT_TRUE(cursorAt(bytes, at).f32(v, "float")) << at;
    return v;
}
// Overwrites four bytes at the offset with the writer's encoding of the value, so a patched header
// keeps the record's byte order. The offset plus four must lie inside the string.
void putInt(std::string& bytes, std::size_t at, int v) {
    ByteWriter w;
    w.s32(v);
    bytes.replace(at, 4, w.str());
}

// Chooses which optional blocks fill() creates. The defaults give two faces, no vertex normals, no
// texture faces and no frame records, with five frames.
struct MeshShape {
    int faces = 2;
    bool normals = false;
    bool tex = false;
    int animFrames = 0;  // 0: no frame records
    // Used only when animFrames is 0. Otherwise the frame count is animFrames, one record per
    // frame.
    int frames = 5;      // m_frames without frame records
};

// A mesh filled by hand with distinct values in every array.
void fill(cMesh& mesh, const MeshShape& shape, const char* name = "Sample") {
    // snprintf stops at the buffer size. The 32-character name case expects all 32 characters
    // back, so m_name holds at least 32 characters and a terminator, while the file keeps just 32
    // bytes.
    std::snprintf(mesh.m_name, sizeof mesh.m_name, "%s", name);
    // Gives m_m[i] = 0.5 * i - 3, so element 0 is -3.0 and element 15 is 4.5. The header check and
    // the dump check look for these values.
    for (int i = 0; i < 16; ++i) mesh.m_m[i] = 0.5f * static_cast<float>(i) - 3.0f;
    mesh.m_position[0] = 1.5f;
    mesh.m_position[1] = -2.0f;
    mesh.m_position[2] = 0.25f;
    mesh.m_rot[2] = 0.01f;
    mesh.m_rotAngle = 30.0f;
    mesh.m_frameMin = 1;
    mesh.m_frameMax = 3;
    // With frame records, their count sets m_frames; otherwise the shape's plain frame count does.
    const int frames = shape.animFrames > 0 ? shape.animFrames : shape.frames;
    // Argument order as in the allocate cases: the first count, then faces, then frames.
    ASSERT_TRUE(mesh.allocate(3, shape.faces, frames));
    for (int i = 0; i < shape.faces * 9; ++i) {
        // (i * 7) % 11 scaled by 0.125 gives a repeating but irregular pattern. For example, i = 2
        // gives 14 % 11 = 3, which is 0.375.
        mesh.m_face[i] = static_cast<float>((i * 7) % 11) * 0.125f;
        // Vertex normals are -i, texture faces 100 + i and face normals 1000 + i. A block written
        // or read in the wrong place therefore shows up as values from another range.
        mesh.m_normal[i] = -static_cast<float>(i);
        mesh.m_tface[i] = 100.0f + static_cast<float>(i);
    }
    for (int i = 0; i < shape.faces * 3; ++i) mesh.m_faceNormal[i] = 1000.0f + static_cast<float>(i);
    // Frame f gets position f * 10 + k, axis (f + k) * 0.01, angle 5 * f and matrix entries f *
    // 100 + k. Frame 3 thus has position x 30, angle 15 and matrix[15] 315.
    for (int f = 0; f < shape.animFrames; ++f) {
        cMesh::FrameRecord& r = mesh.m_anim[f];
        for (int k = 0; k < 3; ++k) {
            r.position[k] = static_cast<float>(f * 10 + k);
            r.rotAxis[k] = static_cast<float>(f + k) * 0.01f;
        }
        r.rotAngle = static_cast<float>(f) * 5.0f;
        for (int k = 0; k < 16; ++k) r.matrix[k] = static_cast<float>(f * 100 + k);
    }
    // This replaces the 1000 + i face normals with computed ones, so a hand-filled mesh compares
    // equal to one the loader rebuilt.
    if (!shape.normals) {
        // Without vertex normals a loaded mesh has face normals from its triangles.
        mesh.m_normal.reset();
        for (int f = 0; f < shape.faces; ++f)
            triangleNormal(&mesh.m_face[f * 9], &mesh.m_face[f * 9 + 3], &mesh.m_face[f * 9 + 6], &mesh.m_faceNormal[f * 3]);
    }
    // Dropping an array makes its flag byte 0 when the mesh is saved.
    if (!shape.tex) mesh.m_tface.reset();
    if (shape.animFrames == 0) mesh.m_anim.reset();
    // Called after the optional arrays are settled, so the shadow-buffer presence check in
    // expectSameMesh agrees with a loaded mesh.
    mesh.allocateShadowBuffer();
}

// A failed save records a non-fatal failure but still returns whatever bytes reached the stream.
std::string saved(const cMesh& mesh) {
    std::ostringstream out;
    EXPECT_TRUE(mesh.saveToBinFile(out));
    return out.str();
}

bool loaded(cMesh& mesh, const std::string& bytes) {
    std::istringstream in(bytes);
    return mesh.loadFromBinFile(in);
}

// Both pointers must be null, or neither. Values are compared with exact equality, since a round
// trip must keep every float bit for bit. The ASSERTs return only from this helper.
void expectSameFloats(const float* a, const float* b, std::size_t n, const char* what) {
    ASSERT_EQ(a == nullptr, b == nullptr) << what;
    if (!a) return;
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(a[i], b[i]) << what << " [" << i << "]";
}

// Every array and field of two meshes, as read and as drawn.
void expectSameMesh(const cMesh& a, const cMesh& b) {
    EXPECT_STREQ(a.m_name, b.m_name);
    EXPECT_EQ(a.m_faceCount, b.m_faceCount);
    EXPECT_EQ(a.m_frames, b.m_frames);
    EXPECT_EQ(a.m_frameMin, b.m_frameMin);
    EXPECT_EQ(a.m_frameMax, b.m_frameMax);
    EXPECT_EQ(a.m_rotAngle, b.m_rotAngle);
    // The counts come from the first mesh; a count mismatch has already been flagged above.
    const auto faces = static_cast<std::size_t>(a.m_faceCount);
    expectSameFloats(a.m_m, b.m_m, 16, "m_m");
    expectSameFloats(a.m_position, b.m_position, 3, "m_position");
    expectSameFloats(a.m_rot, b.m_rot, 3, "m_rot");
    expectSameFloats(a.m_face.get(), b.m_face.get(), faces * 9, "m_face");
    expectSameFloats(a.m_faceNormal.get(), b.m_faceNormal.get(), faces * 3, "m_faceNormal");
    expectSameFloats(a.m_normal.get(), b.m_normal.get(), faces * 9, "m_normal");
    expectSameFloats(a.m_tface.get(), b.m_tface.get(), faces * 9, "m_tface");
    // On a presence mismatch the ASSERT leaves the helper before the loop could dereference a null
    // record array.
    ASSERT_EQ(a.m_anim == nullptr, b.m_anim == nullptr);
    for (int f = 0; a.m_anim && f < a.m_frames; ++f) {
        expectSameFloats(a.m_anim[f].position, b.m_anim[f].position, 3, "frame position");
        expectSameFloats(a.m_anim[f].rotAxis, b.m_anim[f].rotAxis, 3, "frame axis");
        EXPECT_EQ(a.m_anim[f].rotAngle, b.m_anim[f].rotAngle);
        expectSameFloats(a.m_anim[f].matrix, b.m_anim[f].matrix, 16, "frame matrix");
    }
    // Only whether a shadow buffer exists is compared, not its contents.
    EXPECT_EQ(a.shadowVolume == nullptr, b.shadowVolume == nullptr);
}

} // namespace

// ---------------------------------------------------------------------------
// The `.m` record

TEST(MeshFile, PlainMeshIsHeaderAndFacesOnly) {
    cMesh mesh;
    fill(mesh, {});
    // The active frame is written into the header but ignored on loading.
    mesh.m_activeFrame = 2;
    const std::string bytes = saved(mesh);
    // 147 header bytes plus two faces of nine floats, 36 bytes each, gives 219 bytes. No normals,
    // texture or frame blocks are present.
    ASSERT_EQ(bytes.size(), headerSize + 2 * 36);

    // The name field is the name followed by zero padding up to 32 bytes.
    EXPECT_EQ(bytes.substr(0, 32), std::string("Sample") + std::string(26, '\0'));
    EXPECT_EQ(floatAt(bytes, positionAt + 4), -2.0f);
    EXPECT_EQ(floatAt(bytes, rotAt + 8), 0.01f);
    EXPECT_EQ(floatAt(bytes, rotAngleAt), 30.0f);
    EXPECT_EQ(floatAt(bytes, matrixAt + 15 * 4), 4.5f);
    // The normals, texture and animation flag bytes are all 0.
    EXPECT_EQ(bytes.substr(normalsFlagAt, 3), std::string(3, '\0'));
    EXPECT_EQ(intAt(bytes, framesAt), 5);
    EXPECT_EQ(intAt(bytes, frameMinAt), 1);
    EXPECT_EQ(intAt(bytes, frameMaxAt), 3);
    EXPECT_EQ(intAt(bytes, activeFrameAt), 2);
    EXPECT_EQ(intAt(bytes, faceCountAt), 2);
    // 18 floats is two faces times nine coordinates, starting straight after the header.
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_EQ(floatAt(bytes, headerSize + i * 4), 0.125f * static_cast<float>((i * 7) % 11));

    cMesh back;
    ASSERT_TRUE(loaded(back, bytes));
    EXPECT_EQ(back.m_activeFrame, 0) << "the stored active frame is not used";
    EXPECT_EQ(back.m_normal, nullptr);
    EXPECT_EQ(back.m_tface, nullptr);
    EXPECT_EQ(back.m_anim, nullptr);
    EXPECT_EQ(back.m_frames, 5);
    // The reloaded mesh writes active frame 0. Patching the original 2 back in shows that every
    // other byte is reproduced.
    std::string again = saved(back);
    putInt(again, activeFrameAt, 2);
    EXPECT_EQ(again, bytes);
}

TEST(MeshFile, NormalsFollowTheFaces) {
    cMesh mesh;
    fill(mesh, {.faces = 3, .normals = true});
    const std::string bytes = saved(mesh);
    // With the normals flag there are three face normals of 12 bytes after the faces, then the
    // vertex normals. The plain mesh above stores no face normals at all.
    ASSERT_EQ(bytes.size(), headerSize + 3 * 36 + 3 * 12 + 3 * 36);
    EXPECT_EQ(bytes[normalsFlagAt], 1);
    EXPECT_EQ(bytes[texFlagAt], 0);
    const std::size_t faceNormals = headerSize + 3 * 36;
    const std::size_t vertexNormals = faceNormals + 3 * 12;
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(floatAt(bytes, faceNormals + i * 4), 1000.0f + static_cast<float>(i));
    for (std::size_t i = 0; i < 27; ++i) EXPECT_EQ(floatAt(bytes, vertexNormals + i * 4), -static_cast<float>(i));
}

TEST(MeshFile, EveryBlockRoundTripsByteForByte) {
    cMesh mesh;
    fill(mesh, {.faces = 3, .normals = true, .tex = true, .animFrames = 4}, std::string(32, 'Q').c_str());
    const std::string bytes = saved(mesh);
    // Each face takes 36 + 12 + 36 + 36 bytes across the four per-face blocks. Each frame record
    // takes 23 floats, which is 3 + 3 + 1 + 16, or 92 bytes.
    ASSERT_EQ(bytes.size(), headerSize + 3 * (36 + 12 + 36 + 36) + 4 * 92);
    EXPECT_EQ(bytes.substr(0, 32), std::string(32, 'Q')) << "a 32-character name has no terminator";
    EXPECT_EQ(bytes.substr(normalsFlagAt, 3), std::string(3, '\1'));
    // Frame records last: position, axis, angle, matrix.
    const std::size_t lastRecord = bytes.size() - 92;
    // The last record is frame 3. Float 0 is position x (30), float 6 is the angle (15), and float
    // 7 + 15 is matrix[15] (315).
    EXPECT_EQ(floatAt(bytes, lastRecord), 30.0f);
    EXPECT_EQ(floatAt(bytes, lastRecord + 6 * 4), 15.0f);
    EXPECT_EQ(floatAt(bytes, lastRecord + 7 * 4 + 15 * 4), 315.0f);

    cMesh back;
    ASSERT_TRUE(loaded(back, bytes));
    expectSameMesh(mesh, back);
    EXPECT_STREQ(back.m_name, std::string(32, 'Q').c_str());
    // Loading sets the vertex count to 1, whatever the source mesh had.
    EXPECT_EQ(back.vertexCount, 1) << "the vertex list is not stored";
    EXPECT_EQ(saved(back), bytes);
}

// Two records concatenated in one stream. Each load consumes exactly one record, and a third load
// at the end of the stream fails.
TEST(MeshFile, RecordsFollowEachOtherInOneStream) {
    cMesh a, b;
    fill(a, {.faces = 1, .normals = true}, "First");
    fill(b, {.faces = 4, .tex = true, .animFrames = 5}, "Second");
    std::istringstream in(saved(a) + saved(b));
    cMesh ra, rb;
    ASSERT_TRUE(ra.loadFromBinFile(in));
    ASSERT_TRUE(rb.loadFromBinFile(in));
    expectSameMesh(a, ra);
    expectSameMesh(b, rb);
    cMesh none;
    EXPECT_FALSE(none.loadFromBinFile(in));
}

TEST(MeshFile, ShortReadsNameTheirField) {
    cMesh mesh;
    fill(mesh, {.faces = 2, .normals = true, .tex = true, .animFrames = 3});
    const std::string bytes = saved(mesh);
    // Block starts for two faces: 72 bytes of faces, 24 of face normals, then 72 each of vertex
    // normals and texture faces.
    const std::size_t faces = headerSize, faceNormals = faces + 72, normals = faceNormals + 24, tface = normals + 72,
                      anim = tface + 72;
    // Each cut length ends inside, or exactly at the start of, the named field. For example, 58
    // falls in the angle at 56..60, 124 is where the normals flag starts, and anim + 91 is one
    // byte short of the first frame record.
    const struct {
        std::size_t length;
        const char* field;
    } cases[] = {
        {0, "m_name"},          {31, "m_name"},         {40, "m_position"},    {50, "m_rot"},
        {58, "m_rotAngle"},     {100, "m_m"},           {124, "bnormals"},     {125, "btex"},
        {126, "banim"},         {128, "m_frames"},      {133, "m_frameMin"},   {135, "m_frameMax"},
        {142, "m_activeFrame"}, {146, "m_faceCount"},   {faces, "m_face"},     {faces + 71, "m_face"},
        {faceNormals + 3, "m_faceNormal"}, {normals + 40, "m_normal"}, {tface, "m_tface"},
        {anim + 91, "m_anim"},  {bytes.size() - 1, "m_anim"},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        cMesh target;
        // The target already holds data, so the checks below show that a failed load clears it
        // rather than leaving old or partial arrays.
        fill(target, {.faces = 1, .normals = true});
        EXPECT_FALSE(loaded(target, bytes.substr(0, c.length))) << c.length;
        // The log line names the field whose read failed, ending in a newline, so a field that is
        // only a prefix of another does not match.
        EXPECT_TRUE(capture.contains(std::string("cMesh::loadFromBinFile: ") + c.field + "\n"))
            << "cut at " << c.length << ":\n" << capture.text();
        // After any failure the mesh is empty, with no vertex normals and zero frames.
        EXPECT_TRUE(target.empty()) << c.length;
        EXPECT_EQ(target.m_normal, nullptr) << c.length;
        EXPECT_EQ(target.m_frames, 0) << c.length;
    }
}

TEST(MeshFile, DamagedHeadersFailBeforeAllocating) {
    cMesh mesh;
    fill(mesh, {.faces = 2, .animFrames = 3});
    const std::string good = saved(mesh);
    struct Case {
        const char* what;
        std::size_t at;
        int value;
        const char* field;
    };
    // Counts that are zero, negative or above the limits are rejected at their own header field.
    // Counts that pass those bounds but exceed the data present fail at the block that follows.
    // Zero faces is refused here, although allocate() accepts it.
    const Case cases[] = {
        {"no frames", framesAt, 0, "m_frames"},
        {"negative frames", framesAt, -3, "m_frames"},
        {"too many frames", framesAt, cMesh::maxFrames + 1, "m_frames"},
        {"frame records the file cannot hold", framesAt, cMesh::maxFrames, "m_anim"},
        {"negative face count", faceCountAt, -1, "m_faceCount"},
        {"no faces", faceCountAt, 0, "m_faceCount"},
        {"absurd face count", faceCountAt, 0x7fffffff, "m_faceCount"},
        {"faces the file cannot hold", faceCountAt, cMesh::maxElements, "m_face"},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        putInt(bytes, c.at, c.value);
        LogCapture capture;
        cMesh target;
        EXPECT_FALSE(loaded(target, bytes)) << c.what;
        EXPECT_TRUE(capture.contains(std::string("cMesh::loadFromBinFile: ") + c.field + "\n"))
            << c.what << ":\n" << capture.text();
        EXPECT_TRUE(target.empty()) << c.what;
    }
    // A flag byte holding anything other than 0 or 1 fails at that flag.
    std::string flag = good;
    flag[texFlagAt] = 2;
    LogCapture capture;
    cMesh target;
    EXPECT_FALSE(loaded(target, flag)) << "a flag byte is 0 or 1";
    EXPECT_TRUE(capture.contains("cMesh::loadFromBinFile: btex\n"));
}

TEST(MeshFile, StoredActiveFrameAndLoopBounds) {
    cMesh mesh;
    fill(mesh, {.faces = 1, .animFrames = 30});
    std::string bytes = saved(mesh);
    // Active frame 57 is past the 30 records, frameMin 20 is valid, and frameMax 99 is too large.
    putInt(bytes, activeFrameAt, 57);
    putInt(bytes, frameMinAt, 20);
    putInt(bytes, frameMaxAt, 99);
    cMesh back;
    ASSERT_TRUE(loaded(back, bytes));
    EXPECT_EQ(back.m_activeFrame, 0);
    // The loop end is cut to the last frame record.
    EXPECT_EQ(back.m_frameMin, 20);
    // 30 records give a last index of 29.
    EXPECT_EQ(back.m_frameMax, 29);

    // The same mesh is loaded a second time; negative bounds become 0.
    putInt(bytes, frameMinAt, -7);
    putInt(bytes, frameMaxAt, -2);
    ASSERT_TRUE(loaded(back, bytes));
    EXPECT_EQ(back.m_frameMin, 0);
    EXPECT_EQ(back.m_frameMax, 0);
}

// The container leaves a cache alone when every record of it reads exactly:
// that must mean the writer would give back the very same bytes.
TEST(MeshFile, ARecordReadsExactlyOnlyWhenWritingItBackChangesNothing) {
    cMesh mesh;
    fill(mesh, {.faces = 2, .normals = true, .tex = true, .animFrames = 6}, "Exact");
    const std::string good = saved(mesh);
    const struct {
        const char* what;
        std::size_t at;
        // -1 is the marker for "unchanged", so no case can patch -1 into the record.
        int value;  // -1: leave the bytes as they are
        bool exact;
    } cases[] = {
        {"as written", 0, -1, true},
        {"a stored active frame", activeFrameAt, 3, false},
        {"a loop end past the last frame", frameMaxAt, 99, false},
        {"a negative loop start", frameMinAt, -5, false},
        {"bytes after the name's end", 20, 0x41414141, false},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        if (c.value != -1) putInt(bytes, c.at, c.value);
        cMesh back;
        ASSERT_TRUE(loaded(back, bytes)) << c.what;
        EXPECT_EQ(back.readExactly(), c.exact) << c.what;
        EXPECT_EQ(saved(back) == bytes, c.exact) << c.what;
    }
    // A disposed mesh never counts as read exactly.
    cMesh disposed;
    ASSERT_TRUE(loaded(disposed, good));
    disposed.dispose();
    EXPECT_FALSE(disposed.readExactly());
}

TEST(MeshFile, NoNormalsStillGivesFaceNormalsForShadows) {
    cMesh mesh;
    ASSERT_TRUE(mesh.allocate(3, 1, 1));
    // Corners (0,0,0), (1,0,0) and (0,1,0) run counter-clockwise in the xy plane. The cross
    // product (1,0,0) x (0,1,0) gives the face normal (0,0,1), whose z the loader must rebuild.
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::copy_n(triangle, 9, mesh.m_face.get());
    mesh.m_normal.reset();
    mesh.m_tface.reset();
    mesh.m_anim.reset();
    cMesh back;
    ASSERT_TRUE(loaded(back, saved(mesh)));
    ASSERT_NE(back.m_faceNormal, nullptr);
    EXPECT_EQ(back.m_faceNormal[2], 1.0f);
}

TEST(MeshFile, SavingReportsFailures) {
    TempDir dir;
    const std::string path = dir.file("kept.m");
    testsupport::writeText(path, "old contents");
    cMesh empty;
    // An empty mesh fails before the file is touched; "old contents" is 12 bytes.
    EXPECT_FALSE(empty.saveToBinFile(path.c_str()));
    EXPECT_EQ(testsupport::readBytes(path).size(), 12u) << "an empty mesh leaves the file alone";

    cMesh mesh;
    fill(mesh, {});
    ASSERT_TRUE(mesh.saveToBinFile(path.c_str()));
    cMesh back;
    ASSERT_TRUE(back.loadFromBinFile(path.c_str()));
    EXPECT_FALSE(back.loadFromBinFile(dir.file("none.m").c_str()));
    // A FIFO at the path must be refused by its file type, with a log line, rather than read.
    ASSERT_EQ(mkfifo(dir.file("pipe.m").c_str(), 0600), 0);
    {
        LogCapture pipeLog;
        EXPECT_FALSE(back.loadFromBinFile(dir.file("pipe.m").c_str())) << "a pipe is not opened";
        EXPECT_TRUE(pipeLog.contains("not a regular file\n"));
    }

    LogCapture capture;
    // A stream with no buffer fails every write. Both the first field and a later one are logged,
    // so saving reports each failed field instead of stopping at the first.
    std::ostream broken(nullptr);
    EXPECT_FALSE(mesh.saveToBinFile(broken));
    EXPECT_TRUE(capture.contains("cMesh::saveToBinFile: m_name\n"));
    EXPECT_TRUE(capture.contains("cMesh::saveToBinFile: m_face\n")) << "writing goes on after a failed field";
    // The full-device case runs only where that device exists.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(mesh.saveToBinFile("/dev/full")) << "disk full";
    }
}

// ---------------------------------------------------------------------------
// Life cycle, description, playback

TEST(MeshLifecycle, DisposeKeepsTheNodeAndLogs) {
    cMesh mesh;
    fill(mesh, {.faces = 2, .tex = true, .animFrames = 3}, "Kept");
    // The nonzero active frame checks that dispose() resets it.
    mesh.m_activeFrame = 2;
    LogCapture capture;
    mesh.dispose();
    // dispose() logs an entry line and an exit line, each with the mesh name.
    EXPECT_EQ(capture.text(), "DEBUG : mesh : cMesh::+dispose() - Kept\nDEBUG : mesh : cMesh::-dispose() - Kept\n");
    EXPECT_TRUE(mesh.empty());
    EXPECT_EQ(mesh.m_tface, nullptr);
    EXPECT_EQ(mesh.m_anim, nullptr);
    EXPECT_EQ(mesh.shadowVolume, nullptr);
    // Arrays and counts are cleared, while the name, position, loop bounds and matrix stay as they
    // were.
    EXPECT_EQ(mesh.vertexCount + mesh.m_faceCount + mesh.m_frames + mesh.m_activeFrame, 0);
    EXPECT_STREQ(mesh.m_name, "Kept");
    EXPECT_EQ(mesh.m_position[0], 1.5f);
    EXPECT_EQ(mesh.m_frameMax, 3);
    EXPECT_EQ(mesh.m_m[15], 4.5f);

    cMesh unnamed;
    capture.clear();
    unnamed.dispose();
    // A mesh that was never named logs NULL in place of the name.
    EXPECT_TRUE(capture.contains("cMesh::+dispose() - NULL\n"));
}

TEST(MeshLifecycle, AllocateRefusesImpossibleCounts) {
    cMesh mesh;
    // Negative counts, zero or negative frames, and counts above maxElements or maxFrames are each
    // refused, and the mesh stays empty.
    const int cases[][3] = {{-1, 1, 1},  {1, -1, 1}, {1, 1, 0}, {1, 1, -1}, {cMesh::maxElements + 1, 1, 1},
                            {1, cMesh::maxElements + 1, 1}, {1, 1, cMesh::maxFrames + 1}};
    for (const auto& c : cases) {
        EXPECT_FALSE(mesh.allocate(c[0], c[1], c[2])) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_TRUE(mesh.empty());
    }
    mesh.m_position[1] = 4.0f;
    mesh.m_rot[0] = 0.01f;
    mesh.m_rotAngle = 45.0f;
    // Zero faces with three frames is accepted and still allocates a face array.
    ASSERT_TRUE(mesh.allocate(2, 0, 3));
    EXPECT_NE(mesh.m_face, nullptr) << "a mesh without faces still exists";
    // Every frame record starts at m_position. Only frame 0 takes m_rotAngle and m_rot; later
    // frames start with no rotation.
    EXPECT_EQ(mesh.m_anim[2].position[1], 4.0f);
    EXPECT_EQ(mesh.m_anim[0].rotAngle, 45.0f);
    EXPECT_EQ(mesh.m_anim[0].rotAxis[0], 0.01f);
    EXPECT_EQ(mesh.m_anim[1].rotAngle, 0.0f);
    EXPECT_EQ(mesh.m_anim[1].rotAxis[0], 0.0f);
}

TEST(MeshLifecycle, DumpOfACachedMesh) {
    cMesh mesh;
    fill(mesh, {.faces = 2, .normals = true, .animFrames = 3}, "Dumped");
    cMesh back;
    ASSERT_TRUE(loaded(back, saved(mesh)));
    LogCapture capture;
    // frameMax is printed as 2, not the 3 that fill() set, because loading cuts it to the last of
    // three records. Floats are printed with three decimals.
    back.dump();
    const std::string text = capture.text();
    EXPECT_NE(text.find("\n- cMesh -------------------\n name: Dumped\n vertices: 1\n faces: 2\n frames: 3\n"
                        " ANIMATION NORMALS\n frameMin = 1\n frameMax = 2\n activeFrame = 0\n"
                        " position = [ 1.500, -2.000, 0.250 ]\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" matrix:\n -3.000 -2.500 -2.000 -1.500 \n -1.000"), std::string::npos) << text;
}

TEST(MeshPlayback, RunsToTheLoopEndThenLoops) {
    cMesh mesh;
    // 120 frame records, with the loop set to 20..99 below.
    ASSERT_TRUE(mesh.allocate(1, 1, 120));
    mesh.m_frameMin = 20;
    mesh.m_frameMax = 99;
    std::vector<int> drawn;
    // Playback starts at active frame 0 and runs up to 99 before wrapping to 20. The 185 calls
    // cover 100 + 80 + 5 frames.
    for (int i = 0; i < 185; ++i) drawn.push_back(mesh.nextPlaybackFrame());
    std::vector<int> expected;
    for (int i = 0; i <= 99; ++i) expected.push_back(i);
    for (int i = 20; i <= 99; ++i) expected.push_back(i);
    for (int i = 20; i < 25; ++i) expected.push_back(i);
    EXPECT_EQ(drawn, expected);

    // Bounds set past the records afterwards still stay inside them.
    mesh.m_frameMax = 500;
    mesh.m_activeFrame = 118;
    EXPECT_EQ(mesh.nextPlaybackFrame(), 118);
    EXPECT_EQ(mesh.nextPlaybackFrame(), 119);
    EXPECT_EQ(mesh.nextPlaybackFrame(), 20);
    mesh.m_anim.reset();
    // Without records the result is -1.
    EXPECT_EQ(mesh.nextPlaybackFrame(), -1) << "no frame records, no playback";
}

TEST(MeshMatrices, TranslationAndRotationOrder) {
    cMesh mesh;
    mesh.m_position[0] = 1.0f;
    mesh.m_rot[2] = 0.0f;  // zero axis: no rotation, whatever the angle
    mesh.m_rotAngle = 90.0f;
    // Two frames. Frame 0 has no rotation axis and frame 1 turns 90 degrees about z. glRotatef
    // normalises its axis, so 0.01 acts as a unit direction.
    ASSERT_TRUE(mesh.allocate(1, 1, 2));
    mesh.m_anim[0].position[0] = 5.0f;
    mesh.m_anim[1].position[0] = 0.0f;
    mesh.m_anim[1].position[1] = 2.0f;
    mesh.m_anim[1].rotAxis[2] = 0.01f;
    mesh.m_anim[1].rotAngle = 90.0f;
    mesh.computeFrameMatrices();
    // Frame 0 is a pure translation: its position 5 minus m_position 1 gives 4 in element 12. The
    // layout is OpenGL column-major, with the translation in elements 12..14.
    const float frame0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(mesh.m_anim[0].matrix[i], frame0[i]) << i;
    // Frame 1: translate (0, 2, 0), rotate -90 about z, translate (-1, 0, 0):
    // the point (1, 0, 0) lands on (0, 2, 0), the point (2, 0, 0) on (0, 1, 0).
    const float* m = mesh.m_anim[1].matrix;
    // Applying x and y of the matrix to (2,0,0) and (1,0,0) checks the composed result without
    // fixing each element.
    EXPECT_NEAR(m[0] * 2 + m[12], 0.0f, 1e-6f);
    EXPECT_NEAR(m[1] * 2 + m[13], 1.0f, 1e-6f);
    EXPECT_NEAR(m[0] * 1 + m[12], 0.0f, 1e-6f);
    EXPECT_NEAR(m[1] * 1 + m[13], 2.0f, 1e-6f);
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// The orthographic view maps -1..1 on x and y to the window. Lighting, texturing, depth test and
// culling are off, so the current colour alone decides a pixel and both windings draw.
class MeshGL : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }

    // The drawing cases expect depth 1 afterwards, so every matrix a draw call pushes must be
    // popped.
    static int stackDepth() {
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        return depth;
    }

    // Pixel of the 256 x 256 window at world (x, y) of the -1 .. 1 square.
    static std::array<std::uint8_t, 4> pixelAt(float x, float y) {
        // Maps -1..1 onto pixels 0..256. For example, x = -0.25 gives 0.75 * 128 = 96.
        return testsupport::readPixel(static_cast<int>((x + 1) * 128), static_cast<int>((y + 1) * 128));
    }
    // Threshold checks rather than exact values, so any strongly red or dark pixel passes.
    static bool isRed(const std::array<std::uint8_t, 4>& p) { return p[0] > 200 && p[1] < 50 && p[2] < 50; }
    static bool isBlack(const std::array<std::uint8_t, 4>& p) { return p[0] < 50 && p[1] < 50 && p[2] < 50; }
};

// One triangle covering the middle of the view (file units are 100 x world),
// moving to the right by 1 from frame 1 on.
const char* animatedModel =
    "*3DSMAX_ASCIIEXPORT\t200\n"
    "*SCENE {\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME 3\n\t*SCENE_TICKSPERFRAME 160\n}\n"
    "*GEOMOBJECT {\n\t*NODE_NAME \"Shard\"\n\t*NODE_TM {\n"
    "\t\t*TM_ROW0 1 0 0\n\t\t*TM_ROW1 0 1 0\n\t\t*TM_ROW2 0 0 1\n\t\t*TM_ROW3 0 0 0\n"
    "\t\t*TM_POS 0 0 0\n\t\t*TM_ROTAXIS 0 0 0\n\t\t*TM_ROTANGLE 0\n\t}\n"
    "\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n"
    "\t\t*MESH_VERTEX_LIST {\n\t\t\t*MESH_VERTEX 0 -50 -50 0\n\t\t\t*MESH_VERTEX 1 50 -50 0\n"
    "\t\t\t*MESH_VERTEX 2 -50 50 0\n\t\t}\n"
    "\t\t*MESH_FACE_LIST {\n\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1\n\t\t}\n"
    "\t\t*MESH_NUMTVERTEX 3\n\t\t*MESH_TVERTLIST {\n\t\t\t*MESH_TVERT 0 0 0 0\n\t\t\t*MESH_TVERT 1 1 0 0\n"
    "\t\t\t*MESH_TVERT 2 0 1 0\n\t\t}\n\t\t*MESH_TFACELIST {\n\t\t\t*MESH_TFACE 0 0 1 2\n\t\t}\n"
    "\t\t*MESH_NORMALS {\n\t\t\t*MESH_FACENORMAL 0 0 0 1\n\t\t\t\t*MESH_VERTEXNORMAL 0 0 0 1\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 1 0 0 1\n\t\t\t\t*MESH_VERTEXNORMAL 2 0 0 1\n\t\t}\n\t}\n"
    "\t*TM_ANIMATION {\n\t\t*NODE_NAME \"Shard\"\n\t\t*CONTROL_POS_TRACK {\n"
    "\t\t\t*CONTROL_POS_SAMPLE 0 0 0 0\n\t\t\t*CONTROL_POS_SAMPLE 160 100 0 0\n\t\t}\n\t}\n}\n";

} // namespace

// The expected matrix is built on the GL stack as a translation to the frame's position, then the
// negated rotation of every frame from i back to 0, then m_rot, then a translation by -m_position.
// So frame i's matrix includes all earlier frame rotations.
TEST_F(MeshGL, FrameMatricesMatchTheMatrixStack) {
    cMesh mesh;
    mesh.m_position[0] = 0.3f;
    mesh.m_position[2] = -1.2f;
    mesh.m_rot[0] = 0.004f;
    mesh.m_rot[1] = 0.01f;
    mesh.m_rotAngle = 37.0f;
    const int frames = 6;
    ASSERT_TRUE(mesh.allocate(1, 1, frames));
    for (int f = 0; f < frames; ++f) {
        mesh.m_anim[f].position[0] = 0.1f * static_cast<float>(f);
        mesh.m_anim[f].position[1] = -0.2f * static_cast<float>(f);
        mesh.m_anim[f].rotAxis[0] = f % 3 == 0 ? 0.01f : 0.0f;
        mesh.m_anim[f].rotAxis[1] = f == 4 ? 0.0f : 0.005f * static_cast<float>(f);  // frame 4: zero axis
        mesh.m_anim[f].rotAxis[2] = f % 3 == 0 || f == 4 ? 0.0f : 0.02f;
        mesh.m_anim[f].rotAngle = 12.5f * static_cast<float>(f + 1);
    }
    mesh.computeFrameMatrices();

    glMatrixMode(GL_MODELVIEW);
    // The push and pop keep the fixture's modelview stack as it was for later drawing.
    glPushMatrix();
    for (int i = 0; i < frames; ++i) {
        glLoadIdentity();
        glTranslatef(mesh.m_anim[i].position[0], mesh.m_anim[i].position[1], mesh.m_anim[i].position[2]);
        for (int j = i; j >= 0; --j) {
            const cMesh::FrameRecord& r = mesh.m_anim[j];
            glRotatef(-r.rotAngle, r.rotAxis[0], r.rotAxis[1], r.rotAxis[2]);
        }
        glRotatef(mesh.m_rotAngle, mesh.m_rot[0], mesh.m_rot[1], mesh.m_rot[2]);
        glTranslatef(-mesh.m_position[0], -mesh.m_position[1], -mesh.m_position[2]);
        float expected[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, expected);
        // A 2e-6 tolerance allows for float differences between the mesh's arithmetic and the GL
        // stack.
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(mesh.m_anim[i].matrix[k], expected[k], 2e-6f) << i << " " << k;
    }
    glPopMatrix();
}

// Text model to cache and back. Both meshes must match exactly and draw the same frames. File
// units of 50 become 0.5 in world space, and the position sample at tick 160 is frame 1 moved
// right by 1.
TEST_F(MeshGL, ModelTextCachesReloadsAndDraws) {
    TempDir dir;
    const std::string text = dir.file("shard.ASE");
    const std::string cache = dir.file("shard.m");
    testsupport::writeText(text, animatedModel);
    cMesh fromText;
    ASSERT_TRUE(fromText.loadFromASE(text.c_str(), 0, "Shard"));
    ASSERT_NE(fromText.m_anim, nullptr);
    ASSERT_NE(fromText.m_tface, nullptr);
    ASSERT_NE(fromText.m_normal, nullptr);
    ASSERT_TRUE(fromText.saveToBinFile(cache.c_str()));
    cMesh fromCache;
    ASSERT_TRUE(fromCache.loadFromBinFile(cache.c_str()));
    expectSameMesh(fromText, fromCache);

    for (cMesh* mesh : {&fromText, &fromCache}) {
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 0, 0);
        mesh->render(0);
        // The triangle (-0.5,-0.5), (0.5,-0.5), (-0.5,0.5) has the hypotenuse x + y = 0.
        // (-0.25,-0.25) lies inside it and (0.25,0.25) lies outside.
        EXPECT_TRUE(isRed(pixelAt(-0.25f, -0.25f)));
        EXPECT_TRUE(isBlack(pixelAt(0.25f, 0.25f))) << "beyond the hypotenuse";
        EXPECT_TRUE(isBlack(pixelAt(0.75f, -0.25f)));

        glClear(GL_COLOR_BUFFER_BIT);
        mesh->render(1);  // moved right by one
        EXPECT_TRUE(isBlack(pixelAt(-0.25f, -0.25f)));
        // Moved by 1, the triangle spans (0.5,-0.5), (1.5,-0.5), (0.5,0.5), so (0.75,-0.25) is
        // inside it.
        EXPECT_TRUE(isRed(pixelAt(0.75f, -0.25f)));

        glClear(GL_COLOR_BUFFER_BIT);
        mesh->render(7);  // past the last frame: the last one
        EXPECT_TRUE(isRed(pixelAt(0.75f, -0.25f)));
        EXPECT_EQ(stackDepth(), 1);
    }

    // Automatic playback: frame 0 first, then the moved frames.
    glClear(GL_COLOR_BUFFER_BIT);
    // -1 means automatic playback. Each call draws the active frame and then advances it, so after
    // two calls the active frame is 2.
    fromCache.render(-1);
    EXPECT_TRUE(isRed(pixelAt(-0.25f, -0.25f)));
    glClear(GL_COLOR_BUFFER_BIT);
    fromCache.render(-1);
    EXPECT_TRUE(isRed(pixelAt(0.75f, -0.25f)));
    EXPECT_EQ(fromCache.m_activeFrame, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A mesh loaded and then disposed leaves the view black. Drawing with -1 does not advance the
// active frame.
TEST_F(MeshGL, DisposedMeshDrawsNothing) {
    TempDir dir;
    testsupport::writeText(dir.file("shard.ASE"), animatedModel);
    cMesh mesh;
    ASSERT_TRUE(mesh.loadFromASE(dir.file("shard.ASE").c_str(), 0, nullptr));
    mesh.dispose();
    glColor3f(1, 0, 0);
    mesh.render(-1);
    mesh.renderMultiTexture(0);
    mesh.renderShadowVolume(0, 0, 5, Matrix());
    EXPECT_TRUE(isBlack(pixelAt(-0.25f, -0.25f)));
    EXPECT_EQ(stackDepth(), 1);
    EXPECT_EQ(mesh.m_activeFrame, 0);
}

// After multitexture drawing, client unit 0 must be active again and the texture coordinate arrays
// of units 0 and 1 off, along with the vertex and normal arrays.
TEST_F(MeshGL, MultiTextureLeavesUnitZeroActiveAndArraysOff) {
    TempDir dir;
    testsupport::writeText(dir.file("shard.ASE"), animatedModel);
    cMesh mesh;
    ASSERT_TRUE(mesh.loadFromASE(dir.file("shard.ASE").c_str(), 0, nullptr));
    glColor3f(1, 0, 0);
    mesh.renderMultiTexture(0);
    EXPECT_TRUE(isRed(pixelAt(-0.25f, -0.25f)));
    GLint unit = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A single face at z = 0 facing +z. Whether it is drawn depends on the light's side of the face
// after the matrix is applied.
TEST_F(MeshGL, ShadowVolumeDrawsOnlyFacesTowardsTheLight) {
    cMesh mesh;
    ASSERT_TRUE(mesh.allocate(3, 1, 1));
    const float triangle[9] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0};
    std::copy_n(triangle, 9, mesh.m_face.get());
    mesh.m_faceNormal[2] = 1.0f;  // facing +z
    mesh.allocateShadowBuffer();

    // The light above (+z) sees the face: it is drawn (in the colour the
    // normal marker ended with, magenta); its volume is edge-on to this view.
    mesh.renderShadowVolume(0, 0, 5, Matrix());
    // The face colour comes from the drawing code itself, not from glColor.
    const auto lit = pixelAt(-0.25f, -0.25f);
    EXPECT_GT(lit[0], 200);
    EXPECT_GT(lit[2], 200);
    // The volume is extruded along z, the viewing direction, so nothing shows outside the face.
    EXPECT_TRUE(isBlack(pixelAt(0.75f, 0.75f)));
    EXPECT_EQ(stackDepth(), 1);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    // The light-space copy is the face moved by the matrix, minus the light.
    EXPECT_FLOAT_EQ(mesh.lightSpaceFaces[2], -5.0f);

    // Below the face it is turned away: nothing is drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    // With the light at z = -5 the face points away from it and nothing is drawn.
    mesh.renderShadowVolume(0, 0, -5, Matrix());
    EXPECT_TRUE(isBlack(pixelAt(-0.25f, -0.25f)));

    // The matrix moves the face before the test: shifted by 3 in x.
    glClear(GL_COLOR_BUFFER_BIT);
    Matrix moved;
    moved.setTranslation(3, 0, 0);
    mesh.renderShadowVolume(0, 0, 5, moved);
    // The first corner x, -0.5, shifted by 3 and minus light x 0, gives 2.5. The face then lies
    // outside the view, so the pixel stays black.
    EXPECT_FLOAT_EQ(mesh.lightSpaceFaces[0], 2.5f);
    EXPECT_TRUE(isBlack(pixelAt(-0.25f, -0.25f)));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The three side quads of a lit face, in the order the stencil pass relies
// on: edges A-C, C-B and B-A, each near (w = 1) then extruded away from the
// light (w = 0).
TEST_F(MeshGL, ShadowVolumeSideQuadsFollowTheFaceEdges) {
    cMesh mesh;
    ASSERT_TRUE(mesh.allocate(3, 2, 1));
    const float faces[18] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0,   // towards the light
                             1, 1, 0, 2, 1, 0, 1, 2, 0};                         // turned away
    std::copy_n(faces, 18, mesh.m_face.get());
    mesh.m_faceNormal[2] = 1.0f;
    mesh.m_faceNormal[5] = -1.0f;
    mesh.allocateShadowBuffer();
    // Each face has 48 floats: three quads of four vertices with four components. Filling the
    // buffer with 99 shows which floats get written.
    std::fill_n(mesh.shadowVolume.get(), 2 * 48, 99.0f);
    mesh.renderShadowVolume(0, 0, 5, Matrix());

    // Light-space corners: the face minus the light at (0, 0, 5).
    const float a[3] = {-0.5f, -0.5f, -5}, b[3] = {0.5f, -0.5f, -5}, c[3] = {-0.5f, 0.5f, -5};
    // Edge A-C comes first, then C-B, then B-A. Each edge is given as both near corners at w = 1,
    // then the same corners reversed at w = 0.
    const struct {
        const float* corner;
        float w;
    } expected[12] = {{a, 1}, {c, 1}, {c, 0}, {a, 0}, {c, 1}, {b, 1}, {b, 0}, {c, 0}, {b, 1}, {a, 1}, {a, 0}, {b, 0}};
    const float* volume = mesh.shadowVolume.get();
    for (int v = 0; v < 12; ++v) {
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(volume[v * 4 + k], expected[v].corner[k]) << v << " " << k;
        EXPECT_EQ(volume[v * 4 + 3], expected[v].w) << v;
    }
    // The face turned away adds nothing: the rest of the buffer is untouched.
    for (int i = 48; i < 96; ++i) EXPECT_EQ(volume[i], 99.0f) << i;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
