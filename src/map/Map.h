#pragma once
// The terrain of one level: a grid of vertices, one per pixel of the level's
// height map, with height, ground type and colour, the trees standing on it,
// the six-scale triangulation in 25 x 25 areas with its GPU buffers, the
// water meshes, and the queries the gameplay asks (height and ground type
// under a point). Map space: x = column, y = row, z = height up; one grid
// step is one world unit.
//
// The level sets the mesh container (tree models) and its terrain settings
// (switches, mini-map picture, view and sun links) before `create`. The
// queries need no GL; construction and drawing need the game's context
// current. Main thread only.

#include "map/Area.h"
#include "map/MapUtils.h"
#include "map/TerrainSettings.h"
#include "openGL/GL.h"
#include "utils/Math.h"

#include <array>
#include <cstdint>
#include <vector>

class Image;
class cMeshCont;

struct MapTree {
    std::int32_t kind = 0;         // 0, 1 or 2: which tree model pair
    float position[3] = {};        // where the models are drawn
};

// A finest-scale triangle of the immediate-mode path.
struct MapTriangle {
    MapVertex* corners[3];
};

class cMap {
public:
    static constexpr int scaleCount = MapVertex::scaleCount;
    static constexpr std::int32_t groundType = 0;
    static constexpr std::int32_t waterType = 1;
    static constexpr std::int32_t forestType = 2;
    static constexpr std::int32_t offMapType = 5;
    // What a map without settings uses: nothing in view, default switches.
    static inline const TerrainSettings defaultSettings{};

    cMap();
    ~cMap();
    cMap(const cMap&) = delete;
    cMap& operator=(const cMap&) = delete;

    void setMeshes(cMeshCont* meshContainer) { meshes = meshContainer; }
    void setSettings(const TerrainSettings* terrainSettings) { settings = terrainSettings ? terrainSettings : &defaultSettings; }

    // Construction (Map.cpp).
    bool create(const Image& heightMap, const Image& objectMap);
    bool buildFromBitmaps(const Image& heightMap, const Image& objectMap);
    void resize(int newWidth, int newHeight);
    void makeSmooth(int passes);
    void smooth(int passes);
    void generateTrees();
    void updateTrees();
    void dispose();

    float getHeight(float x, float y) const;
    int getType(float x, float y) const;
    void getTypeAndHeight(float x, float y, int& type, float& heightOut) const;
    int typeAt(int column, int row) const;   // a vertex inside the map
    float groundAt(int column, int row) const;  // its height, the water surface on water

    // Triangulation and level of detail.
    std::vector<IndexTriple> createScaleTriangles(int step) const;
    void countAllEBONormals();
    void createWaterVBO();
    void cycleScale();
    // The water scale for a view: the map's scale, or by distance with dynamic LOD.
    int waterScaleFor(const float eye[3], const float focus[3], bool dynamicLOD) const;

    // Drawing (MapDraw.cpp). view: two points (minimum, maximum), unused.
    void render(const Point2D<float>* view, bool shadowPass);
    void drawSurface(bool shadowPass);
    void drawTriangleList(bool shadowPass);
    void drawWater();
    // rect: two points (minimum, maximum corner); null draws every tree.
    void drawTrees(const Point2D<float>* rect, const float light[3], int density, bool shadowPass);
    void setHighlight(int col, int row);

    bool hasRows() const { return !rows.empty(); }
    MapVertex& vertexAt(int column, int row) { return rows[static_cast<std::size_t>(row)][column]; }
    const MapVertex& vertexAt(int column, int row) const { return rows[static_cast<std::size_t>(row)][column]; }

    // Milliseconds spent by the parts of the last create.
    struct CreateTimes {
        double grid = 0, triangulation = 0, cellIndex = 0, areas = 0, rest = 0;
    };

    int scale = 0;
    int width = 0;
    int height = 0;
    int vertexCount = 0;
    std::vector<MapVertex> vertices;  // row-major
    std::vector<MapVertex*> rows;     // empty while the map is empty
    // The ground type and height (the water surface on water) of every
    // vertex, row-major, copied when the ground is built and after each
    // smoothing: whoever changes the vertices otherwise calls
    // refreshGroundCopies.
    std::vector<std::uint8_t> cellTypes;
    std::vector<float> cellHeights;
    void refreshGroundCopies();
    int areaCount = 0;
    int areasX = 0;
    int areasY = 0;
    std::vector<Area> areas;          // row after row
    std::vector<Area*> areaRows;
    std::vector<MapTriangle> triangles;
    std::vector<MapTree> trees;
    int treeCount = 0;
    bool winter = false;
    float trunkColour[4];
    float forestColour[4];
    float snowColour[4];
    float grassColour[4];
    float waterColour[4];
    cMeshCont* meshes = nullptr;
    const TerrainSettings* settings = &defaultSettings;

    GLuint vertexBuffer = 0;
    GLuint normalLineBuffers[scaleCount] = {};
    int normalLineCounts[scaleCount] = {};
    bool normalLinesBuilt = false;
    GLuint scaleElementBuffers[scaleCount] = {};
    int scaleTriangleCounts[scaleCount] = {};
    std::array<std::vector<IndexTriple>, scaleCount> scaleTriangles;
    int highlightCol = -1;
    int highlightRow = -1;
    bool highlightVisible = false;
    GLuint highlightBuffer = 0;
    GLuint waterBuffers[scaleCount] = {};
    int waterVertexCounts[scaleCount] = {};
    bool showWater = true;
    bool drawTerrain = true;
    bool showTriangleList = false;  // the immediate-mode drawing of drawTriangleList

    CreateTimes createTimes;

private:
    void uploadVertexBuffer();
    void deleteNormalLines();
    void buildNormalLines();
    void buildTriangleList();
    bool stemNode(int kind, float out[3]) const;
};
