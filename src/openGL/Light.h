#pragma once
// A positional light with grey ambient and diffuse levels, and the level's
// sun, which travels on a half circle over the map as the day goes by. The
// terrain shader reads its light terms from here; the level nudges the levels
// from its day cycle and developer keys. Main thread only.

class Light {
public:
    static constexpr float defaultDiffuseMax = 1.0f;
    static constexpr float defaultDiffuseMin = 0.0f;

    Light() = default;
    virtual ~Light() = default;
    Light(const Light&) = default;
    Light& operator=(const Light&) = default;

    // Ambient level += delta, kept within [0, 1]; all three components equal.
    void addAmbient(float delta);
    // Diffuse level += delta, kept within [diffuseMin, diffuseMax].
    void addDiffuse(float delta);

    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    float diffuse[3] = {0.0f, 0.0f, 0.0f};
    float diffuseMax = defaultDiffuseMax;
    float diffuseMin = defaultDiffuseMin;
};

class Sun : public Light {
public:
    static constexpr float startAmbient = 0.7f;
    static constexpr float startDiffuse = 0.4f;
    static constexpr float sunDiffuseMax = 0.45f;
    static constexpr float sunDiffuseMin = 0.2f;

    Sun();

    // Stores the map size; the arc's radius is half the map's diagonal.
    void setMapSize(int width, int height);
    // Angle 3 pi / 4: on the far side of the map, 45 degrees up.
    void resetPosition();
    // 0 is the horizon on the origin's side, pi / 2 overhead, pi the far side.
    void setAngle(float angle);

    int mapWidth = 0;
    int mapHeight = 0;
    float radius = 0.0f;

private:
    void placeOnArc(double cosine, double sine);
};
