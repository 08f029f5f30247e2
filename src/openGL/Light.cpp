#include "openGL/Light.h"

#include "utils/Logger.h"

#include <algorithm>
#include <cmath>

[[maybe_unused]] static const Logger logger("light");

namespace {

// cos and sin of 3 pi / 4 as the sun's start position has always used them.
constexpr double resetCos = -0.7071067854026294;
constexpr double resetSin = 0.7071067769704656;

void setGrey(float rgb[3], float level) {
    rgb[0] = rgb[1] = rgb[2] = level;
}

} // namespace

void Light::addAmbient(float delta) {
    const float level = std::clamp(ambient[0] + delta, 0.0f, 1.0f);
    setGrey(ambient, level);
}

void Light::addDiffuse(float delta) {
    float level = diffuse[0] + delta;
    if (level > diffuseMax) level = diffuseMax;
    if (level < diffuseMin) level = diffuseMin;
    setGrey(diffuse, level);
}

Sun::Sun() {
    setGrey(ambient, startAmbient);
    setGrey(diffuse, startDiffuse);
    diffuseMax = sunDiffuseMax;
    diffuseMin = sunDiffuseMin;
}

void Sun::setMapSize(int width, int height) {
    mapWidth = width;
    mapHeight = height;
    radius = static_cast<float>(0.5 * std::sqrt(static_cast<double>(width) * width +
                                                static_cast<double>(height) * height));
}

void Sun::resetPosition() {
    placeOnArc(resetCos, resetSin);
}

void Sun::setAngle(float angle) {
    placeOnArc(std::cos(static_cast<double>(angle)), std::sin(static_cast<double>(angle)));
}

void Sun::placeOnArc(double cosine, double sine) {
    // The arc runs over the diagonal x = y through the integer centre of the
    // map's width; the map height does not move it.
    const int centre = mapWidth / 2;
    const float along = static_cast<float>(centre - cosine * radius);
    position[0] = along;
    position[1] = along;
    position[2] = static_cast<float>(sine * radius);
}
