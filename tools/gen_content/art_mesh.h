#pragma once
// Triangle-soup modelling for the generated models, and the writer of the
// ASE text exports the game reads (the 3ds Max ASCII scene format).
//
// Geometry is built in game units (one map cell; the soldier is about two
// units tall) with z up; the writer scales everything to the file's units
// (x100) as the game's reader expects. Every triangle carries its own three
// normals and texture coordinates; the writer shares equal positions and
// texture vertices between faces, the way exporters do.

#include <functional>
#include <string>
#include <vector>

namespace art {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(const Vec3& a, double s);
double dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
double length(const Vec3& v);
// Unit vector; a zero vector stays zero.
Vec3 normalized(const Vec3& v);

struct UV {
    double u = 0, v = 0;
};

// A texture rectangle: local (0..1, 0..1) coordinates are mapped into it.
struct UVRect {
    double u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    UV at(double s, double t) const { return {u0 + (u1 - u0) * s, v0 + (v1 - v0) * t}; }
};

struct Triangle {
    Vec3 p[3];
    Vec3 n[3];
    UV t[3];
    int smoothing = 1;
};

using TriangleList = std::vector<Triangle>;

// A point of a parametric surface: position, outward normal, texture coordinate.
struct SurfacePoint {
    Vec3 p;
    Vec3 n;
    UV t;
};

// Rotation (3 x 3, row-major) and rigid transforms of triangle lists.
struct Rotation {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Vec3 apply(const Vec3& v) const;
};
Rotation rotationAbout(const Vec3& axis, double degrees);
Rotation operator*(const Rotation& a, const Rotation& b);  // a after b

// Rotates positions and normals, then moves the positions.
void transform(TriangleList& list, const Rotation& rotation, const Vec3& offset);
void append(TriangleList& to, const TriangleList& from);

// A (cols x rows) grid of quads over f(i, j), i = 0..cols, j = 0..rows, two
// triangles each. Every triangle is wound counter-clockwise as seen from the
// side its normals point to; triangles whose corners coincide (the poles of a
// sphere, the tip of a cone) are dropped.
void addGrid(TriangleList& out, int cols, int rows, const std::function<SurfacePoint(int, int)>& f,
             int smoothing);

// One triangle with a flat normal and the given texture coordinates, wound
// so that the normal faces `outward` (any vector on the visible side).
void addFlatTriangle(TriangleList& out, const Vec3& a, const Vec3& b, const Vec3& c, const UV& ta,
                     const UV& tb, const UV& tc, const Vec3& outward, int smoothing);

// Ellipsoid around `centre` with `radii`; `slices` around z, `stacks` from
// the top pole to the bottom one. The first slice boundary lies `phase`
// degrees from the -y direction, so a phase of 180 / slices centres a panel
// on the front. Texture coordinates: u around (0 at -y), v from bottom to top.
// polarEnd (degrees, 180 = whole) cuts the surface below that angle from the
// top pole; the cut is left open.
void addEllipsoid(TriangleList& out, const Vec3& centre, const Vec3& radii, int slices, int stacks,
                  double phase, int smoothing, double polarEnd = 180.0);

// A tube along +z from z = 0 (radius r0) to z = length (radius r1; 0 makes a
// cone), `sides` around, uncapped; `inward` turns its normals to the axis
// (the inside of a pipe). u runs around (0 at -y), v along.
void addTube(TriangleList& out, double r0, double r1, double length, int sides, const UVRect& uv,
             int smoothing, bool inward = false);
// A flat disc (or ring from rInner) at height z facing +z (up) or -z.
void addDisc(TriangleList& out, double z, double rOuter, double rInner, int sides, bool facingUp,
             const UVRect& uv, int smoothing);
// Axis-aligned box; all six sides take the whole rectangle.
void addBox(TriangleList& out, const Vec3& lo, const Vec3& hi, const UVRect& uv, int smoothing);

// Node animation: one absolute position per frame (game units) and optional
// rotation keys, each a rotation relative to the previous key (as 3ds Max
// writes them), about a non-zero axis.
struct RotationKey {
    int frame = 0;
    Vec3 axis;
    double radians = 0;
};

struct AseObject {
    std::string name;
    Vec3 pivot;  // node position; the node has no rotation or scale
    TriangleList triangles;
    std::vector<Vec3> positions;
    std::vector<RotationKey> rotations;
};

struct AseScene {
    int lastFrame = 99;
    int ticksPerFrame = 160;
    std::string materialName = "default";
    std::vector<AseObject> objects;
};

// Face counts of the written objects (after dropping faces that collapse at
// the file's precision), for the generator's report.
struct AseSummary {
    std::vector<int> faces;
};

std::string aseText(const AseScene& scene, AseSummary* summary);

} // namespace art
