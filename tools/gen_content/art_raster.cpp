/*
 * Rasterises shapes given as signed-distance functions onto a grid of double-precision RGB pixels,
 * and writes the grid out through Image. Each shape method builds a bounding box and a distance
 * lambda and hands both to paint. paint samples the distance at each pixel centre in the box,
 * turns it into coverage and calls blend. paintWrapped repeats paint at offsets of -1, 0 and +1
 * canvas sizes, and shade rewrites every pixel in place. Channels are rounded to bytes only in
 * save. TileNoise stands apart: a seeded lattice of values read with wrapped, smoothed bilinear
 * interpolation.
 */
#include "art_raster.h"

#include "art_common.h"
#include "assets/Image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace art {

Colour mixColour(const Colour& a, const Colour& b, double t) {
    return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
}

// Channels may go past 255 here; they are clamped only when channel() converts them in save.
Colour scaleColour(const Colour& c, double s) {
    return {c.r * s, c.g * s, c.b * s};
}

double distanceToSegment(const Point& p, const Point& a, const Point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    // t is where p projects onto ab, clamped so the nearest point stays on the segment. A
    // zero-length segment uses t = 0, the distance to a. Example: a=(0,0), b=(10,0), p=(15,3)
    // gives t=1.5, clamped to 1, so the distance is to (10,0): sqrt(25+9) ≈ 5.83.
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0;
    t = clamp01(t);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

double distanceToPolyline(const Point& p, const std::vector<Point>& points) {
    // 1e9 lies far outside any coverage band in paint, so an empty list paints nothing.
    if (points.empty()) return 1e9;
    if (points.size() == 1) return distanceToSegment(p, points[0], points[0]);
    double best = 1e9;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) best = std::min(best, distanceToSegment(p, points[i], points[i + 1]));
    return best;
}

double signedDistanceToPolygon(const Point& p, const std::vector<Point>& v) {
    // Distance to the outline, negative where a crossing count says inside.
    const std::size_t n = v.size();
    // Fewer than three vertices enclose nothing, so the point is reported as far outside.
    if (n < 3) return 1e9;
    double best = 1e9;
    bool inside = false;
    // j trails i, so the first pass visits the closing edge from the last vertex back to the
    // first.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        best = std::min(best, distanceToSegment(p, v[j], v[i]));
        const bool crosses = (v[i].y > p.y) != (v[j].y > p.y);
        // Even-odd ray cast towards +x. Because crosses holds, v[i].y differs from v[j].y and the
        // division is never by zero.
        if (crosses && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) inside = !inside;
    }
    return inside ? -best : best;
}

double signedDistanceToEllipse(const Point& p, const Point& centre, double rx, double ry, double degrees) {
    const double a = degrees * pi / 180.0;
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    const double lx = dx * std::cos(a) + dy * std::sin(a);
    const double ly = -dx * std::sin(a) + dy * std::cos(a);
    // First-order distance: the level-set value divided by its gradient.
    const double qx = lx / rx, qy = ly / ry;
    // k is the scaled radius: 1 on the outline, below 1 inside. rx and ry must be non-zero.
    const double k = std::sqrt(qx * qx + qy * qy);
    // At the exact centre the gradient is undefined, so the shorter semi-axis stands in for the
    // depth.
    if (k == 0) return -std::min(rx, ry);
    const double gx = qx / (rx * k), gy = qy / (ry * k);
    const double g = std::sqrt(gx * gx + gy * gy);
    // Example: rx=4, ry=2, 0 degrees, p 6 pixels right of centre: k=1.5, g=0.25, result
    // 0.5/0.25=2, exact along an axis.
    return (k - 1.0) / g;
}

// Pixels are stored row-major at y * width + x, all starting as fill.
Canvas::Canvas(int width, int height, const Colour& fill)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, fill) {}

Colour Canvas::get(int x, int y) const {
    // Out-of-range reads clamp to the nearest edge pixel, while set and blend ignore out-of-range
    // writes.
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    return m_pixels[static_cast<std::size_t>(y) * m_width + x];
}

void Canvas::set(int x, int y, const Colour& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<std::size_t>(y) * m_width + x] = c;
}

void Canvas::blend(int x, int y, const Colour& c, double alpha) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || alpha <= 0) return;
    Colour& p = m_pixels[static_cast<std::size_t>(y) * m_width + x];
    // Alpha above 1 is capped, so overlapping coverage cannot overshoot c.
    p = mixColour(p, c, std::min(alpha, 1.0));
}

void Canvas::paint(double x0, double y0, double x1, double y1, const Distance& distance, const Colour& c,
                   double opacity, bool hard) {
    // The box grows one pixel on each side and is clipped to the canvas, so fringe pixels with 0 <
    // d < 0.5 just outside the shape's box are still sampled.
    const int i0 = std::max(0, static_cast<int>(std::floor(std::min(x0, x1))) - 1);
    const int i1 = std::min(m_width - 1, static_cast<int>(std::ceil(std::max(x0, x1))) + 1);
    const int j0 = std::max(0, static_cast<int>(std::floor(std::min(y0, y1))) - 1);
    const int j1 = std::min(m_height - 1, static_cast<int>(std::ceil(std::max(y0, y1))) + 1);
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const double d = distance({i + 0.5, j + 0.5});
            // Soft coverage: d=-0.5 gives 1, d=0 gives 0.5, d=0.25 gives 0.25, and d≥0.5 gives
            // nothing.
            const double coverage = hard ? (d < 0 ? 1.0 : 0.0) : clamp01(0.5 - d);
            if (coverage > 0) blend(i, j, c, coverage * opacity);
        }
    }
}

void Canvas::paintWrapped(double x0, double y0, double x1, double y1, const Distance& distance, const Colour& c,
                          double opacity) {
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const double sx = ox * m_width, sy = oy * m_height;
            // Skips copies whose box lies more than two pixels beyond the canvas.
            if (x1 + sx < -2 || x0 + sx > m_width + 2 || y1 + sy < -2 || y0 + sy > m_height + 2) continue;
            // The lambda undoes the shift, so the distance is evaluated at the original
            // coordinates. Example: on a 256-wide canvas, a disc at x=250 with r=10 also paints
            // its left part through ox=-1, box -16..4. These copies are always soft-edged.
            paint(x0 + sx, y0 + sy, x1 + sx, y1 + sy,
                  [&](const Point& p) { return distance({p.x - sx, p.y - sy}); }, c, opacity);
        }
    }
}

void Canvas::disc(const Point& centre, double r, const Colour& c, double opacity, bool hard) {
    paint(centre.x - r, centre.y - r, centre.x + r, centre.y + r,
          [&](const Point& p) { return std::hypot(p.x - centre.x, p.y - centre.y) - r; }, c, opacity, hard);
}

void Canvas::ellipse(const Point& centre, double rx, double ry, double degrees, const Colour& c, double opacity,
                     bool hard) {
    // The box uses the larger radius on both axes, so it holds the ellipse at any rotation.
    const double r = std::max(rx, ry);
    paint(centre.x - r, centre.y - r, centre.x + r, centre.y + r,
          [&](const Point& p) { return signedDistanceToEllipse(p, centre, rx, ry, degrees); }, c, opacity, hard);
}

void Canvas::line(const Point& a, const Point& b, double width, const Colour& c, double opacity, bool hard) {
    polyline({a, b}, width, c, opacity, hard);
}

void Canvas::polyline(const std::vector<Point>& points, double width, const Colour& c, double opacity, bool hard) {
    if (points.empty()) return;
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const double h = width / 2;
    // Subtracting half the width turns the centre-line distance into a stroke of the full width; a
    // single point draws a dot.
    paint(x0 - h, y0 - h, x1 + h, y1 + h, [&](const Point& p) { return distanceToPolyline(p, points) - h; }, c,
          opacity, hard);
}

void Canvas::polygon(const std::vector<Point>& points, const Colour& c, double opacity, bool hard) {
    if (points.size() < 3) return;
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // The box is not widened here; the extra pixel added inside paint covers the fringe.
    paint(x0, y0, x1, y1, [&](const Point& p) { return signedDistanceToPolygon(p, points); }, c, opacity, hard);
}

void Canvas::rect(double x0, double y0, double x1, double y1, const Colour& c, double opacity) {
    paint(x0, y0, x1, y1,
          [&](const Point& p) {
              const double dx = std::max(x0 - p.x, p.x - x1), dy = std::max(y0 - p.y, p.y - y1);
              // Per-axis overshoot, largest taken: negative inside, for example -2 at two pixels
              // in from the nearest edge.
              return std::max(dx, dy);
          },
          c, opacity);
}

void Canvas::shade(const std::function<Colour(const Point&, const Colour&)>& f) {
    for (int j = 0; j < m_height; ++j) {
        for (int i = 0; i < m_width; ++i) {
            Colour& p = m_pixels[static_cast<std::size_t>(j) * m_width + i];
            p = f({i + 0.5, j + 0.5}, p);
        }
    }
}

namespace {

std::uint8_t channel(double v) {
    // Clamps and then rounds to nearest: 254.6 gives 255, -3 gives 0, 300 gives 255.
    return static_cast<std::uint8_t>(std::lround(clamp(v, 0.0, 255.0)));
}

} // namespace

void Canvas::save(const std::string& path) const {
    Image image(m_width, m_height);
    for (int j = 0; j < m_height; ++j) {
        for (int i = 0; i < m_width; ++i) {
            const Colour& c = m_pixels[static_cast<std::size_t>(j) * m_width + i];
            // Canvas row j goes to image row j unchanged, and alpha is always opaque.
            image.pixels[static_cast<std::size_t>(j) * m_width + i] = packPixel(channel(c.r), channel(c.g), channel(c.b), 255);
        }
    }
    // Throws before reportFile, so only files that were written are reported.
    if (!image.save(path.c_str())) throw std::runtime_error("can't write " + path);
    reportFile(path, format("%d x %d", m_width, m_height));
}

TileNoise::TileNoise(int cells, unsigned long long seed) : m_cells(cells) {
    Random random(seed);
    // cells × cells values drawn in row-major order; the same seed gives the same lattice. cells
    // must be positive because at() divides by it.
    m_values.resize(static_cast<std::size_t>(cells) * cells);
    for (double& v : m_values) v = random.unit();
}

double TileNoise::at(double u, double v) const {
    // Only the fractional part counts, so u=1.25 reads the same as 0.25.
    const double x = (u - std::floor(u)) * m_cells, y = (v - std::floor(v)) * m_cells;
    const int i0 = static_cast<int>(x) % m_cells, j0 = static_cast<int>(y) % m_cells;
    // The last column's right neighbour wraps to column 0, which makes the texture tile. Example:
    // cells=4, u=0.9 gives x=3.6, i0=3, i1=0, fx=smoothstep of 0.6.
    const int i1 = (i0 + 1) % m_cells, j1 = (j0 + 1) % m_cells;
    const double fx = smoothstep(0.0, 1.0, x - std::floor(x)), fy = smoothstep(0.0, 1.0, y - std::floor(y));
    const auto value = [&](int i, int j) { return m_values[static_cast<std::size_t>(j) * m_cells + i]; };
    return mix(mix(value(i0, j0), value(i1, j0), fx), mix(value(i0, j1), value(i1, j1), fx), fy);
}

} // namespace art
