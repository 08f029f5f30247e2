#pragma once
// One rigid triangle model: unindexed faces ready for vertex arrays, optional
// normals and texture coordinates, its node transform and optional per-frame
// animation matrices. Filled from an ASE text export or from its binary `.m`
// record; drawn with client-side arrays; builds stencil shadow volumes.

#include "utils/Math.h"

#include <cstdint>
#include <iosfwd>

class cMesh {
public:
    static constexpr int frameRecordFloats = 23;
    static constexpr int headerBytes = 147;

    cMesh();
    ~cMesh();
    cMesh(const cMesh&) = delete;
    cMesh& operator=(const cMesh&) = delete;

    void dispose();
    bool allocate(int vertexCount, int faceCount, int frames);
    void allocateShadowBuffer();

    bool loadFromASE(const char* path, std::uint8_t index, const char* name);
    bool saveToBinFile(const char* path) const;
    bool saveToBinFile(std::ostream& out) const;
    bool loadFromBinFile(const char* path);
    bool loadFromBinFile(std::istream& in);

    void computeFrameMatrices();
    void render(int frame);
    void renderMultiTexture(int frame);
    void renderShadowVolume(float lightX, float lightY, float lightZ, const Matrix& matrix);
    void dump() const;

    bool empty() const { return m_face == nullptr; }

    // Fields (arrays owned by the mesh; per-face arrays have m_faceCount entries).
    float* vertices = nullptr;        // vertex list, 3 floats each
    int vertexCount = 0;
    float* shadowVolume = nullptr;    // m_faceCount * 12 vertices * 4 floats
    float* m_face = nullptr;          // 9 floats per face
    float* lightSpaceFaces = nullptr; // 9 floats per face
    int m_faceCount = 0;
    float* m_faceNormal = nullptr;    // 3 floats per face
    float* m_tface = nullptr;         // 9 floats per face, may be null
    float* m_normal = nullptr;        // 9 floats per face, may be null
    float* m_anim = nullptr;          // m_frames records of 23 floats, may be null
    int m_frames = 0;
    int m_frameMin = 0;
    int m_frameMax = 0;
    int m_activeFrame = 0;
    char m_name[33] = {};
    float m_m[16] = {};
    float m_position[3] = {};
    float m_rot[3] = {};
    float m_rotAngle = 0.0f;

private:
    void renderArrays(int frame, bool multiTexture);
};
