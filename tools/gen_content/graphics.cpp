// The pictures of the menu and the HUD: the menu background (a field of red
// poppies), the menu's font sheet and the two weapon icons of the HUD panel.

#include "Content.h"
#include "art_common.h"
#include "art_font.h"
#include "art_raster.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using art::Canvas;
using art::Colour;
using art::Point;

// --- Menu background ----------------------------------------------------------

constexpr int backgroundSize = 512;
constexpr double horizon = 0.70;          // height of the horizon in the picture
constexpr int poppyCount = 650;
constexpr Colour skyTop{118, 164, 222};
constexpr Colour skyLow{212, 228, 240};
constexpr Colour hillColour{122, 150, 120};
constexpr Colour fieldFar{150, 172, 84};
constexpr Colour fieldNear{70, 120, 40};
constexpr Colour petalRed{214, 28, 22};
constexpr Colour petalDark{150, 12, 14};
constexpr Colour stemGreen{64, 112, 40};

void poppy(Canvas& c, art::Random& random, const Point& p, double size) {
    // Stem down to the ground line below the flower.
    const double stem = size * random.range(2.5, 4.0);
    c.line({p.x, p.y}, {p.x + random.range(-0.3, 0.3) * size, p.y - stem}, std::max(0.6, size * 0.18), stemGreen);
    if (size < 1.6) {
        c.disc(p, size, petalRed);
        return;
    }
    // Four petals around the centre, seen a little from the side.
    const double turn = random.range(0.0, art::pi / 2);
    for (int i = 0; i < 4; ++i) {
        const double a = turn + i * art::pi / 2;
        const Point q{p.x + std::cos(a) * size * 0.55, p.y + std::sin(a) * size * 0.38};
        c.ellipse(q, size * 0.72, size * 0.55, a * 180.0 / art::pi, i % 2 ? petalRed : art::mixColour(petalRed, petalDark, 0.25));
    }
    c.disc(p, size * 0.42, petalDark, 0.6);
    c.disc(p, size * 0.24, {24, 20, 18});
    c.disc({p.x - size * 0.25, p.y + size * 0.3}, size * 0.18, {255, 120, 100}, 0.5);
}

void cornpoppy(const std::string& path) {
    constexpr int size = backgroundSize;
    const double horizonY = size * horizon;
    Canvas c(size, size, skyLow);
    const art::TileNoise clouds(6, 0xC0A1);
    const art::TileNoise meadow(16, 0xC0A2);
    c.shade([&](const Point& p, const Colour&) {
        const double u = p.x / size, v = p.y / size;
        if (p.y >= horizonY) {
            const Colour sky = art::mixColour(skyLow, skyTop, art::smoothstep(horizon, 1.0, v));
            const double cloud = art::smoothstep(0.55, 0.8, clouds.at(u * 1.5, v * 3.0));
            return art::mixColour(sky, {250, 250, 252}, cloud * 0.85);
        }
        const double depth = p.y / horizonY;  // 0 near, 1 at the horizon
        const Colour ground = art::mixColour(fieldNear, fieldFar, std::pow(depth, 0.7));
        // Grass texture that gets finer towards the horizon.
        const double scale = 1.0 + 4.0 * depth;
        const double n = 0.6 * meadow.at(u * scale, v * 3.0 * scale) + 0.4 * meadow.at(u * scale * 3.1 + 0.37, v * 9.0 * scale);
        return art::scaleColour(ground, 0.86 + 0.28 * n);
    });
    // Low hills on the horizon.
    std::vector<Point> hills{{0, horizonY - 2}};
    for (int i = 0; i <= 128; ++i) {
        const double x = size * i / 128.0, t = x / size * 2 * art::pi;
        hills.push_back({x, horizonY + 9 + 7 * std::sin(t * 2.0 + 0.5) + 4 * std::sin(t * 5.0 + 2.0) + 1.5 * std::sin(t * 13.0)});
    }
    hills.push_back({static_cast<double>(size), horizonY - 2});
    c.polygon(hills, hillColour);
    c.rect(0, horizonY - 4, size, horizonY + 1, art::mixColour(hillColour, fieldFar, 0.5));

    // Poppies from the horizon towards the viewer, so the near ones overlap the far.
    art::Random random(0x9099);
    std::vector<Point> spots;
    for (int i = 0; i < poppyCount; ++i) {
        // More flowers far away, where they look small and crowded.
        const double depth = std::pow(random.unit(), 0.45);
        spots.push_back({random.range(-10, size + 10), horizonY * (1.0 - depth) - 4});
    }
    for (std::size_t i = 1; i < spots.size(); ++i) {
        for (std::size_t j = i; j > 0 && spots[j - 1].y < spots[j].y; --j) std::swap(spots[j - 1], spots[j]);
    }
    for (const Point& s : spots) {
        const double nearness = 1.0 - s.y / horizonY;
        poppy(c, random, s, 1.0 + 13.0 * nearness * nearness + random.range(0.0, 2.0) * nearness);
    }
    // Blades of grass in front.
    for (int i = 0; i < 160; ++i) {
        const Point root{random.range(0, size), random.range(-5, size * 0.12)};
        const double h = random.range(12, 40);
        c.line(root, {root.x + random.range(-8, 8), root.y + h}, 1.4,
               art::mixColour(fieldNear, {110, 160, 60}, random.unit()), 0.9);
    }
    c.save(path);
}

// --- Font sheet ------------------------------------------------------------------
// A 16 x 16 grid of cells, character code = row * 16 + column with row 0 at the
// top of the picture; white glyphs on black. The menu turns black into
// transparency and colours every other pixel, so the glyphs have hard edges.

constexpr int fontCell = 16;
constexpr int fontScale = 2;
constexpr int glyphLeft = 3;   // pixels from the cell's left edge
constexpr int glyphTop = 1;    // pixels from the cell's top edge

void fontSheet(const std::string& path) {
    constexpr int size = fontCell * 16;
    Canvas c(size, size, {0, 0, 0});
    for (const art::Glyph& g : art::pixelFont) {
        const int code = static_cast<unsigned char>(g.code);
        const int cellX = (code % 16) * fontCell;
        const int cellTop = (code / 16) * fontCell;  // counted from the top
        for (int row = 0; row < art::glyphHeight; ++row) {
            for (int col = 0; col < art::glyphWidth; ++col) {
                if (g.rows[row][col] != '#') continue;
                for (int dy = 0; dy < fontScale; ++dy) {
                    for (int dx = 0; dx < fontScale; ++dx) {
                        const int x = cellX + glyphLeft + col * fontScale + dx;
                        const int yFromTop = cellTop + glyphTop + row * fontScale + dy;
                        c.set(x, size - 1 - yFromTop, {255, 255, 255});
                    }
                }
            }
        }
    }
    c.save(path);
}

// --- HUD icons -----------------------------------------------------------------------
// They fill the 42 x 30 frames of the weapon panel, on its dark inner colour.

constexpr int iconWidth = 38;
constexpr int iconHeight = 26;
constexpr Colour iconBackground{26, 34, 36};

void grenade(const std::string& path) {
    Canvas c(iconWidth, iconHeight, iconBackground);
    const Point body{17.0, 10.5};
    const double rx = 8.0, ry = 9.5;
    const Colour olive{96, 116, 52}, oliveDark{52, 66, 28}, oliveLight{150, 170, 96};
    c.ellipse(body, rx + 1, ry + 1, 0, {12, 14, 10});
    c.ellipse(body, rx, ry, 0, olive);
    // The segments of a pineapple grenade, and a highlight on the upper left.
    const auto inBody = [&](const Point& p) { return art::signedDistanceToEllipse(p, body, rx - 0.5, ry - 0.5, 0); };
    for (const double x : {12.5, 17.0, 21.5}) {
        c.paint(x - 1, 0, x + 1, iconHeight, [&](const Point& p) { return std::max(inBody(p), std::abs(p.x - x) - 0.5); },
                oliveDark);
    }
    for (const double y : {5.5, 10.5, 15.5}) {
        c.paint(0, y - 1, iconWidth, y + 1, [&](const Point& p) { return std::max(inBody(p), std::abs(p.y - y) - 0.5); },
                oliveDark);
    }
    c.ellipse({body.x - 3.5, body.y + 4}, 2.2, 3.0, 30, oliveLight, 0.8);
    // Fuse head, lever down the right side, ring of the pin on the left.
    const Colour metal{178, 178, 170}, metalDark{96, 96, 92};
    c.rect(14.0, 19.0, 20.0, 22.5, metal);
    c.rect(14.0, 19.0, 20.0, 19.8, metalDark);
    c.polyline({{19.5, 22.5}, {24.5, 21.5}, {26.0, 16.0}, {25.5, 9.0}}, 1.6, metal);
    c.disc({10.0, 22.0}, 3.0, metal);
    c.disc({10.0, 22.0}, 1.8, iconBackground);
    c.line({12.8, 21.5}, {14.2, 21.2}, 1.0, metal);
    c.save(path);
}

void rocket(const std::string& path) {
    Canvas c(iconWidth, iconHeight, iconBackground);
    const double midY = 13.0;
    const Colour body{176, 178, 170}, bodyDark{104, 106, 100}, nose{206, 44, 30}, fin{80, 96, 60};
    // Exhaust flame behind the tail.
    c.polygon({{1.0, midY}, {8.0, midY + 4.0}, {8.0, midY - 4.0}}, {250, 150, 30});
    c.polygon({{4.0, midY}, {8.0, midY + 2.0}, {8.0, midY - 2.0}}, {255, 236, 150});
    // Fins above and below the tail.
    c.polygon({{7.0, midY + 3.0}, {14.0, midY + 3.0}, {9.0, midY + 9.5}, {6.0, midY + 9.5}}, fin);
    c.polygon({{7.0, midY - 3.0}, {14.0, midY - 3.0}, {9.0, midY - 9.5}, {6.0, midY - 9.5}}, fin);
    // Body with a shadowed lower half and a band, then the red nose.
    c.rect(8.0, midY - 3.5, 29.0, midY + 3.5, body);
    c.rect(8.0, midY - 3.5, 29.0, midY - 1.0, bodyDark);
    c.rect(8.0, midY + 2.0, 29.0, midY + 3.0, {220, 222, 214});
    c.rect(21.0, midY - 3.5, 23.0, midY + 3.5, {222, 182, 40});
    c.polygon({{29.0, midY + 3.5}, {36.5, midY}, {29.0, midY - 3.5}}, nose);
    c.polygon({{29.0, midY + 3.5}, {36.5, midY}, {29.0, midY + 1.0}}, {240, 110, 90});
    c.save(path);
}

} // namespace

namespace content {

void generateGraphics(const std::string& dataDir) {
    const std::string dir = art::joinPath(dataDir, "graphics");
    cornpoppy(art::joinPath(dir, "cornpoppy.bmp"));
    fontSheet(art::joinPath(dir, "fonta.bmp"));
    grenade(art::joinPath(dir, "grenade.bmp"));
    rocket(art::joinPath(dir, "rocket.bmp"));
}

} // namespace content
