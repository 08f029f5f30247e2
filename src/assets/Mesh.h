#pragma once
// One rigid triangle model: unindexed faces ready for vertex arrays, optional
// normals and texture coordinates, its node transform and optional per-frame
// animation matrices. Filled from an ASE text export or from its binary `.m`
// record; drawn with client-side arrays; builds stencil shadow volumes.
//
// Loading needs no GL context (the frame matrices are computed on the CPU);
// the render operations need the game's context current. Main thread only.
//
// The `.m` record (little-endian, no padding): name (32 bytes), position (3
// floats), rotation axis (3 floats), angle (float), node matrix (16 floats),
// three flag bytes (normals, texture coordinates, frame records), frames,
// frameMin, frameMax, activeFrame, faceCount (int32 each) = 147 bytes; then
// the faces, the face and vertex normals, the texture coordinates and the
// frame records, each block present as its flag says.

#include "utils/Math.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

class AseObjectIndex;

class cMesh {
public:
    // One animation frame; also the on-disk frame record (23 floats).
    struct FrameRecord {
        float position[3];
        float rotAxis[3];
        float rotAngle;  // degrees
        float matrix[16];  // column-major, ready for glMultMatrixf
    };
    static_assert(sizeof(FrameRecord) == 23 * sizeof(float));

    static constexpr int frameRecordFloats = 23;
    static constexpr int headerBytes = 147;
    static constexpr std::size_t nameSize = 32;  // characters, plus the NUL of m_name
    // Counts beyond these are refused before anything is allocated: no model
    // of the game comes near them, and a damaged file must not allocate
    // gigabytes. Frames are held lower because every frame's matrix chains
    // the rotations of all frames before it.
    static constexpr int maxElements = 1000000;
    static constexpr int maxFrames = 10000;

    cMesh();
    ~cMesh();
    cMesh(const cMesh&) = delete;
    cMesh& operator=(const cMesh&) = delete;

    void dispose();
    bool allocate(int vertexCount, int faceCount, int frames);
    void allocateShadowBuffer();

    bool loadFromASE(const char* path, std::uint8_t index, const char* name);
    // The same from a model text already in memory; `path` names it in the
    // log. With an index of the text, an object is found without a rescan.
    bool loadFromASEText(std::string_view text, const char* path, std::uint8_t index, const char* name,
                         const AseObjectIndex* objects = nullptr);
    // The whole model text of a regular file; false (logged) when it cannot be read.
    static bool readModelText(const char* path, std::string& text);
    bool saveToBinFile(const char* path) const;
    bool saveToBinFile(std::ostream& out) const;
    bool loadFromBinFile(const char* path);
    bool loadFromBinFile(std::istream& in);
    // True after a cache record was read that saveToBinFile would write back
    // byte for byte (no field was dropped, clamped or cut on the way in).
    bool readExactly() const { return m_readExactly; }

    void computeFrameMatrices();
    void render(int frame);
    void renderMultiTexture(int frame);
    void renderShadowVolume(float lightX, float lightY, float lightZ, const Matrix& matrix);
    void dump() const;

    // The frame that automatic playback draws next; advances m_activeFrame.
    // Always a valid frame record index when the mesh has frame records.
    int nextPlaybackFrame();

    bool empty() const { return m_face == nullptr; }
    bool hasAnimation() const { return m_anim != nullptr; }

    // Fields (arrays owned by the mesh; per-face arrays have m_faceCount entries).
    std::unique_ptr<float[]> vertices;        // vertex list, 3 floats each
    int vertexCount = 0;
    std::unique_ptr<float[]> shadowVolume;    // m_faceCount * 12 vertices * 4 floats
    std::unique_ptr<float[]> m_face;          // 9 floats per face
    std::unique_ptr<float[]> lightSpaceFaces; // 9 floats per face
    int m_faceCount = 0;
    std::unique_ptr<float[]> m_faceNormal;    // 3 floats per face
    std::unique_ptr<float[]> m_tface;         // 9 floats per face, may be null
    std::unique_ptr<float[]> m_normal;        // 9 floats per face, may be null
    std::unique_ptr<FrameRecord[]> m_anim;    // m_frames records, may be null
    int m_frames = 0;
    int m_frameMin = 0;
    int m_frameMax = 0;
    int m_activeFrame = 0;
    char m_name[nameSize + 1] = {};
    float m_m[16] = {};
    float m_position[3] = {};
    float m_rot[3] = {};
    float m_rotAngle = 0.0f;

private:
    bool m_readExactly = false;
    bool parseASE(std::string_view text, const char* path, std::uint8_t index, const char* name,
                  const AseObjectIndex* objects);
    void renderArrays(int frame, bool multiTexture);
    void computeFaceNormals();
    void clampPlaybackLoop();
    const char* logName() const { return m_name[0] ? m_name : "NULL"; }
};
