// The game's models: the soldier (a quop) in four levels of detail with its
// walk animation, the pistol's muzzle flame and three kinds of tree.
//
// Everything here is in game units (one map cell), z up. A quop stands on
// z = 0, centred on x = y = 0, and looks along -y, so its right hand is on
// the -x side. The ASE writer scales to the file's units.

#include "Content.h"
#include "art_common.h"
#include "art_flame.h"
#include "art_mesh.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using art::addBox;
using art::addDisc;
using art::addEllipsoid;
using art::addTube;
using art::AseObject;
using art::AseScene;
using art::Rotation;
using art::rotationAbout;
using art::TriangleList;
using art::UV;
using art::UVRect;
using art::Vec3;

// --- Scene and walk cycle ---------------------------------------------------

constexpr int frameCount = 100;     // frames 0..99; the game loops 20..99
constexpr int loopStart = 20;       // the standing pose; a soldier at rest shows it
constexpr int strideFrames = 20;    // one stride (left step and right step): 4 in the loop

constexpr double footSwing = 0.28;  // how far a foot swings forward and back
constexpr double footLift = 0.12;   // how high the forward foot rises
constexpr double handSwing = 0.16;  // hands swing against the feet
constexpr double handLift = 0.04;
constexpr double bodyBob = 0.05;    // the body dips at every step
constexpr double bodySway = 0.03;   // and leans over the standing foot

// --- The soldier's parts ------------------------------------------------------

constexpr Vec3 headCentre{0.0, 0.0, 1.12};
constexpr Vec3 headRadii{0.72, 0.70, 0.71};
// The face picture (eyes multiplied with the expression) fills this square on
// the front of the head; triangles facing forward at least faceMinFront
// (cosine) show it, every other triangle a texel that is white in every face
// picture, which leaves the body colour.
constexpr double faceHalfWidth = 0.47;
constexpr double faceCentreZ = 1.14;
constexpr double faceMinFront = 0.42;
constexpr UV whiteTexel{0.035, 0.035};

// Mitten-like hands, their long axis turned in towards the body.
constexpr Vec3 handRadii{0.16, 0.19, 0.15};
constexpr Vec3 leftHandCentre{0.90, -0.06, 0.90};
constexpr Vec3 rightHandCentre{-0.90, -0.06, 0.90};
constexpr double handTurn = 18.0;  // degrees about z

// Feet are half eggs: longer in front (-y) than behind, flat soles on z = 0.
constexpr double footHalfWidth = 0.20;
constexpr double footFront = 0.40;
constexpr double footBack = 0.25;
constexpr double footHeight = 0.22;
constexpr Vec3 leftFootCentre{0.31, -0.06, 0.0};
constexpr Vec3 rightFootCentre{-0.31, -0.06, 0.0};
constexpr double toeOut = 8.0;  // degrees about z, toes pointing outwards

// Pistol in the right hand, barrel forward. Its texture has the slide in the
// upper half and the grip in the lower half.
constexpr double pistolX = -0.90;
constexpr Vec3 muzzle{pistolX, -0.66, 1.10};
constexpr UVRect slideTexture{0.0, 0.5, 1.0, 1.0};
constexpr UVRect gripTexture{0.0, 0.0, 1.0, 0.5};

// Bazooka, built along +y (rear at -tubeHalfLength), sight up (+z); its
// texture runs around (u) and along (v) the tube, with a dark band at the
// muzzle end (v near 1) used for the rims, and fittings in the rear band.
constexpr double tubeRadius = 0.11;
constexpr double tubeInnerRadius = 0.085;
constexpr double tubeHalfLength = 0.85;
constexpr double flareLength = 0.15;
constexpr double flareRadius = 0.15;
constexpr UVRect tubeTexture{0.0, 0.0, 1.0, 1.0};
constexpr UVRect rimTexture{0.0, 0.94, 1.0, 0.99};
constexpr UVRect fittingTexture{0.0, 0.005, 1.0, 0.045};
// Held: on the left shoulder, muzzle forward. Carried: slung across the back.
constexpr Vec3 bazookaHeldAt{0.66, -0.05, 1.60};
constexpr Vec3 bazookaCarriedAt{0.0, 0.86, 1.10};
constexpr double bazookaCarriedTilt = -38.0;  // degrees about y

// Muzzle flame: two crossed strips along the barrel that follow the outline of
// the flame picture, and a small disc facing forward that shows its core.
// The outline keeps flameInsetTexels inside the picture's shape.
constexpr double flameLength = 0.50;
constexpr double flameHalfWidth = 0.17;
constexpr double flameStarRadius = 0.13;
constexpr int flameRows = 12;
constexpr int flameStarSides = 10;
constexpr double flameTextureSize = 128;
constexpr double flameInsetTexels = 1.5;
constexpr double flameSpin = 47.0;     // degrees per frame about the barrel
constexpr double flameJitter = 0.03;   // forward flicker

// Detail per level: the triangle counts fall by about 3 to 4 per level.
struct Detail {
    int headSlices, headStacks;
    int handSlices, handStacks;
    int footSlices, footStacks;
    int pistolLevel;    // 0 full, 1 slide, grip and barrel, 2 slide, 3 a prism
    int bazookaSides;
    bool bazookaFull;   // inner wall, flare and fittings
};

constexpr Detail details[4] = {
    {24, 16, 12, 8, 16, 5, 0, 16, true},
    {12, 9, 8, 5, 10, 3, 1, 8, false},
    {7, 5, 4, 3, 5, 2, 2, 4, false},
    {4, 3, 3, 2, 3, 1, 3, 3, false},
};

const char* const lodFiles[4] = {"quop.ASE", "quop_L2.ASE", "quop_L4.ASE", "quop_L8.ASE"};

// --- Walk animation -----------------------------------------------------------

double stridePhase(int frame) {
    return 2.0 * art::pi * (frame - loopStart) / strideFrames;
}

enum class Motion { Body, LeftHand, RightHand, LeftFoot, RightFoot };

// Offset of a part from its rest place at a frame; 0 at every stride start.
Vec3 motionOffset(Motion motion, int frame) {
    const double s = std::sin(stridePhase(frame));
    const double bob = -bodyBob * s * s;
    const double sway = -bodySway * s;  // the left foot is forward (and up) for s > 0
    switch (motion) {
    case Motion::Body: return {sway, 0.0, bob};
    case Motion::LeftHand: return {sway, handSwing * s, bob + handLift * std::max(0.0, -s)};
    case Motion::RightHand: return {sway, -handSwing * s, bob + handLift * std::max(0.0, s)};
    case Motion::LeftFoot: return {0.0, -footSwing * s, footLift * std::max(0.0, s)};
    case Motion::RightFoot: return {0.0, footSwing * s, footLift * std::max(0.0, -s)};
    }
    return {};
}

std::vector<Vec3> track(const Vec3& pivot, Motion motion) {
    std::vector<Vec3> out;
    for (int i = 0; i < frameCount; ++i) out.push_back(pivot + motionOffset(motion, i));
    return out;
}

std::vector<Vec3> stillTrack(const Vec3& pivot) {
    return std::vector<Vec3>(frameCount, pivot);
}

// --- Soldier geometry ------------------------------------------------------------

TriangleList head(const Detail& d) {
    TriangleList out;
    addEllipsoid(out, headCentre, headRadii, d.headSlices, d.headStacks, 180.0 / d.headSlices, 1);
    for (art::Triangle& t : out) {
        const Vec3 facing = art::normalized(t.n[0] + t.n[1] + t.n[2]);
        for (int k = 0; k < 3; ++k) {
            if (-facing.y < faceMinFront) {
                t.t[k] = whiteTexel;
                continue;
            }
            // Seen from the front the viewer's right is +x: u grows with x,
            // v with height, so the picture is upright and not mirrored.
            t.t[k].u = art::clamp(0.5 + t.p[k].x / (2.0 * faceHalfWidth), 0.01, 0.99);
            t.t[k].v = art::clamp(0.5 + (t.p[k].z - faceCentreZ) / (2.0 * faceHalfWidth), 0.01, 0.99);
        }
    }
    return out;
}

// side: +1 for the left hand (on +x), -1 for the right.
TriangleList hand(const Detail& d, const Vec3& centre, double side) {
    TriangleList out;
    addEllipsoid(out, {}, handRadii, d.handSlices, d.handStacks, 180.0 / d.handSlices, 1);
    art::transform(out, rotationAbout({0, 0, 1}, -side * handTurn), centre);
    return out;
}

// side: +1 for the left foot (on +x), -1 for the right.
TriangleList foot(const Detail& d, const Vec3& centre, double side) {
    TriangleList out;
    const auto rim = [&](double dx, double dy) {
        return Vec3{footHalfWidth * dx, dy * (dy < 0 ? footFront : footBack), 0.0};
    };
    art::addGrid(
        out, d.footSlices, d.footStacks,
        [&](int i, int j) {
            const double angle = (360.0 * (i % d.footSlices) / d.footSlices - 90.0) * art::pi / 180.0;
            const double polar = 90.0 * j / d.footStacks * art::pi / 180.0;
            const double s = j == 0 ? 0.0 : std::sin(polar);
            const double c = j == d.footStacks ? 0.0 : std::cos(polar);
            const double dx = s * std::cos(angle), dy = s * std::sin(angle);
            const double ry = dy < 0 ? footFront : footBack;
            art::SurfacePoint p;
            p.p = rim(dx, dy) + Vec3{0.0, 0.0, footHeight * c};
            p.n = art::normalized({dx / footHalfWidth, dy / ry, c / footHeight});
            p.t = {static_cast<double>(i) / d.footSlices, c};
            return p;
        },
        1);
    // The sole: a fan under the rim.
    for (int i = 0; i < d.footSlices; ++i) {
        const auto at = [&](int k) {
            const double angle = (360.0 * (k % d.footSlices) / d.footSlices - 90.0) * art::pi / 180.0;
            return rim(std::cos(angle), std::sin(angle));
        };
        const Vec3 a = at(i), b = at(i + 1), middle{};
        const auto uvOf = [&](const Vec3& p) {
            return UV{0.5 + p.x / (2 * footFront), 0.5 + p.y / (2 * footFront)};
        };
        art::addFlatTriangle(out, middle, a, b, uvOf(middle), uvOf(a), uvOf(b), {0, 0, -1}, 2);
    }
    // Toes out: the left foot turns counter-clockwise seen from above.
    art::transform(out, rotationAbout({0, 0, 1}, side * toeOut), centre);
    return out;
}

TriangleList pistol(const Detail& d) {
    TriangleList out;
    const double x = pistolX;
    if (d.pistolLevel == 3) {
        // Just a three-sided bar from the hand to the muzzle.
        addTube(out, 0.07, 0.07, -muzzle.y, 3, slideTexture, 1);
        addDisc(out, 0.0, 0.07, 0.0, 3, false, slideTexture, 2);
        addDisc(out, -muzzle.y, 0.07, 0.0, 3, true, slideTexture, 3);
        art::transform(out, rotationAbout({1, 0, 0}, 90.0), {x, 0.0, muzzle.z});
        return out;
    }
    // Slide and frame on top of the hand.
    addBox(out, {x - 0.05, muzzle.y + 0.06, 1.04}, {x + 0.05, -0.02, 1.16}, slideTexture, 1);
    if (d.pistolLevel <= 1) {
        addBox(out, {x - 0.04, -0.14, 0.76}, {x + 0.04, 0.0, 1.04}, gripTexture, 7);
    }
    if (d.pistolLevel <= 1) {
        TriangleList barrel;
        const int sides = d.pistolLevel == 0 ? 10 : 5;
        addTube(barrel, 0.035, 0.035, 0.10, sides, slideTexture, 13);
        addDisc(barrel, 0.10, 0.035, d.pistolLevel == 0 ? 0.018 : 0.0, sides, true, {0.0, 0.5, 0.2, 0.6}, 14);
        // Along -y from inside the slide to the muzzle.
        art::transform(barrel, rotationAbout({1, 0, 0}, 90.0), muzzle + Vec3{0.0, 0.10, 0.0});
        art::append(out, barrel);
    }
    if (d.pistolLevel == 0) {
        // Trigger guard, hammer and sights.
        addBox(out, {x - 0.015, -0.30, 0.95}, {x + 0.015, -0.14, 0.975}, gripTexture, 15);
        addBox(out, {x - 0.015, -0.31, 0.95}, {x + 0.015, -0.28, 1.04}, gripTexture, 21);
        addBox(out, {x - 0.02, -0.02, 1.09}, {x + 0.02, 0.04, 1.18}, slideTexture, 27);
        addBox(out, {x - 0.012, muzzle.y + 0.07, 1.16}, {x + 0.012, muzzle.y + 0.11, 1.195}, slideTexture, 33);
        addBox(out, {x - 0.03, -0.09, 1.16}, {x + 0.03, -0.05, 1.19}, slideTexture, 39);
    }
    return out;
}

// The bazooka in its own frame: along +y, sight up.
TriangleList bazooka(const Detail& d) {
    TriangleList tube;
    addTube(tube, tubeRadius, tubeRadius, 2 * tubeHalfLength, d.bazookaSides, tubeTexture, 1);
    if (d.bazookaFull) {
        addTube(tube, tubeInnerRadius, tubeInnerRadius, 2 * tubeHalfLength, d.bazookaSides, rimTexture, 2, true);
        addDisc(tube, 2 * tubeHalfLength, tubeRadius, tubeInnerRadius, d.bazookaSides, true, rimTexture, 3);
        // The flared rear end.
        TriangleList flare;
        addTube(flare, flareRadius, tubeRadius, flareLength, d.bazookaSides, fittingTexture, 4);
        addTube(flare, flareRadius - 0.02, tubeInnerRadius, flareLength, d.bazookaSides, rimTexture, 5, true);
        addDisc(flare, 0.0, flareRadius, flareRadius - 0.02, d.bazookaSides, false, rimTexture, 6);
        art::transform(flare, Rotation{}, {0.0, 0.0, -flareLength});
        art::append(tube, flare);
    } else {
        addDisc(tube, 2 * tubeHalfLength, tubeRadius, 0.0, d.bazookaSides, true, rimTexture, 3);
        addDisc(tube, 0.0, tubeRadius, 0.0, d.bazookaSides, false, rimTexture, 4);
    }
    // Stand it along +y with its "around" origin (the -y side) on top.
    art::transform(tube, rotationAbout({1, 0, 0}, -90.0), {0.0, -tubeHalfLength, 0.0});
    if (d.bazookaFull || d.bazookaSides >= 8) {
        addBox(tube, {-0.035, 0.05, -0.32}, {0.035, 0.17, -tubeRadius + 0.01}, fittingTexture, 10);
    }
    if (d.bazookaFull) {
        addBox(tube, {-0.03, -0.36, -0.27}, {0.03, -0.25, -tubeRadius + 0.01}, fittingTexture, 16);
        addBox(tube, {-0.025, 0.45, tubeRadius - 0.01}, {0.025, 0.56, tubeRadius + 0.09}, fittingTexture, 22);
    }
    return tube;
}

TriangleList bazookaHeld(const Detail& d) {
    TriangleList out = bazooka(d);
    art::transform(out, rotationAbout({0, 0, 1}, 180.0), bazookaHeldAt);
    return out;
}

TriangleList bazookaCarried(const Detail& d) {
    TriangleList out = bazooka(d);
    // Muzzle up, sight away from the back, then tilted across it.
    const Rotation r = rotationAbout({0, 1, 0}, bazookaCarriedTilt) * rotationAbout({1, 0, 0}, -90.0) *
                       rotationAbout({0, 0, 1}, 180.0);
    art::transform(out, r, bazookaCarriedAt);
    return out;
}

AseObject object(const char* name, const Vec3& pivot, TriangleList triangles, std::vector<Vec3> positions) {
    AseObject o;
    o.name = name;
    o.pivot = pivot;
    o.triangles = std::move(triangles);
    o.positions = std::move(positions);
    return o;
}

AseScene soldier(const Detail& d) {
    AseScene scene;
    scene.materialName = "quop";
    scene.objects.push_back(object("QuopHead", headCentre, head(d), track(headCentre, Motion::Body)));
    scene.objects.push_back(
        object("QuopLeftHand", leftHandCentre, hand(d, leftHandCentre, 1.0), track(leftHandCentre, Motion::LeftHand)));
    scene.objects.push_back(object("QuopRightHand", rightHandCentre, hand(d, rightHandCentre, -1.0),
                                   track(rightHandCentre, Motion::RightHand)));
    // The pistol moves with the hand that holds it.
    scene.objects.push_back(object("QuopPistol", rightHandCentre, pistol(d), track(rightHandCentre, Motion::RightHand)));
    scene.objects.push_back(
        object("QuopLFoot", leftFootCentre, foot(d, leftFootCentre, 1.0), track(leftFootCentre, Motion::LeftFoot)));
    scene.objects.push_back(
        object("QuopRFoot", rightFootCentre, foot(d, rightFootCentre, -1.0), track(rightFootCentre, Motion::RightFoot)));
    // Both bazookas ride on the body.
    scene.objects.push_back(object("QuopBazookaOn", bazookaHeldAt, bazookaHeld(d), track(bazookaHeldAt, Motion::Body)));
    scene.objects.push_back(
        object("QuopBazookaOff", bazookaCarriedAt, bazookaCarried(d), track(bazookaCarriedAt, Motion::Body)));
    return scene;
}

// --- Muzzle flame -----------------------------------------------------------------

AseScene flame() {
    namespace shape = art::flameShape;
    TriangleList out;
    const Vec3 m = muzzle;
    // Texture (u, v) to a point of a plane through the barrel axis: v along
    // the barrel from the muzzle, u across it.
    const Vec3 forward{0.0, -flameLength, 0.0};
    const Vec3 across[2] = {{2 * flameHalfWidth, 0.0, 0.0}, {0.0, 0.0, 2 * flameHalfWidth}};
    const Vec3 facing[2] = {{0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}};
    const double inset = flameInsetTexels / flameTextureSize;
    for (int q = 0; q < 2; ++q) {
        const auto point = [&](const UV& t) { return m + forward * t.v + across[q] * (t.u - 0.5); };
        // Two crossed strips that follow the flame's outline, each with a
        // back side so that the flame shows from every angle.
        for (int i = 0; i < flameRows; ++i) {
            UV corner[4];
            for (int k = 0; k < 2; ++k) {
                const double v = art::mix(shape::startV + inset, shape::tipV - inset, (i + k) / double(flameRows));
                const double w = std::max(0.0, shape::halfWidth(v) - inset);
                corner[k * 2] = {shape::axisU(v) - w, v};
                corner[k * 2 + 1] = {shape::axisU(v) + w, v};
            }
            for (const double side : {1.0, -1.0}) {
                const Vec3 outward = facing[q] * side;
                art::addFlatTriangle(out, point(corner[0]), point(corner[1]), point(corner[3]), corner[0], corner[1],
                                     corner[3], outward, 1);
                art::addFlatTriangle(out, point(corner[0]), point(corner[3]), point(corner[2]), corner[0], corner[3],
                                     corner[2], outward, 1);
            }
        }
    }
    // The star facing forward: a disc showing the round core of the picture.
    const Vec3 star = m + Vec3{0.0, -0.06, 0.0};
    const double coreRadius = shape::coreR - inset;
    for (int i = 0; i < flameStarSides; ++i) {
        const auto rim = [&](int k) {
            const double a = 2 * art::pi * (k % flameStarSides) / flameStarSides;
            return std::pair<Vec3, UV>{star + Vec3{std::cos(a) * flameStarRadius, 0.0, std::sin(a) * flameStarRadius},
                                       {0.5 + std::cos(a) * coreRadius, shape::coreV + std::sin(a) * coreRadius}};
        };
        const auto [a, ta] = rim(i);
        const auto [b, tb] = rim(i + 1);
        const UV tc{0.5, shape::coreV};
        for (const double side : {-1.0, 1.0}) art::addFlatTriangle(out, star, a, b, tc, ta, tb, {0, side, 0}, 2);
    }

    AseObject o;
    o.name = "QuopFlame";
    o.pivot = m;
    o.triangles = out;
    // It follows the pistol hand, flickers forward and spins about the barrel.
    art::Random random(0xF1A3E);
    for (int i = 0; i < frameCount; ++i) {
        const Vec3 hand = motionOffset(Motion::RightHand, i);
        o.positions.push_back(m + hand + Vec3{0.0, -flameJitter * random.unit(), 0.0});
        o.rotations.push_back({i, {0.0, 1.0, 0.0}, flameSpin * art::pi / 180.0});
    }
    AseScene scene;
    scene.materialName = "flame";
    scene.objects.push_back(o);
    return scene;
}

// --- Trees ---------------------------------------------------------------------
// Each kind is a stem and a top; both have their node at the foot of the stem
// (the origin), which is where the map plants them.

constexpr UVRect barkTexture{0.0, 0.0, 1.0, 1.0};

TriangleList stem(double footRadius, double topRadius, double height, int sides) {
    TriangleList out;
    addTube(out, footRadius, topRadius, height, sides, barkTexture, 1);
    addDisc(out, height, topRadius, 0.0, sides, true, barkTexture, 2);
    addDisc(out, 0.0, footRadius, 0.0, sides, false, barkTexture, 3);
    return out;
}

void addCone(TriangleList& out, double baseZ, double radius, double height, int sides, int smoothing) {
    TriangleList cone;
    addTube(cone, radius, 0.0, height, sides, barkTexture, smoothing);
    addDisc(cone, 0.0, radius, 0.0, sides, false, barkTexture, smoothing + 1);
    art::transform(cone, Rotation{}, {0.0, 0.0, baseZ});
    art::append(out, cone);
}

// A conifer: three stacked cones, 4.8 high.
void conifer(AseScene& scene) {
    TriangleList top;
    addCone(top, 0.85, 1.25, 2.05, 11, 1);
    addCone(top, 1.95, 0.98, 1.95, 10, 3);
    addCone(top, 3.00, 0.68, 1.80, 9, 5);
    scene.objects.push_back(object("Tree1Stem", {}, stem(0.17, 0.06, 4.0, 7), stillTrack({})));
    scene.objects.push_back(object("Tree1Top", {}, top, stillTrack({})));
}

// A broad-leaved tree: a thick stem and a lumpy round crown of four balls, 4.3 high.
void broadLeaf(AseScene& scene) {
    TriangleList top;
    addEllipsoid(top, {0.0, 0.0, 2.95}, {1.35, 1.30, 1.05}, 10, 7, 0.0, 1);
    addEllipsoid(top, {0.75, 0.35, 2.55}, {0.85, 0.85, 0.75}, 8, 6, 10.0, 2);
    addEllipsoid(top, {-0.65, -0.45, 2.65}, {0.85, 0.80, 0.75}, 8, 6, 30.0, 3);
    addEllipsoid(top, {0.05, 0.30, 3.55}, {0.80, 0.80, 0.75}, 8, 6, 20.0, 4);
    scene.objects.push_back(object("Tree2Stem", {}, stem(0.30, 0.16, 2.5, 8), stillTrack({})));
    scene.objects.push_back(object("Tree2Top", {}, top, stillTrack({})));
}

// A poplar: a slender stem and a tall narrow spindle, 5.8 high.
void poplar(AseScene& scene) {
    TriangleList top;
    addEllipsoid(top, {0.0, 0.0, 3.40}, {0.62, 0.62, 2.40}, 9, 10, 0.0, 1);
    scene.objects.push_back(object("Tree3Stem", {}, stem(0.16, 0.07, 2.0, 6), stillTrack({})));
    scene.objects.push_back(object("Tree3Top", {}, top, stillTrack({})));
}

void writeScene(const std::string& path, const AseScene& scene) {
    art::AseSummary summary;
    const std::string text = art::aseText(scene, &summary);
    art::writeFile(path, text);
    std::string detail;
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        if (i) detail += ", ";
        detail += scene.objects[i].name + " " + std::to_string(summary.faces[i]);
    }
    art::reportFile(path, detail);
}

} // namespace

namespace content {

void generateModels(const std::string& dataDir) {
    const std::string dir = art::joinPath(dataDir, "models");
    for (int lod = 0; lod < 4; ++lod) writeScene(art::joinPath(dir, lodFiles[lod]), soldier(details[lod]));
    writeScene(art::joinPath(dir, "flame.ASE"), flame());
    AseScene trees;
    trees.materialName = "tree";
    conifer(trees);
    broadLeaf(trees);
    poplar(trees);
    writeScene(art::joinPath(dir, "trees.ASE"), trees);
}

} // namespace content
