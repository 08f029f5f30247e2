#pragma once
// Every 3-D model of the game: the soldier's eight body parts at four levels
// of detail, the muzzle flame and three kinds of tree (stem and top). Loaded
// once at start-up from the binary caches when they open, else from the ASE
// text exports; the caches are then written again.

#include "assets/Mesh.h"

class cMeshCont {
public:
    static constexpr int partCount = 8;
    static constexpr int lodCount = 4;
    static constexpr int treeKinds = 3;
    static constexpr int meshCount = partCount * lodCount + 1 + treeKinds * 2;  // 39

    enum Part { Head, LeftHand, RightHand, Pistol, LeftFoot, RightFoot, BazookaOn, BazookaOff };

    cMeshCont();
    ~cMeshCont();

    void load();
    void dispose();

    cMesh& part(int part, int lod) { return meshes[part * lodCount + lod]; }
    cMesh& flame() { return meshes[partCount * lodCount]; }
    cMesh& treeStem(int kind) { return meshes[partCount * lodCount + 1 + kind * 2]; }
    cMesh& treeTop(int kind) { return meshes[partCount * lodCount + 2 + kind * 2]; }

    cMesh meshes[meshCount];
    const char* modelFiles[4];
};
