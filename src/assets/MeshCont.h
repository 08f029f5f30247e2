#pragma once
// Every 3-D model of the game: the soldier's eight body parts at four levels
// of detail, the muzzle flame and three kinds of tree (stem and top). Loaded
// once at start-up, main thread, with the data folder as working directory.
//
// Cache rule: each group of meshes (one level of detail, the flame, the
// trees) is read from its binary cache "models/<file>.m" when that opens and
// reads cleanly, else from the ASE text export beside it. Afterwards every
// group whose meshes all loaded brings its cache up to date (a file that
// already holds exactly these records is not written again); a group with a
// missing mesh leaves its old cache file untouched, because a cache file is a
// plain run of mesh records that its readers count by position.

#include "assets/Mesh.h"

#include <array>

class cMeshCont {
public:
    static constexpr int partCount = 8;
    static constexpr int lodCount = 4;
    static constexpr int treeKinds = 3;
    static constexpr int meshCount = partCount * lodCount + 1 + treeKinds * 2;  // 39

    enum Part { Head, LeftHand, RightHand, Pistol, LeftFoot, RightFoot, BazookaOn, BazookaOff };

    cMeshCont();
    ~cMeshCont();
    cMeshCont(const cMeshCont&) = delete;
    cMeshCont& operator=(const cMeshCont&) = delete;

    void load();
    void dispose();

    // Body part `part` (Part) at level of detail `lod` (0 = most detailed).
    cMesh& part(int part, int lod) { return meshes[part * lodCount + lod]; }
    const cMesh& part(int part, int lod) const { return meshes[part * lodCount + lod]; }
    cMesh& flame() { return meshes[partCount * lodCount]; }
    const cMesh& flame() const { return meshes[partCount * lodCount]; }
    // Tree kinds 0, 1, 2 (the files' Tree1 .. Tree3).
    cMesh& treeStem(int kind) { return meshes[partCount * lodCount + 1 + kind * 2]; }
    const cMesh& treeStem(int kind) const { return meshes[partCount * lodCount + 1 + kind * 2]; }
    cMesh& treeTop(int kind) { return meshes[partCount * lodCount + 2 + kind * 2]; }
    const cMesh& treeTop(int kind) const { return meshes[partCount * lodCount + 2 + kind * 2]; }

    // Meshes part-major: part * lodCount + lod, then the flame, then stem and
    // top of each tree kind.
    std::array<cMesh, meshCount> meshes;
    // The body-part model texts, one per level of detail.
    std::array<const char*, lodCount> modelFiles;
};
