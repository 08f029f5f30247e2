#pragma once
// One soldier on the field, of either side: position on the terrain, walk
// target and ground-dependent speed, facing, life, weapons, the animated face
// (blinking and expressions), the muzzle flame, the life meter and the level
// of detail of its meshes. `cPlayerQuop` and `cEnemyQuop` derive from it and
// each side is a singly linked list owned by its head (see their headers).
//
// Everything here except `draw` and `drawLifeMeter` (QuopDraw.cpp) is plain
// simulation and needs no GL context. Random numbers come from the game's
// seeded C generator only, so a run with the same seed replays exactly.
// Main thread only.

#include <cstdint>

class cTexture;
class cSound;
class cMeshCont;
class cGameSetup;
class cMap;
class cOccupancyGrid;

// Direction from (x0, y0) to (x1, y1) in degrees: arccos(dx / d), negated
// when y1 < y0; 0 for equal points.
float directionDegrees(float x0, float y0, float x1, float y1);

class cQuop {
public:
    enum DeathState : std::int32_t { alive = 0, dying = 1, dead = 2 };
    enum Expression : std::int32_t { smile = 0, angry = 1, laugh = 2, cry = 3, talk = 4 };
    // Indices of `speeds`.
    enum SpeedIndex : int { speedOrdinary = 0, speedType4 = 1, speedType3 = 2, speedWater = 3 };

    static constexpr float startLife = 100.0f;
    static constexpr int blinkFrames = 7;        // 0 open .. 6 closed
    static constexpr int expressionFrames = 7;   // textures per expression
    static constexpr int expressionCount = 5;
    static constexpr int lodCount = 4;
    // Soldiers farther than this from the eye are not drawn.
    static constexpr float drawDistance = 150.0f;
    // Life meters are drawn up to this eye distance.
    static constexpr float lifeMeterDistance = 80.0f;

    // The shared initialisation (fields in the order of their random draws:
    // pistol sound, id, position, facing, next blink, next idle expression,
    // body colour).
    cQuop();
    virtual ~cQuop() = default;
    cQuop(const cQuop&) = delete;
    cQuop& operator=(const cQuop&) = delete;

    // Stores the links and starts the walk animation at a random frame of
    // the finest head mesh's loop [first, last].
    void setAssets(cTexture* textureSet, cSound* soundSet, cMeshCont* meshContainer);
    void setSettings(cGameSetup* settingsBlock) { settings = settingsBlock; }

    void placeAt(float px, float py);
    void setTarget(float tx, float ty);
    void faceTowards(float px, float py);
    void hurt(float amount);
    void setExpression(int e, int n);
    void animateFace(int dt);
    void walk(int dt);
    // One step of walking as both sides do it: walk, but never onto forest
    // or off the map (the step is undone and the walk ends), mark the cell
    // in the grid, and stand at the ground's height (lower in water and on
    // type 4 ground).
    void move(int dt, const cMap& map, cOccupancyGrid& grid);

    // The model at the soldier's place (QuopDraw.cpp); eye: the camera eye
    // in map space. Refreshes the eye distance and the LOD.
    void draw(const float eye[3]);
    // The life meter over the soldier's head in window pixels (QuopDraw.cpp),
    // with the 2-D set-up current. cameraDistance: the level camera's
    // distance from its centre.
    void drawLifeMeter(float cameraDistance) const;

    // The muzzle flame's model at frame `frame`, where the matrix stands,
    // blended over the scene with its texture as a decal, unlit and without
    // depth writes; the state is left as it was before (no texture, no
    // blending, depth writes on). Shared with the model viewer.
    static void drawMuzzleFlame(cMeshCont& meshes, unsigned int flameTexture, int frame);

    // The LOD `draw` uses for a soldier this far from the eye: with automatic
    // LOD the integer part of distance / 50 * 4, at most 3; without it the
    // stored value modulo 4. -1 when the soldier is beyond the draw distance.
    static int lodFor(float distance, bool automatic, int storedLod);

    bool isAlive() const { return deathState == alive; }
    int firstFrame() const { return frameFirst; }
    int lastFrame() const { return frameLast; }

    float frameDistance = 0.06f;
    std::int32_t pistolSound = 4;
    std::int32_t id = 0;
    std::int32_t deathState = alive;
    float startX = 0.0f, startY = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float facing = 0.0f;
    float eyeDistance = 0.0f;
    std::int32_t groundType = 0;
    float targetX = 0.0f, targetY = 0.0f;
    float walkDirection = 0.0f;
    float life = startLife;
    float speeds[4] = {};
    bool moving = false;
    bool shooting = false;
    std::int32_t fireInterval = 0;
    std::int32_t fireTimer = 0;
    std::int32_t idleTimer = 0;
    std::int32_t clock = 0;
    std::int32_t rockets = 10;
    std::int32_t grenades = 10;
    bool hasBazooka = true;
    cMeshCont* meshes = nullptr;
    cTexture* textures = nullptr;
    cSound* sounds = nullptr;
    cGameSetup* settings = nullptr;
    std::int32_t blinkFrame = 0;
    std::int32_t nextBlinkStep = 0;
    std::int32_t blinkClosing = 1;
    std::int32_t blinkStep = 20;
    std::int32_t walkTime = 0;
    std::int32_t animationFrame = 0;
    float frameAccumulator = 0.0f;
    std::int32_t expression = smile;
    std::int32_t expressionFrame = 0;
    std::int32_t expressionNextStep = 0;
    std::int32_t expressionStep = 80;
    std::int32_t expressionLength = 0;
    std::int32_t nextIdleExpression = -1;
    float bodyColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float weaponColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float lifeBarColour[3] = {};
    std::int32_t flameFrame = -1;
    std::int32_t lod = 0;

protected:
    // Advances the walk animation by whole frame distances.
    void advanceAnimation();
    void nextFrame();

private:
    int frameFirst = 0;  // the walk loop of the head mesh, both ends played
    int frameLast = 0;
};
