// The game's texture set: weapons, grass, the muzzle flame (on the magenta
// colour key) and the face pictures of the soldiers.
//
// A soldier's head multiplies two face pictures with its lit body colour:
// the eye picture (wink1 open ... wink7 closed) and the expression picture
// (smile, and seven frames each of angry, laugh, cry and talk). White means
// "body colour here" and the features are dark strokes, so the pictures are
// white with the features drawn on; their outer border stays white because
// the rest of the head samples it. Face pictures never contain magenta.

#include "Content.h"
#include "art_common.h"
#include "art_flame.h"
#include "art_raster.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using art::Canvas;
using art::Colour;
using art::Point;

// --- Face layout (texture units: u to the viewer's right, v up) --------------

constexpr int faceSize = 128;

constexpr Colour white{255, 255, 255};
constexpr Colour ink{34, 24, 22};            // outlines, brows, pupils
constexpr Colour lidShade{212, 212, 212};    // lids are body colour, a little shaded
constexpr Colour mouthInside{92, 18, 24};
constexpr Colour tongueColour{210, 88, 96};
constexpr Colour tearColour{150, 200, 255};

constexpr double eyeY = 0.57;
constexpr double eyeOffset = 0.16;           // from the middle of the face
constexpr double eyeRX = 0.085;
constexpr double eyeRY = 0.115;
constexpr double pupilRadius = 0.045;
constexpr double stroke = 0.022;             // outline width
constexpr double browWidth = 0.032;
constexpr double mouthY = 0.30;

constexpr int expressionFrames = 7;

// Opening of the mouth (0 shut .. 1 wide) through the seven frames.
constexpr double angryOpening[expressionFrames] = {0.2, 0.6, 1.0, 0.8, 0.4, 0.9, 0.5};
constexpr double laughOpening[expressionFrames] = {0.35, 0.8, 1.0, 0.55, 0.3, 0.75, 1.0};
struct MouthShape {
    double rx, ry;  // 0 height draws a closed mouth line
};
constexpr MouthShape talkShapes[expressionFrames] = {
    {0.10, 0.0}, {0.06, 0.03}, {0.10, 0.055}, {0.05, 0.06}, {0.08, 0.04}, {0.05, 0.025}, {0.09, 0.06},
};

Point at(double u, double v) {
    return {u * faceSize, v * faceSize};
}

double px(double units) {
    return units * faceSize;
}

// Points of a quadratic Bezier curve from a over control c to b.
std::vector<Point> curve(const Point& a, const Point& c, const Point& b, int steps = 16) {
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps, s = 1 - t;
        points.push_back({s * s * a.x + 2 * s * t * c.x + t * t * b.x, s * s * a.y + 2 * s * t * c.y + t * t * b.y});
    }
    return points;
}

// The same curve mirrored to the other half of the face.
std::vector<Point> mirrored(const std::vector<Point>& points) {
    std::vector<Point> out;
    for (const Point& p : points) out.push_back({faceSize - p.x, p.y});
    return out;
}

void bothSides(Canvas& c, const std::vector<Point>& left, double width) {
    c.polyline(left, px(width), ink);
    c.polyline(mirrored(left), px(width), ink);
}

void ellipseOutline(Canvas& c, const Point& centre, double rx, double ry, double width, const Colour& colour) {
    const double r = std::max(rx, ry) + width;
    c.paint(centre.x - r, centre.y - r, centre.x + r, centre.y + r,
            [&](const Point& p) { return std::abs(art::signedDistanceToEllipse(p, centre, rx, ry, 0.0)) - width / 2; },
            colour);
}

// --- Eyes -----------------------------------------------------------------------

// frame 0 open ... 6 closed: the upper lid comes down over the eye.
void drawEye(Canvas& c, double u, int frame) {
    const Point centre = at(u, eyeY);
    const double rx = px(eyeRX), ry = px(eyeRY), w = px(stroke);
    if (frame >= 6) {
        // Closed: a lash line curving down.
        c.polyline(curve({centre.x - rx - 1, centre.y - 1}, {centre.x, centre.y - ry * 0.55},
                         {centre.x + rx + 1, centre.y - 1}),
                   w * 1.2, ink);
        return;
    }
    const Point pupil{centre.x, centre.y - px(0.015)};
    c.disc(pupil, px(pupilRadius), ink);
    c.disc({pupil.x + px(0.016), pupil.y + px(0.018)}, px(0.014), white);
    const double lidEdge = centre.y + ry - 2 * ry * frame / 6.0;
    if (frame > 0) {
        const auto insideEye = [&](const Point& p) { return art::signedDistanceToEllipse(p, centre, rx, ry, 0.0); };
        c.paint(centre.x - rx, lidEdge, centre.x + rx, centre.y + ry,
                [&](const Point& p) { return std::max(insideEye(p), lidEdge - p.y); }, lidShade);
        c.paint(centre.x - rx, lidEdge - w, centre.x + rx, lidEdge + w,
                [&](const Point& p) { return std::max(insideEye(p) - w / 2, std::abs(p.y - lidEdge) - w / 2); }, ink);
    }
    ellipseOutline(c, centre, rx, ry, w, ink);
}

void winkPicture(Canvas& c, int frame) {
    drawEye(c, 0.5 - eyeOffset, frame);
    drawEye(c, 0.5 + eyeOffset, frame);
}

// --- Brows and mouths -------------------------------------------------------------

// Left brow (viewer's left) from its outer to its inner end; the right one mirrors it.
void brows(Canvas& c, const Point& outer, const Point& middle, const Point& inner) {
    bothSides(c, curve(at(outer.x, outer.y), at(middle.x, middle.y), at(inner.x, inner.y)), browWidth);
}

void calmBrows(Canvas& c) {
    brows(c, {0.26, 0.73}, {0.34, 0.775}, {0.42, 0.745});
}

// A filled open mouth: inside colour, upper teeth, an optional tongue, outline.
void openMouth(Canvas& c, const art::Canvas::Distance& shape, double x0, double y0, double x1, double y1,
               double teethBelowTop, bool tongue) {
    c.paint(x0, y0, x1, y1, shape, mouthInside);
    if (teethBelowTop > 0) {
        c.paint(x0, y1 - teethBelowTop, x1, y1,
                [&](const Point& p) { return std::max(shape(p), (y1 - teethBelowTop) - p.y); }, white);
    }
    if (tongue) {
        const Point t{(x0 + x1) / 2, y0 + (y1 - y0) * 0.15};
        const double r = (x1 - x0) * 0.28;
        c.paint(t.x - r, t.y - r, t.x + r, t.y + r,
                [&](const Point& p) { return std::max(shape(p), std::hypot(p.x - t.x, p.y - t.y) - r); }, tongueColour);
    }
    const double w = px(stroke);
    c.paint(x0 - w, y0 - w, x1 + w, y1 + w, [&](const Point& p) { return std::abs(shape(p)) - w / 2; }, ink);
}

void smilePicture(Canvas& c) {
    calmBrows(c);
    c.polyline(curve(at(0.37, mouthY + 0.03), at(0.5, mouthY - 0.13), at(0.63, mouthY + 0.03)), px(0.028), ink);
    // Dimples at the corners.
    c.polyline({at(0.355, mouthY + 0.055), at(0.37, mouthY + 0.03)}, px(0.018), ink);
    c.polyline({at(0.645, mouthY + 0.055), at(0.63, mouthY + 0.03)}, px(0.018), ink);
}

void angryPicture(Canvas& c, int frame) {
    const double a = angryOpening[frame];
    const double twitch = 0.008 * std::sin(2 * art::pi * frame / expressionFrames);
    // Brows pulled down towards the nose.
    brows(c, {0.22, 0.775 + twitch}, {0.33, 0.745 + twitch}, {0.445, 0.69 + twitch});
    c.polyline({at(0.455, 0.70 + twitch), at(0.47, 0.66 + twitch)}, px(0.02), ink);
    c.polyline({at(0.545, 0.70 + twitch), at(0.53, 0.66 + twitch)}, px(0.02), ink);
    // Shouting mouth with clenched teeth; corners pulled down.
    const Point m = at(0.5, mouthY - 0.03);
    const double rx = px(0.105), ry = px(0.03 + 0.04 * a);
    openMouth(c, [&](const Point& p) { return art::signedDistanceToEllipse(p, m, rx, ry, 0.0); }, m.x - rx,
              m.y - ry, m.x + rx, m.y + ry, ry * 0.55, false);
    c.polyline({{m.x - rx, m.y}, {m.x - rx - px(0.03), m.y - px(0.035)}}, px(0.02), ink);
    c.polyline({{m.x + rx, m.y}, {m.x + rx + px(0.03), m.y - px(0.035)}}, px(0.02), ink);
}

void laughPicture(Canvas& c, int frame) {
    const double a = laughOpening[frame];
    brows(c, {0.25, 0.775}, {0.34, 0.84}, {0.43, 0.79});
    // A D-shaped mouth: flat top, round bottom.
    const double top = px(mouthY + 0.05), left = px(0.34), right = px(0.66);
    const double depth = px(0.06 + 0.09 * a);
    std::vector<Point> outline;
    for (int i = 0; i <= 24; ++i) {
        const double t = art::pi * i / 24;
        outline.push_back({(left + right) / 2 - (right - left) / 2 * std::cos(t), top - depth * std::sin(t)});
    }
    openMouth(c, [&](const Point& p) { return art::signedDistanceToPolygon(p, outline); }, left, top - depth,
              right, top, px(0.025), true);
    // Laugh lines at the corners.
    c.polyline(curve(at(0.32, mouthY + 0.075), at(0.305, mouthY + 0.04), at(0.325, mouthY + 0.01)), px(0.016), ink);
    c.polyline(curve(at(0.68, mouthY + 0.075), at(0.695, mouthY + 0.04), at(0.675, mouthY + 0.01)), px(0.016), ink);
}

void tearDrop(Canvas& c, const Point& p, double r) {
    c.disc(p, r, tearColour);
    c.polygon({{p.x - r * 0.85, p.y + r * 0.5}, {p.x + r * 0.85, p.y + r * 0.5}, {p.x, p.y + r * 2.4}}, tearColour);
    c.disc({p.x - r * 0.3, p.y + r * 0.2}, r * 0.3, white, 0.8);
}

void cryPicture(Canvas& c, int frame) {
    // Brows raised at their inner ends.
    brows(c, {0.25, 0.72}, {0.35, 0.74}, {0.44, 0.795});
    const double wobble = 0.012 * std::sin(2 * art::pi * frame * 2 / expressionFrames);
    c.polyline(curve(at(0.38, mouthY - 0.05), at(0.5, mouthY + 0.09 + wobble), at(0.62, mouthY - 0.05)),
               px(0.028), ink);
    // Tears run down from the outer corners of the eyes, two per side.
    for (const double side : {-1.0, 1.0}) {
        const double u = 0.5 + side * (eyeOffset + 0.03);
        for (int drop = 0; drop < 2; ++drop) {
            const double fall = std::fmod((frame + drop * 3.5) / expressionFrames, 1.0);
            tearDrop(c, at(u + side * 0.01 * fall, eyeY - eyeRY - 0.05 - 0.22 * fall), px(0.028));
        }
    }
}

void talkPicture(Canvas& c, int frame) {
    calmBrows(c);
    const MouthShape& s = talkShapes[frame];
    const Point m = at(0.5, mouthY - 0.02);
    if (s.ry <= 0) {
        c.polyline(curve({m.x - px(s.rx), m.y + px(0.01)}, {m.x, m.y - px(0.015)}, {m.x + px(s.rx), m.y + px(0.01)}),
                   px(0.026), ink);
        return;
    }
    const double rx = px(s.rx), ry = px(s.ry);
    openMouth(c, [&](const Point& p) { return art::signedDistanceToEllipse(p, m, rx, ry, 0.0); }, m.x - rx,
              m.y - ry, m.x + rx, m.y + ry, s.rx >= 0.08 ? ry * 0.35 : 0.0, s.ry >= 0.05);
}

// --- Weapons ---------------------------------------------------------------------------

// Pistol, 64 x 64: slide in the upper half, grip in the lower half.
void pistol(const std::string& path) {
    constexpr int size = 64;
    Canvas c(size, size, {64, 68, 76});
    const art::TileNoise grain(16, 0x915701);
    c.shade([&](const Point& p, const Colour& old) {
        const double u = p.x / size, v = p.y / size;
        if (v >= 0.5) {
            const double sheen = 0.85 + 0.3 * art::smoothstep(0.55, 0.98, v);
            return art::scaleColour(old, sheen * (0.92 + 0.16 * grain.at(u * 2, v)));
        }
        const Colour grip{62, 44, 33};
        return art::scaleColour(grip, 0.9 + 0.2 * grain.at(u, v * 3));
    });
    // Slide: top highlight, the parting line, ejection port and rear serrations.
    c.rect(0, size * 0.94, size, size, {120, 126, 136});
    c.rect(0, size * 0.5, size, size * 0.535, {28, 28, 32});
    c.rect(size * 0.36, size * 0.72, size * 0.56, size * 0.86, {24, 24, 28});
    for (int i = 0; i < 5; ++i) {
        const double x = size * (0.74 + 0.045 * i);
        c.rect(x, size * 0.6, x + 1, size * 0.9, {30, 30, 34});
    }
    // Grip: chequering and two screws.
    for (int i = -8; i < 16; ++i) {
        const double x = i * 6.0;
        c.line({x, 2}, {x + 28, 30}, 1.0, {40, 28, 20}, 0.8);
        c.line({x + 28, 2}, {x, 30}, 1.0, {40, 28, 20}, 0.8);
    }
    for (const double v : {0.1, 0.4}) {
        c.disc({size * 0.5, size * v}, 3.0, {150, 150, 156});
        c.line({size * 0.5 - 2, size * v}, {size * 0.5 + 2, size * v}, 1.0, {60, 60, 64});
    }
    c.save(path);
}

// Bazooka, 128 x 128: u around the tube, v along it (0 rear, 1 muzzle).
void bazooka(const std::string& path) {
    constexpr int size = 128;
    const Colour olive{92, 102, 52};
    Canvas c(size, size, olive);
    const art::TileNoise grain(32, 0xBA2007A);
    const art::TileNoise streaks(8, 0xBA2007B);
    c.shade([&](const Point& p, const Colour& old) {
        const double u = p.x / size, v = p.y / size;
        const double shade = 0.86 + 0.14 * grain.at(u, v) + 0.08 * (streaks.at(u * 4, v * 0.25) - 0.5);
        return art::scaleColour(old, shade);
    });
    // Rear fitting band (also used by the grips and the sight), muzzle band.
    c.rect(0, 0, size, size * 0.06, {58, 58, 55});
    c.rect(0, size * 0.92, size, size, {34, 34, 32});
    c.rect(0, size * 0.915, size, size * 0.925, {150, 150, 140});
    // Yellow warning band with black stripes.
    c.rect(0, size * 0.70, size, size * 0.75, {222, 182, 40});
    for (int i = 0; i < 16; ++i) {
        const double x = i * size / 16.0;
        c.polygon({{x, size * 0.70}, {x + 3, size * 0.70}, {x + 6, size * 0.75}, {x + 3, size * 0.75}}, {30, 30, 28});
    }
    // Seam along the tube and two rows of rivets.
    c.rect(size * 0.495, size * 0.06, size * 0.505 + 1, size * 0.92, {60, 68, 34});
    for (const double v : {0.22, 0.55}) {
        for (int i = 0; i < 8; ++i) {
            const Point r{(i + 0.5) * size / 8.0, v * size};
            c.disc(r, 2.2, {58, 64, 34});
            c.disc({r.x - 0.6, r.y + 0.6}, 1.0, {150, 158, 110});
        }
    }
    // Stencilled marks on the side that faces outwards.
    for (int i = 0; i < 4; ++i) {
        const double x = size * (0.18 + 0.045 * i);
        c.rect(x, size * 0.35, x + 3, size * 0.46, {222, 222, 200}, 0.85);
    }
    c.rect(size * 0.18, size * 0.30, size * 0.35, size * 0.315, {222, 222, 200}, 0.85);
    c.save(path);
}

// --- Ground and flame ----------------------------------------------------------------------

// Grass, 128 x 128, tiles seamlessly: a mottled ground covered with short blades.
void grass(const std::string& path) {
    constexpr int size = 128;
    Canvas c(size, size, {96, 150, 48});
    const art::TileNoise patches(4, 0x6A55);
    const art::TileNoise fine(16, 0x6A56);
    c.shade([&](const Point& p, const Colour&) {
        const double u = p.x / size, v = p.y / size;
        const double n = 0.6 * patches.at(u, v) + 0.4 * fine.at(u, v);
        return art::mixColour({72, 120, 38}, {124, 172, 60}, n);
    });
    art::Random random(0x6A57);
    for (int i = 0; i < 900; ++i) {
        const Point root{random.range(0, size), random.range(0, size)};
        const double length = random.range(3.0, 8.0);
        const double lean = random.range(-0.6, 0.6);
        const Point tip{root.x + lean * length, root.y + length};
        const double tone = random.unit();
        const Colour blade = art::mixColour({58, 108, 30}, {150, 196, 72}, tone);
        const std::vector<Point> blade2{root, tip};
        c.paintWrapped(std::min(root.x, tip.x) - 1, root.y - 1, std::max(root.x, tip.x) + 1, tip.y + 1,
                       [&](const Point& p) { return art::distanceToPolyline(p, blade2) - 0.55; }, blade, 0.85);
    }
    for (int i = 0; i < 14; ++i) {
        const Point f{random.range(0, size), random.range(0, size)};
        const Colour petal = i % 3 == 0 ? Colour{250, 250, 245} : Colour{250, 218, 60};
        c.paintWrapped(f.x - 2, f.y - 2, f.x + 2, f.y + 2,
                       [&](const Point& p) { return std::hypot(p.x - f.x, p.y - f.y) - 1.3; }, petal);
    }
    c.save(path);
}

// Flame, 128 x 128, on the magenta key: a round core near the bottom (the
// muzzle end, v = 0) and a flickering tongue to the tip at the top.
void flame(const std::string& path) {
    constexpr int size = 128;
    const Colour key{255, 0, 255};
    Canvas c(size, size, key);
    namespace shape = art::flameShape;
    const auto halfWidth = shape::halfWidth;
    const auto inside = [&](const Point& p) {
        const double v = p.y / size;
        return std::abs(p.x / size - shape::axisU(v)) - halfWidth(v);
    };
    const Colour edge{232, 72, 16}, middle{255, 176, 32}, core{255, 248, 196};
    c.paint(0, 0, size, size, [&](const Point& p) { return inside(p) * size; }, edge, 1.0, true);
    c.shade([&](const Point& p, const Colour& old) {
        const double d = inside(p);
        if (d >= 0) return old;
        const double w = std::max(halfWidth(p.y / size), 1e-3);
        const double depth = art::clamp01(-d / w);            // 0 at the edge, 1 on the axis
        const double heat = depth * (1.0 - 0.45 * art::smoothstep(shape::coreV, shape::tipV, p.y / size));
        return heat < 0.5 ? art::mixColour(edge, middle, heat / 0.5) : art::mixColour(middle, core, (heat - 0.5) / 0.5);
    });
    c.save(path);
}

std::string file(const std::string& dir, const std::string& name) {
    return art::joinPath(dir, name);
}

} // namespace

namespace content {

void generateTextures(const std::string& dataDir) {
    const std::string dir = art::joinPath(dataDir, "textures");
    pistol(file(dir, "pistol.bmp"));
    bazooka(file(dir, "bazooka.bmp"));
    grass(file(dir, "grass.bmp"));
    flame(file(dir, "flame.bmp"));

    for (int k = 0; k < 7; ++k) {
        Canvas c(faceSize, faceSize, white);
        winkPicture(c, k);
        c.save(file(dir, art::format("wink%d.bmp", k + 1)));
    }
    {
        Canvas c(faceSize, faceSize, white);
        smilePicture(c);
        c.save(file(dir, "smile1.bmp"));
    }
    struct Expression {
        const char* stem;
        void (*draw)(Canvas&, int);
    };
    const Expression expressions[] = {
        {"angry", angryPicture}, {"laught", laughPicture}, {"cry", cryPicture}, {"talk", talkPicture}};
    for (const Expression& e : expressions) {
        for (int k = 0; k < expressionFrames; ++k) {
            Canvas c(faceSize, faceSize, white);
            e.draw(c, k);
            c.save(file(dir, art::format("%s%d.bmp", e.stem, k + 1)));
        }
    }
}

} // namespace content
