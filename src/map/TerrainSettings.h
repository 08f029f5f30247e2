#pragma once
// What the terrain takes from the level that owns it: where it is seen from,
// the sun that lights it, the picture its mini-map colours go into, and the
// drawing switches. The level's settings block keeps one of these current;
// the map only reads it (and writes the mini-map picture while it is built).

class Image;
class Sun;
struct TerrainView;

struct TerrainSettings {
    const TerrainView* view = nullptr;  // null: the surface and water are not drawn
    const Sun* sun = nullptr;           // null: a default sun
    Image* miniMap = nullptr;           // null: no mini-map colours are kept
    bool cascadeAreas = false;          // areas lifted apart for inspection
    bool dynamicLOD = false;            // detail chosen per area by distance
    bool normals = false;               // normal lines drawn over the surface
    bool renderTrees = true;
};
