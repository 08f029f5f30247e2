/*
 * Builds models as lists of triangles and writes them as ASE text. The vector and rotation helpers
 * feed the shape builders, which all end in addGrid or addFlatTriangle. Those two functions drop
 * triangles with coinciding corners and fix the winding against the intended normal. aseText
 * writes the scene header and its single material, then calls writeObject once per object.
 * writeObject shares equal position and texture-vertex text between faces, skips faces that
 * collapse after rounding, and adds animation tracks only when the object has keys.
 */
#include "art_mesh.h"

#include "art_common.h"

#include <cmath>
#include <map>

namespace art {

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Vec3& v) { return std::sqrt(dot(v, v)); }
Vec3 normalized(const Vec3& v) {
    const double l = length(v);
    return l > 0 ? v * (1.0 / l) : v;
}

Vec3 Rotation::apply(const Vec3& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

// The axis-angle formula in matrix form, for the normalized axis; positive degrees turn
// counter-clockwise looking down the axis, so 90 about z maps (1, 0, 0) to (0, 1, 0).
Rotation rotationAbout(const Vec3& axis, double degrees) {
    const Vec3 a = normalized(axis);
    const double r = degrees * pi / 180.0;
    const double c = std::cos(r), s = std::sin(r), t = 1.0 - c;
    Rotation out;
    out.m[0] = t * a.x * a.x + c;
    out.m[1] = t * a.x * a.y - s * a.z;
    out.m[2] = t * a.x * a.z + s * a.y;
    out.m[3] = t * a.x * a.y + s * a.z;
    out.m[4] = t * a.y * a.y + c;
    out.m[5] = t * a.y * a.z - s * a.x;
    out.m[6] = t * a.x * a.z - s * a.y;
    out.m[7] = t * a.y * a.z + s * a.x;
    out.m[8] = t * a.z * a.z + c;
    return out;
}

// Entry (r, c) sums row r of a against column c of b (b.m[c], b.m[3 + c], b.m[6 + c]), so (a *
// b).apply(v) equals a.apply(b.apply(v)).
Rotation operator*(const Rotation& a, const Rotation& b) {
    Rotation out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out.m[r * 3 + c] = a.m[r * 3] * b.m[c] + a.m[r * 3 + 1] * b.m[3 + c] + a.m[r * 3 + 2] * b.m[6 + c];
        }
    }
    return out;
}

void transform(TriangleList& list, const Rotation& rotation, const Vec3& offset) {
    for (Triangle& t : list) {
        for (int k = 0; k < 3; ++k) {
            t.p[k] = rotation.apply(t.p[k]) + offset;
            // Normals get the rotation but not the offset, and are renormalized so rounding does
            // not change their length.
            t.n[k] = normalized(rotation.apply(t.n[k]));
        }
    }
}

void append(TriangleList& to, const TriangleList& from) {
    to.insert(to.end(), from.begin(), from.end());
}

namespace {

constexpr double coincident = 1e-9;

// Only coinciding corners are tested, within the tolerance in game units; three distinct corners
// on one line are not caught here.
bool collapses(const Vec3& a, const Vec3& b, const Vec3& c) {
    return length(b - a) < coincident || length(c - b) < coincident || length(a - c) < coincident;
}

void addSurfaceTriangle(TriangleList& out, const SurfacePoint& a, const SurfacePoint& b,
                        const SurfacePoint& c, int smoothing) {
    if (collapses(a.p, b.p, c.p)) return;
    Triangle t;
    t.p[0] = a.p;
    t.n[0] = normalized(a.n);
    t.t[0] = a.t;
    const Vec3 geometric = cross(b.p - a.p, c.p - a.p);
    // The winding is chosen by comparing the geometric normal with the sum of the three supplied
    // normals. When they disagree, the second and third corners swap, so the face turns
    // counter-clockwise towards its normals. Corner a stays first either way.
    const bool flip = dot(geometric, a.n + b.n + c.n) < 0;
    const SurfacePoint& second = flip ? c : b;
    const SurfacePoint& third = flip ? b : c;
    t.p[1] = second.p;
    t.n[1] = normalized(second.n);
    t.t[1] = second.t;
    t.p[2] = third.p;
    t.n[2] = normalized(third.n);
    t.t[2] = third.t;
    t.smoothing = smoothing;
    out.push_back(t);
}

// Direction in the xy plane for an angle measured from -y towards +x.
Vec3 around(double degrees) {
    // Subtracting 90 turns an angle from +x into one from -y: 0 degrees gives (0, -1, 0) and 90
    // gives (1, 0, 0).
    const double r = (degrees - 90.0) * pi / 180.0;
    return {std::cos(r), std::sin(r), 0.0};
}

} // namespace

void addGrid(TriangleList& out, int cols, int rows, const std::function<SurfacePoint(int, int)>& f,
             int smoothing) {
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            // Each cell samples its own four corners, so a corner shared by neighbouring cells is
            // evaluated again by each of them. f must therefore return the same point for the same
            // (i, j). Every cell is split along its a-c diagonal.
            const SurfacePoint a = f(i, j), b = f(i + 1, j), c = f(i + 1, j + 1), d = f(i, j + 1);
            addSurfaceTriangle(out, a, b, c, smoothing);
            addSurfaceTriangle(out, a, c, d, smoothing);
        }
    }
}

void addFlatTriangle(TriangleList& out, const Vec3& a, const Vec3& b, const Vec3& c, const UV& ta,
                     const UV& tb, const UV& tc, const Vec3& outward, int smoothing) {
    if (collapses(a, b, c)) return;
    Vec3 n = normalized(cross(b - a, c - a));
    // A normal that points away from outward is negated, and corners b and c swap with their
    // texture coordinates to keep the winding counter-clockwise around the flipped normal.
    const bool flip = dot(n, outward) < 0;
    if (flip) n = n * -1.0;
    Triangle t;
    t.p[0] = a;
    t.p[1] = flip ? c : b;
    t.p[2] = flip ? b : c;
    t.t[0] = ta;
    t.t[1] = flip ? tc : tb;
    t.t[2] = flip ? tb : tc;
    t.n[0] = t.n[1] = t.n[2] = n;
    t.smoothing = smoothing;
    out.push_back(t);
}

void addEllipsoid(TriangleList& out, const Vec3& centre, const Vec3& radii, int slices, int stacks,
                  double phase, int smoothing, double polarEnd) {
    addGrid(
        out, slices, stacks,
        [&](int i, int j) {
            // The seam column reuses column 0's angle so both share exact positions.
            const Vec3 ring = around(phase + 360.0 * (i % slices) / slices);
            const double polar = polarEnd * j / stacks;
            // Forcing the sine to exactly 0 at the top pole and at 180 degrees makes every
            // column's pole point identical. addGrid then drops the pole triangles as collapsed. A
            // polarEnd short of 180 leaves the last ring open.
            const double s = (j == 0 || polar == 180.0) ? 0.0 : std::sin(polar * pi / 180.0);
            const double c = std::cos(polar * pi / 180.0);
            const Vec3 d{s * ring.x, s * ring.y, c};
            SurfacePoint p;
            p.p = centre + Vec3{radii.x * d.x, radii.y * d.y, radii.z * d.z};
            // Dividing the unit direction by the radii gives the surface gradient, the true normal
            // of the ellipsoid; it matches the direction from the centre only for a sphere.
            p.n = normalized({d.x / radii.x, d.y / radii.y, d.z / radii.z});
            // u uses the raw i, so the seam column gets u = 1 while it shares column 0's
            // positions; v is 1 at the top pole and 0 at polar 180.
            p.t = {static_cast<double>(i) / slices, 1.0 - polar / 180.0};
            return p;
        },
        smoothing);
}

void addTube(TriangleList& out, double r0, double r1, double length, int sides, const UVRect& uv,
             int smoothing, bool inward) {
    // The normal leans along z by (r0 - r1) / length: a cone with r0 = 1, r1 = 0 and length 2 gets
    // slope 0.5, tilting its normals towards +z where it narrows.
    const double slope = (r0 - r1) / length;
    addGrid(
        out, sides, 1,
        [&](int i, int j) {
            const Vec3 ring = around(360.0 * (i % sides) / sides);
            const double r = j == 0 ? r0 : r1;
            SurfacePoint p;
            p.p = {r * ring.x, r * ring.y, j == 0 ? 0.0 : length};
            p.n = normalized({ring.x, ring.y, slope});
            if (inward) p.n = p.n * -1.0;
            // j is only 0 or 1, so the rectangle's bottom edge lies at z = 0 and its top edge at z
            // = length.
            p.t = uv.at(static_cast<double>(i) / sides, j);
            return p;
        },
        smoothing);
}

void addDisc(TriangleList& out, double z, double rOuter, double rInner, int sides, bool facingUp,
             const UVRect& uv, int smoothing) {
    const Vec3 outward{0, 0, facingUp ? 1.0 : -1.0};
    const auto point = [&](double r, int i) {
        const Vec3 d = around(360.0 * (i % sides) / sides);
        return Vec3{r * d.x, r * d.y, z};
    };
    // Texture coordinates are planar. The outer circle's bounding square fills the whole
    // rectangle, so a ring uses only part of it.
    const auto coord = [&](const Vec3& p) { return uv.at(0.5 + 0.5 * p.x / rOuter, 0.5 + 0.5 * p.y / rOuter); };
    for (int i = 0; i < sides; ++i) {
        const Vec3 a = point(rOuter, i), b = point(rOuter, i + 1);
        // An rInner of zero or less makes a fan from the centre; otherwise each segment is a quad
        // between the two circles, split into two triangles.
        if (rInner <= 0) {
            const Vec3 c{0, 0, z};
            addFlatTriangle(out, c, a, b, coord(c), coord(a), coord(b), outward, smoothing);
        } else {
            const Vec3 c = point(rInner, i + 1), d = point(rInner, i);
            addFlatTriangle(out, a, b, c, coord(a), coord(b), coord(c), outward, smoothing);
            addFlatTriangle(out, a, c, d, coord(a), coord(c), coord(d), outward, smoothing);
        }
    }
}

void addBox(TriangleList& out, const Vec3& lo, const Vec3& hi, const UVRect& uv, int smoothing) {
    // Each side is the parallelogram p0, p0 + du, p0 + du + dv, p0 + dv with texture corners (0,
    // 0) to (1, 1). For the front, dx × dz points to -y and matches outward; the back uses the
    // same vectors, so addFlatTriangle flips it to face +y.
    const auto quad = [&](const Vec3& p0, const Vec3& du, const Vec3& dv, const Vec3& outward, int group) {
        const Vec3 p1 = p0 + du, p2 = p0 + du + dv, p3 = p0 + dv;
        addFlatTriangle(out, p0, p1, p2, uv.at(0, 0), uv.at(1, 0), uv.at(1, 1), outward, group);
        addFlatTriangle(out, p0, p2, p3, uv.at(0, 0), uv.at(1, 1), uv.at(0, 1), outward, group);
    };
    const Vec3 size = hi - lo;
    const Vec3 dx{size.x, 0, 0}, dy{0, size.y, 0}, dz{0, 0, size.z};
    // The six sides take consecutive smoothing groups, smoothing through smoothing + 5, so no two
    // sides share a group.
    quad(lo, dx, dz, {0, -1, 0}, smoothing);                              // front (-y)
    quad({lo.x, hi.y, lo.z}, dx, dz, {0, 1, 0}, smoothing + 1);          // back
    quad(lo, dy, dz, {-1, 0, 0}, smoothing + 2);                         // -x side
    quad({hi.x, lo.y, lo.z}, dy, dz, {1, 0, 0}, smoothing + 3);          // +x side
    quad({lo.x, lo.y, hi.z}, dx, dy, {0, 0, 1}, smoothing + 4);          // top
    quad(lo, dx, dy, {0, 0, -1}, smoothing + 5);                         // bottom
}

namespace {

constexpr double fileUnits = 100.0;  // the reader scales file units by 0.01

// Each component is scaled and then rounded to four decimals; callers pass fileUnits for positions
// and 1.0 for normals and axes.
std::string vec3Text(const Vec3& v, double scale) {
    return fixed4(v.x * scale) + "\t" + fixed4(v.y * scale) + "\t" + fixed4(v.z * scale);
}

// Shares equal items by their written text, numbering them in order of first use.
class TextIndex {
public:
    // Items are compared as rounded text, so two positions that differ only below the fourth
    // decimal in file units become one vertex.
    int add(const std::string& text) {
        const auto found = m_index.find(text);
        if (found != m_index.end()) return found->second;
        const int index = static_cast<int>(m_items.size());
        m_index.emplace(text, index);
        m_items.push_back(text);
        return index;
    }
    const std::vector<std::string>& items() const { return m_items; }

private:
    std::map<std::string, int> m_index;
    std::vector<std::string> m_items;
};

struct WrittenFace {
    int v[3];
    int t[3];
    // Points into object.triangles, which must stay alive and unchanged until the normals are
    // written.
    const Triangle* source;
};

void writeObject(std::string& s, const AseScene& scene, const AseObject& object, int* faceCount) {
    TextIndex positions, tverts;
    std::vector<WrittenFace> faces;
    for (const Triangle& tri : object.triangles) {
        WrittenFace f{};
        for (int k = 0; k < 3; ++k) {
            // A corner that is shared between faces gets one MESH_VERTEX index. The texture vertex
            // always carries a third coordinate of 0.
            f.v[k] = positions.add(vec3Text(tri.p[k], fileUnits));
            f.t[k] = tverts.add(fixed4(tri.t[k].u) + "\t" + fixed4(tri.t[k].v) + "\t" + fixed4(0.0));
        }
        // A face that collapses at the file's precision would be degenerate for every reader.
        if (f.v[0] == f.v[1] || f.v[1] == f.v[2] || f.v[2] == f.v[0]) continue;
        f.source = &tri;
        faces.push_back(f);
    }
    *faceCount = static_cast<int>(faces.size());

    const std::string name = "\"" + object.name + "\"";
    s += "*GEOMOBJECT {\n";
    s += "\t*NODE_NAME " + name + "\n";
    s += "\t*NODE_TM {\n";
    s += "\t\t*NODE_NAME " + name + "\n";
    s += "\t\t*INHERIT_POS 0 0 0\n\t\t*INHERIT_ROT 0 0 0\n\t\t*INHERIT_SCL 0 0 0\n";
    s += "\t\t*TM_ROW0 1.0000\t0.0000\t0.0000\n";
    s += "\t\t*TM_ROW1 0.0000\t1.0000\t0.0000\n";
    s += "\t\t*TM_ROW2 0.0000\t0.0000\t1.0000\n";
    // The pivot is written as both the translation row and TM_POS, while vertex positions are
    // written as they stand, without subtracting the pivot.
    s += "\t\t*TM_ROW3 " + vec3Text(object.pivot, fileUnits) + "\n";
    s += "\t\t*TM_POS " + vec3Text(object.pivot, fileUnits) + "\n";
    s += "\t\t*TM_ROTAXIS 0.0000\t0.0000\t0.0000\n";
    s += "\t\t*TM_ROTANGLE 0.0000\n";
    s += "\t\t*TM_SCALE 1.0000\t1.0000\t1.0000\n";
    s += "\t\t*TM_SCALEAXIS 0.0000\t0.0000\t0.0000\n";
    s += "\t\t*TM_SCALEAXISANG 0.0000\n";
    s += "\t}\n";

    s += "\t*MESH {\n";
    s += "\t\t*TIMEVALUE 0\n";
    s += format("\t\t*MESH_NUMVERTEX %d\n", static_cast<int>(positions.items().size()));
    s += format("\t\t*MESH_NUMFACES %d\n", *faceCount);
    s += "\t\t*MESH_VERTEX_LIST {\n";
    for (std::size_t i = 0; i < positions.items().size(); ++i) {
        s += format("\t\t\t*MESH_VERTEX %4d\t", static_cast<int>(i)) + positions.items()[i] + "\n";
    }
    s += "\t\t}\n";
    s += "\t\t*MESH_FACE_LIST {\n";
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const WrittenFace& f = faces[i];
        // All edge flags are 1 and every face uses material 0; the smoothing group comes from the
        // face's source triangle.
        s += format("\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    1\t *MESH_SMOOTHING %d \t*MESH_MTLID 0\n",
                    static_cast<int>(i), f.v[0], f.v[1], f.v[2], f.source->smoothing);
    }
    s += "\t\t}\n";
    s += format("\t\t*MESH_NUMTVERTEX %d\n", static_cast<int>(tverts.items().size()));
    s += "\t\t*MESH_TVERTLIST {\n";
    for (std::size_t i = 0; i < tverts.items().size(); ++i) {
        s += format("\t\t\t*MESH_TVERT %d\t", static_cast<int>(i)) + tverts.items()[i] + "\n";
    }
    s += "\t\t}\n";
    s += format("\t\t*MESH_NUMTVFACES %d\n", *faceCount);
    s += "\t\t*MESH_TFACELIST {\n";
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const WrittenFace& f = faces[i];
        s += format("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n", static_cast<int>(i), f.t[0], f.t[1], f.t[2]);
    }
    s += "\t\t}\n";
    s += "\t\t*MESH_NUMCVERTEX 0\n";
    s += "\t\t*MESH_NORMALS {\n";
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const WrittenFace& f = faces[i];
        const Triangle& tri = *f.source;
        // The face normal is recomputed from the corner order rather than taken from the corner
        // normals, so it follows the winding the builders chose.
        const Vec3 n = normalized(cross(tri.p[1] - tri.p[0], tri.p[2] - tri.p[0]));
        s += format("\t\t\t*MESH_FACENORMAL %d\t", static_cast<int>(i)) + vec3Text(n, 1.0) + "\n";
        for (int k = 0; k < 3; ++k) {
            // The number is the vertex the normal belongs to, as exporters write it.
            s += format("\t\t\t\t*MESH_VERTEXNORMAL %d\t", f.v[k]) + vec3Text(tri.n[k], 1.0) + "\n";
        }
    }
    s += "\t\t}\n";
    s += "\t}\n";
    s += "\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n\t*PROP_RECVSHADOW 1\n";

    // An object with neither position nor rotation keys gets no TM_ANIMATION block.
    if (!object.positions.empty() || !object.rotations.empty()) {
        s += "\t*TM_ANIMATION {\n";
        s += "\t\t*NODE_NAME " + name + "\n";
        if (!object.positions.empty()) {
            s += "\t\t*CONTROL_POS_TRACK {\n";
            for (std::size_t i = 0; i < object.positions.size(); ++i) {
                // Position samples come one per frame, so sample i is written at tick i *
                // ticksPerFrame; with the default 160, frame 3 is tick 480.
                s += format("\t\t\t*CONTROL_POS_SAMPLE %d\t", static_cast<int>(i) * scene.ticksPerFrame) +
                     vec3Text(object.positions[i], fileUnits) + "\n";
            }
            s += "\t\t}\n";
        }
        if (!object.rotations.empty()) {
            s += "\t\t*CONTROL_ROT_TRACK {\n";
            for (const RotationKey& key : object.rotations) {
                // Rotation keys carry their own frame numbers, converted to ticks the same way;
                // the axis is normalized on output and the angle stays in radians.
                s += format("\t\t\t*CONTROL_ROT_SAMPLE %d\t", key.frame * scene.ticksPerFrame) +
                     vec3Text(normalized(key.axis), 1.0) + "\t" + fixed4(key.radians) + "\n";
            }
            s += "\t\t}\n";
        }
        s += "\t}\n";
    }
    s += "\t*MATERIAL_REF 0\n";
    s += "}\n";
}

} // namespace

std::string aseText(const AseScene& scene, AseSummary* summary) {
    std::string s;
    s += "*3DSMAX_ASCIIEXPORT\t200\n";
    s += "*COMMENT \"AsciiExport Version  2,00 - Quops content generator\"\n";
    s += "*SCENE {\n";
    s += "\t*SCENE_FIRSTFRAME 0\n";
    s += format("\t*SCENE_LASTFRAME %d\n", scene.lastFrame);
    // The frame speed is always written as 30, whatever ticksPerFrame is.
    s += "\t*SCENE_FRAMESPEED 30\n";
    s += format("\t*SCENE_TICKSPERFRAME %d\n", scene.ticksPerFrame);
    s += "\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000\n";
    s += "\t*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000\n";
    s += "}\n";
    s += "*MATERIAL_LIST {\n";
    s += "\t*MATERIAL_COUNT 1\n";
    s += "\t*MATERIAL 0 {\n";
    s += "\t\t*MATERIAL_NAME \"" + scene.materialName + "\"\n";
    s += "\t\t*MATERIAL_CLASS \"Standard\"\n";
    s += "\t\t*MATERIAL_AMBIENT 0.5880\t0.5880\t0.5880\n";
    s += "\t\t*MATERIAL_DIFFUSE 0.5880\t0.5880\t0.5880\n";
    s += "\t\t*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000\n";
    s += "\t\t*MATERIAL_SHINE 0.1000\n";
    s += "\t\t*MATERIAL_SHINESTRENGTH 0.0000\n";
    s += "\t\t*MATERIAL_TRANSPARENCY 0.0000\n";
    s += "\t\t*MATERIAL_WIRESIZE 1.0000\n";
    s += "\t\t*MATERIAL_SHADING Blinn\n";
    s += "\t\t*MATERIAL_XP_FALLOFF 0.0000\n";
    s += "\t\t*MATERIAL_SELFILLUM 0.0000\n";
    s += "\t\t*MATERIAL_FALLOFF In\n";
    s += "\t\t*MATERIAL_XP_TYPE Filter\n";
    s += "\t}\n";
    s += "}\n";
    // Objects are written in list order, and each one appends its face count to summary->faces in
    // the same order; a null summary skips the counts, and existing entries are kept.
    for (const AseObject& object : scene.objects) {
        int faces = 0;
        writeObject(s, scene, object, &faces);
        if (summary) summary->faces.push_back(faces);
    }
    return s;
}

} // namespace art
