#pragma once
// The level camera: it orbits a ground point (the centre) at a distance,
// tilted by the pitch and turned by the yaw, and glides toward a new centre
// when the squad is ordered somewhere. Its extra distance (the lift) follows
// the ground under the centre. The level owns one, steps it every update and
// applies it at the start of every drawn frame. Main thread only; `apply`
// needs the game's context current, everything else is plain arithmetic.

struct TerrainView;

class cCamera {
public:
    static constexpr float glideSpeedPerMs = 0.008f;  // cells per millisecond
    static constexpr float defaultDistance = 10.0f;
    static constexpr float defaultPitch = -35.0f;     // degrees about x
    static constexpr float defaultMaxDistance = 500.0f;
    static constexpr float defaultMinDistance = 1.0f;

    cCamera() { reset(); }

    // Centre (0, 0), distance 10, no lift, no glide, yaw 0, pitch -35.
    void reset();
    // Advances the lift and centre glides by dt milliseconds.
    void step(int dt);
    // Builds the view matrix, the view-projection matrix and the eye.
    void build(const float projection[16]);
    // build, then multiplies the current GL model-view matrix by the view.
    void apply(const float projection[16]);
    // The terrain's picture of this camera (after build).
    void fillTerrainView(TerrainView& view) const;

    const float* viewMatrix() const { return view; }
    const float* viewProjectionMatrix() const { return viewProjection; }
    const float* eyePosition() const { return eye; }

    // Yaw in degrees; the radian copy follows.
    void setYaw(float degrees);
    void turn(float degrees) { setYaw(yawDegrees + degrees); }
    // Distance += delta, kept within [minDistance, maxDistance].
    void zoom(float delta);
    // Moves the centre and the glide target together (no glide).
    void panBy(float dx, float dy);
    // Starts a glide of the centre toward (x, y).
    void glideTo(float x, float y);
    // Starts a lift glide toward the given extra distance.
    void liftTo(float target);

    float centreX = 0.0f, centreY = 0.0f;
    float distance = defaultDistance;
    float lift = 0.0f, liftTarget = 0.0f;
    bool liftGliding = false;
    float glideX = 0.0f, glideY = 0.0f;
    float glideSpeed = glideSpeedPerMs;
    float maxDistance = defaultMaxDistance, minDistance = defaultMinDistance;
    float yawDegrees = 0.0f, yawRadians = 0.0f;
    float pitch = defaultPitch;
    bool gliding = false;

private:
    float view[16] = {};
    float viewProjection[16] = {};
    float eye[3] = {};
};
