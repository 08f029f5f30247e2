// Turns a level description into a grid: smooth hills and valleys, lakes and
// rivers, forest, the squad's start and the enemy groups.
//
// Everything here must give the same bytes on every machine: one small PRNG
// with a fixed seed per level, lattice noise from integer hashing, and only
// +, -, *, / and sqrt on doubles (no exp, sin or pow, whose last bits differ
// between maths libraries).

#include "map_Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace content::maps {
namespace {

// Ground under lakes and rivers sinks towards this height (world units); the
// game's water surface stands at 1.0.
constexpr double shoreHeight = 0.6;
// Keep soldiers this many cells away from the map's edge.
constexpr int edgeMargin = 4;
// How far an enemy of a group may stand from the group's centre.
constexpr int groupSpread = 4;
// Candidates drawn per group centre or glade; the best by `spreadScore` wins,
// which spreads them over the map without lining them all up at the edges.
constexpr int centreCandidates = 12;
// No forest this close to the start: the squad always has room to form up.
constexpr double campRadius = 5.0;
constexpr double trailHalfWidth = 1.5;
// Rule kept by every level: enemies stand farther than this from the start.
constexpr double safeStartDistance = 10.0;

// splitmix64: tiny, fast and identical on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t next() {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double low, double high) { return low + (high - low) * uniform(); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state;
};

std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Smooth value noise in [0, 1): random values on an integer lattice, blended
// with a quintic fade. Each field of a level uses its own seed.
class Noise {
public:
    Noise(std::uint64_t levelSeed, std::uint64_t field) : seed(mix(levelSeed * 0x100000001B3ull + field)) {}

    double at(double x, double y) const {
        const double fx = std::floor(x);
        const double fy = std::floor(y);
        const auto ix = static_cast<std::int64_t>(fx);
        const auto iy = static_cast<std::int64_t>(fy);
        const double tx = fade(x - fx);
        const double ty = fade(y - fy);
        const double a = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * tx;
        const double b = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * tx;
        return a + (b - a) * ty;
    }

private:
    static double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
    double lattice(std::int64_t x, std::int64_t y) const {
        const std::uint64_t h = mix(seed ^ mix(static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull +
                                               static_cast<std::uint64_t>(y)));
        return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
    }
    std::uint64_t seed;
};

// Noise fields, one seed each.
enum Field : std::uint64_t { Rolling1 = 1, Rolling2, StrokeWobble, LakeWobble, Cover1, Cover2, Patch, Glade };

// A round bump with a flat rim: 1 at the centre, 0 from distance r on, smooth
// in between.
double bump(double d, double r) {
    if (r <= 0.0 || d >= r) return 0.0;
    const double t = d / r;
    const double u = 1.0 - t * t;
    return u * u;
}

double smoothStep(double t) {
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    return t * t * (3.0 - 2.0 * t);
}

double distance(double ax, double ay, double bx, double by) {
    const double dx = ax - bx;
    const double dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

double distanceToSegment(double x, double y, const Point& a, const Point& b) {
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0.0 ? ((x - a.x) * vx + (y - a.y) * vy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return distance(x, y, a.x + t * vx, a.y + t * vy);
}

double distanceToPolyline(double x, double y, const std::vector<Point>& points) {
    if (points.empty()) return 1e30;
    if (points.size() == 1) return distance(x, y, points[0].x, points[0].y);
    double best = 1e30;
    for (std::size_t i = 1; i < points.size(); ++i) best = std::min(best, distanceToSegment(x, y, points[i - 1], points[i]));
    return best;
}

// The course of a line feature: every segment is split four times, each new
// middle point pushed sideways by up to `meander` of the piece's length. The
// bends depend only on the level seed and the points, so a river and the
// valley drawn along the same points bend alike.
std::vector<Point> meander(const Stroke& stroke, std::uint64_t levelSeed) {
    std::uint64_t hash = levelSeed;
    for (const Point& p : stroke.points)
        hash = mix(hash ^ mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(p.x * 16.0)) * 31u +
                              static_cast<std::uint64_t>(static_cast<std::int64_t>(p.y * 16.0))));
    Rng rng(hash);
    std::vector<Point> course = stroke.points;
    for (int pass = 0; pass < 4 && course.size() > 1; ++pass) {
        std::vector<Point> finer{course.front()};
        for (std::size_t i = 1; i < course.size(); ++i) {
            const Point a = course[i - 1];
            const Point b = course[i];
            const double push = rng.range(-stroke.meander, stroke.meander);
            finer.push_back({(a.x + b.x) * 0.5 - (b.y - a.y) * push, (a.y + b.y) * 0.5 + (b.x - a.x) * push});
            finer.push_back(b);
        }
        course = std::move(finer);
    }
    return course;
}

// Ground near water sinks to the shore height over `blend` cells.
double towardsShore(double h, double distanceFromWater, double blend) {
    const double lowered = shoreHeight + (h - shoreHeight) * smoothStep(distanceFromWater / blend);
    return std::min(h, lowered);
}

[[noreturn]] void fail(const LevelDesc& desc, const std::string& what) {
    throw std::runtime_error(std::string("level \"") + desc.name + "\": " + what);
}

void shapeGround(Layout& layout, const LevelDesc& desc, Rng& rng) {
    const int n = layout.size;
    const Noise rolling1(desc.seed, Rolling1);
    const Noise rolling2(desc.seed, Rolling2);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double s = desc.rollingScale;
            const double wave = (rolling1.at(x / s, y / s) - 0.5) * 2.0 +
                                (rolling2.at(2.0 * x / s, 2.0 * y / s) - 0.5);
            layout.height[layout.index(x, y)] = desc.baseHeight + desc.rolling * wave / 1.5;
        }
    }

    for (int i = 0; i < desc.hillCount; ++i) {
        // An oval hill: long axis along a random direction, up to twice as
        // long as the short one.
        const double cx = rng.range(0.0, n);
        const double cy = rng.range(0.0, n);
        const double r = desc.hillRadius * rng.range(0.7, 1.3);
        const double top = desc.hillHeight * rng.range(0.5, 1.0);
        const double stretch = rng.range(1.0, 2.0);
        double ax = rng.range(-1.0, 1.0);
        double ay = rng.range(-1.0, 1.0);
        const double alen = std::sqrt(ax * ax + ay * ay);
        ax = alen > 1e-6 ? ax / alen : 1.0;
        ay = alen > 1e-6 ? ay / alen : 0.0;
        const double reach = r * stretch;
        const int x0 = std::max(0, static_cast<int>(cx - reach));
        const int x1 = std::min(n - 1, static_cast<int>(cx + reach) + 1);
        const int y0 = std::max(0, static_cast<int>(cy - reach));
        const int y1 = std::min(n - 1, static_cast<int>(cy + reach) + 1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double along = ((x - cx) * ax + (y - cy) * ay) / stretch;
                const double across = (y - cy) * ax - (x - cx) * ay;
                layout.height[layout.index(x, y)] += top * bump(std::sqrt(along * along + across * across), r);
            }
        }
    }

    const Noise wobble(desc.seed, StrokeWobble);
    for (const Stroke& stroke : desc.strokes) {
        const double half = stroke.width * 0.5;
        const std::vector<Point> course = meander(stroke, desc.seed);
        const double ragged = std::min(stroke.width * 0.3, 3.0);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const double d = distanceToPolyline(x, y, course) + (wobble.at(x / 9.0, y / 9.0) - 0.5) * ragged;
                double& h = layout.height[layout.index(x, y)];
                switch (stroke.kind) {
                case Stroke::Ridge: h += stroke.height * bump(d, half); break;
                case Stroke::Valley: h -= stroke.height * bump(d, half); break;
                case Stroke::River:
                    if (d < half) layout.water[layout.index(x, y)] = 1;
                    else h = towardsShore(h, d - half, std::max(6.0, stroke.bank));
                    break;
                }
            }
        }
    }

    const Noise lakeWobble(desc.seed, LakeWobble);
    for (const Lake& lake : desc.lakes) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const double d = distance(x, y, lake.centre.x, lake.centre.y) *
                                 (1.0 + 0.35 * (lakeWobble.at(x / 8.0, y / 8.0) - 0.5));
                if (d < lake.radius) {
                    layout.water[layout.index(x, y)] = 1;
                } else {
                    double& h = layout.height[layout.index(x, y)];
                    h = towardsShore(h, d - lake.radius, std::max(6.0, lake.radius * 0.8));
                }
            }
        }
    }
}

// How lonely a point is: its distance to the start, to the points already
// chosen and (counted twice) to the map's edge, whichever is smallest.
template <typename P>
double spreadScore(double x, double y, const Layout& layout, const std::vector<P>& chosen) {
    double score = distance(x, y, layout.start.x, layout.start.y);
    for (const P& q : chosen) score = std::min(score, distance(x, y, q.x, q.y));
    const double edge = std::min(std::min(x, y), std::min(layout.size - 1 - x, layout.size - 1 - y));
    return std::min(score, 2.0 * edge);
}

// Picks `count` points over the map, each the best of several random
// candidates by `spreadScore`.
std::vector<Point> spreadPoints(int count, double margin, const Layout& layout, Rng& rng) {
    std::vector<Point> chosen;
    const double lo = margin;
    const double hi = layout.size - margin;
    for (int i = 0; i < count; ++i) {
        Point best;
        double bestScore = -1.0;
        for (int c = 0; c < centreCandidates; ++c) {
            const Point p{rng.range(lo, hi), rng.range(lo, hi)};
            const double score = spreadScore(p.x, p.y, layout, chosen);
            if (score > bestScore) {
                bestScore = score;
                best = p;
            }
        }
        chosen.push_back(best);
    }
    return chosen;
}

void clearForestAlong(Layout& layout, const std::vector<Point>& line, double halfWidth) {
    for (int y = 0; y < layout.size; ++y)
        for (int x = 0; x < layout.size; ++x)
            if (distanceToPolyline(x, y, line) <= halfWidth) layout.forest[layout.index(x, y)] = 0;
}

void plantForest(Layout& layout, const LevelDesc& desc, Rng& rng) {
    const int n = layout.size;
    const int cells = n * n;

    if (desc.forestCover > 0.0) {
        // Broad woods with ragged edges; the threshold is chosen so that the
        // share of forest is what the description asks for.
        const Noise cover1(desc.seed, Cover1);
        const Noise cover2(desc.seed, Cover2);
        std::vector<double> field(cells);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                field[layout.index(x, y)] = 0.7 * cover1.at(x / 11.0, y / 11.0) + 0.3 * cover2.at(x / 4.0, y / 4.0);
        std::vector<double> sorted = field;
        std::sort(sorted.begin(), sorted.end());
        const int cut = std::clamp(static_cast<int>(desc.forestCover * cells), 0, cells - 1);
        const double threshold = sorted[cut];
        for (int i = 0; i < cells; ++i)
            if (field[i] < threshold) layout.forest[i] = 1;
    }

    const Noise patchNoise(desc.seed, Patch);
    for (int i = 0; i < desc.forestPatches; ++i) {
        const double cx = rng.range(0.0, n);
        const double cy = rng.range(0.0, n);
        const double r = desc.patchRadius * rng.range(0.6, 1.4);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const double t = distance(x, y, cx, cy) / r;
                if (t >= 1.0) continue;
                const double grain = 0.7 * patchNoise.at(x / 6.0, y / 6.0) + 0.3 * patchNoise.at(x / 2.5 + 50.0, y / 2.5);
                if (grain < desc.patchDensity * (1.3 - t * t)) layout.forest[layout.index(x, y)] = 1;
            }
        }
    }

    if (desc.clearings > 0) {
        // Glades in the woods, joined to the start by trails.
        const Noise glade(desc.seed, Glade);
        const std::vector<Point> glades = spreadPoints(desc.clearings, desc.clearingRadius + edgeMargin, layout, rng);
        for (const Point& g : glades) {
            for (int y = 0; y < n; ++y) {
                for (int x = 0; x < n; ++x) {
                    const double d = distance(x, y, g.x, g.y) * (1.0 + 0.4 * (glade.at(x / 4.0, y / 4.0) - 0.5));
                    if (d < desc.clearingRadius) layout.forest[layout.index(x, y)] = 0;
                }
            }
        }
        // Trails: from the start to the nearest glade, from there to the
        // nearest one not yet visited, and so on; each bends a little.
        std::vector<bool> visited(glades.size(), false);
        Point from{static_cast<double>(layout.start.x), static_cast<double>(layout.start.y)};
        for (std::size_t k = 0; k < glades.size(); ++k) {
            std::size_t next = 0;
            double nearest = 1e30;
            for (std::size_t j = 0; j < glades.size(); ++j) {
                const double d = distance(from.x, from.y, glades[j].x, glades[j].y);
                if (!visited[j] && d < nearest) {
                    nearest = d;
                    next = j;
                }
            }
            visited[next] = true;
            const Point to = glades[next];
            const double bend = rng.range(-0.2, 0.2);
            const Point middle{(from.x + to.x) * 0.5 - (to.y - from.y) * bend, (from.y + to.y) * 0.5 + (to.x - from.x) * bend};
            clearForestAlong(layout, {from, middle, to}, trailHalfWidth);
            from = to;
        }
    }

    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int i = layout.index(x, y);
            if (layout.water[i]) layout.forest[i] = 0;
            if (distance(x, y, layout.start.x, layout.start.y) <= campRadius) layout.forest[i] = 0;
        }
    }
}

void placeEnemies(Layout& layout, const LevelDesc& desc, Rng& rng) {
    const int n = layout.size;
    const std::vector<std::uint8_t> reachable = reachableFrom(layout, layout.start);
    std::vector<std::uint8_t> taken(static_cast<std::size_t>(n) * n, 0);

    auto standable = [&](int x, int y) {
        if (x < edgeMargin || y < edgeMargin || x >= n - edgeMargin || y >= n - edgeMargin) return false;
        const int i = layout.index(x, y);
        return reachable[i] && !layout.water[i] && !layout.forest[i] && !taken[i] &&
               distance(x, y, layout.start.x, layout.start.y) > safeStartDistance;
    };

    std::vector<Cell> centres;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (standable(x, y) && distance(x, y, layout.start.x, layout.start.y) >= desc.minEnemyDistance)
                centres.push_back({x, y});
    if (centres.empty()) fail(desc, "no open ground for enemies far enough from the start");

    const int groups = (desc.enemyCount + desc.groupSize - 1) / desc.groupSize;
    std::vector<Cell> groupCentres;
    for (int g = 0; g < groups; ++g) {
        // Split the enemies as evenly as possible: the first groups take the remainder.
        const int members = desc.enemyCount / groups + (g < desc.enemyCount % groups ? 1 : 0);
        bool placed = false;
        for (int attempt = 0; attempt < 20 && !placed; ++attempt) {
            Cell centre;
            double bestScore = -1.0;
            for (int c = 0; c < centreCandidates; ++c) {
                const Cell p = centres[rng.below(static_cast<int>(centres.size()))];
                if (taken[layout.index(p.x, p.y)]) continue;
                const double score = spreadScore(p.x, p.y, layout, groupCentres);
                if (score > bestScore) {
                    bestScore = score;
                    centre = p;
                }
            }
            if (bestScore < 0.0) continue;

            std::vector<Cell> group{centre};
            for (int tries = 0; tries < 400 && static_cast<int>(group.size()) < members; ++tries) {
                const Cell c{centre.x + rng.below(2 * groupSpread + 1) - groupSpread,
                             centre.y + rng.below(2 * groupSpread + 1) - groupSpread};
                if (!standable(c.x, c.y)) continue;
                bool crowded = false;
                for (const Cell& o : group) crowded = crowded || (std::abs(o.x - c.x) < 2 && std::abs(o.y - c.y) < 2);
                if (!crowded) group.push_back(c);
            }
            if (static_cast<int>(group.size()) < members) continue;

            for (const Cell& c : group) {
                // Mark the cell and its neighbours so other groups keep their distance.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (layout.inside(c.x + dx, c.y + dy)) taken[layout.index(c.x + dx, c.y + dy)] = 1;
                layout.enemies.push_back(c);
            }
            groupCentres.push_back(centre);
            placed = true;
        }
        if (!placed) fail(desc, "no room for enemy group " + std::to_string(g + 1));
    }
}

std::uint8_t greyForHeight(double h) {
    // Black is the highest ground; pure white is kept free for the snow marker.
    const double grey = std::floor(255.0 - 10.0 * h + 0.5);
    return static_cast<std::uint8_t>(std::clamp(grey, 0.0, 254.0));
}

void setPixel(Image& image, int x, int y, const std::uint8_t (&rgb)[3]) {
    image.pixels[y * image.width + x] = packPixel(rgb[0], rgb[1], rgb[2], 255);
}

} // namespace

std::vector<std::uint8_t> reachableFrom(const Layout& layout, Cell from) {
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(layout.size) * layout.size, 0);
    if (!layout.inside(from.x, from.y) || layout.forest[layout.index(from.x, from.y)]) return seen;
    std::vector<Cell> stack{from};
    seen[layout.index(from.x, from.y)] = 1;
    while (!stack.empty()) {
        const Cell c = stack.back();
        stack.pop_back();
        const Cell next[4] = {{c.x + 1, c.y}, {c.x - 1, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
        for (const Cell& m : next) {
            if (!layout.inside(m.x, m.y)) continue;
            const int i = layout.index(m.x, m.y);
            if (seen[i] || layout.forest[i]) continue;
            seen[i] = 1;
            stack.push_back(m);
        }
    }
    return seen;
}

Layout buildLayout(const LevelDesc& desc) {
    if (desc.size < 2 * edgeMargin + 1) fail(desc, "map too small");
    if (desc.groupSize < 1 || desc.enemyCount < 1) fail(desc, "a level needs enemies in groups of at least one");

    Layout layout;
    layout.size = desc.size;
    layout.winter = desc.winter;
    const std::size_t cells = static_cast<std::size_t>(desc.size) * desc.size;
    layout.height.assign(cells, 0.0);
    layout.water.assign(cells, 0);
    layout.forest.assign(cells, 0);
    layout.start = desc.start;

    const int s = desc.start.x;
    const int t = desc.start.y;
    if (s < edgeMargin || t < edgeMargin || s >= desc.size - edgeMargin || t >= desc.size - edgeMargin)
        fail(desc, "the start is too close to the edge of the map");

    Rng rng(desc.seed);
    shapeGround(layout, desc, rng);
    if (layout.water[layout.index(s, t)]) fail(desc, "the start lies in water");
    plantForest(layout, desc, rng);
    placeEnemies(layout, desc, rng);
    return layout;
}

Image heightMapImage(const Layout& layout) {
    Image image(layout.size, layout.size);
    for (int y = 0; y < layout.size; ++y) {
        for (int x = 0; x < layout.size; ++x) {
            const int i = layout.index(x, y);
            if (layout.water[i]) {
                setPixel(image, x, y, waterKey);
            } else {
                const std::uint8_t g = greyForHeight(layout.height[i]);
                image.pixels[i] = packPixel(g, g, g, 255);
            }
        }
    }
    // The game reads a white pixel in the first column of its last row as
    // "this is a winter map".
    if (layout.winter) setPixel(image, 0, layout.size - 1, snowMarker);
    return image;
}

Image objectMapImage(const Layout& layout) {
    Image image(layout.size, layout.size);
    for (int y = 0; y < layout.size; ++y)
        for (int x = 0; x < layout.size; ++x)
            setPixel(image, x, y, layout.forest[layout.index(x, y)] ? forestKey : openGround);
    for (const Cell& e : layout.enemies) setPixel(image, e.x, e.y, enemyKey);
    setPixel(image, layout.start.x, layout.start.y, startKey);
    return image;
}

} // namespace content::maps
