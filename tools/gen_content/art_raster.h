#pragma once
// A small painting canvas for the generated textures and pictures: shapes
// are given as signed distances (negative inside) and painted with an
// anti-aliased or a hard edge. Coordinates are pixels with x to the right and
// y UP, pixel (i, j) covering [i, i + 1) x [j, j + 1): row 0 is the bottom row
// of the picture, which is also the first row of a bitmap file and texture
// coordinate t = 0.

#include <functional>
#include <string>
#include <vector>

namespace art {

// Colour channels 0..255 as doubles; rounded when saved.
struct Colour {
    double r = 0, g = 0, b = 0;
};

Colour mixColour(const Colour& a, const Colour& b, double t);
Colour scaleColour(const Colour& c, double s);

struct Point {
    double x = 0, y = 0;
};

// Signed distance helpers (pixels; negative inside).
double distanceToSegment(const Point& p, const Point& a, const Point& b);
double distanceToPolyline(const Point& p, const std::vector<Point>& points);
double signedDistanceToPolygon(const Point& p, const std::vector<Point>& points);
double signedDistanceToEllipse(const Point& p, const Point& centre, double rx, double ry, double degrees);

class Canvas {
public:
    Canvas(int width, int height, const Colour& fill);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Colour get(int x, int y) const;
    void set(int x, int y, const Colour& c);
    void blend(int x, int y, const Colour& c, double alpha);

    using Distance = std::function<double(const Point&)>;
    // Paints c over the pixels of the box [x0, x1] x [y0, y1] where `distance`
    // puts them inside: anti-aliased coverage clamp(0.5 - d), or, with `hard`,
    // all or nothing at d < 0 (for pictures with a colour key).
    void paint(double x0, double y0, double x1, double y1, const Distance& distance, const Colour& c,
               double opacity = 1.0, bool hard = false);
    // The same with the shape repeated one canvas size around, so that it
    // wraps over the edges (tileable textures).
    void paintWrapped(double x0, double y0, double x1, double y1, const Distance& distance, const Colour& c,
                      double opacity = 1.0);

    void disc(const Point& centre, double r, const Colour& c, double opacity = 1.0, bool hard = false);
    void ellipse(const Point& centre, double rx, double ry, double degrees, const Colour& c, double opacity = 1.0,
                 bool hard = false);
    void line(const Point& a, const Point& b, double width, const Colour& c, double opacity = 1.0,
              bool hard = false);
    void polyline(const std::vector<Point>& points, double width, const Colour& c, double opacity = 1.0,
                  bool hard = false);
    void polygon(const std::vector<Point>& points, const Colour& c, double opacity = 1.0, bool hard = false);
    void rect(double x0, double y0, double x1, double y1, const Colour& c, double opacity = 1.0);

    // Replaces every pixel by f(pixel centre, old colour).
    void shade(const std::function<Colour(const Point&, const Colour&)>& f);

    // 24-bit bitmap through the game's writer; throws std::runtime_error
    // naming the file when it cannot be written.
    void save(const std::string& path) const;

private:
    int m_width;
    int m_height;
    std::vector<Colour> m_pixels;
};

// Smooth value noise on a lattice of `cells` x `cells` that wraps around, so
// textures made from it tile; values in [0, 1].
class TileNoise {
public:
    TileNoise(int cells, unsigned long long seed);
    double at(double u, double v) const;  // u, v in texture units (wrap at 1)

private:
    int m_cells;
    std::vector<double> m_values;
};

} // namespace art
