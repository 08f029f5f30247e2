#pragma once
// The shape of the muzzle flame, shared by its picture (textures/flame.bmp,
// drawn on the magenta key) and its model (models/flame.ASE, whose outline
// follows the shape just inside its edge, so that no keyed texel is drawn:
// the game draws the flame in decal mode, where the key's transparency does
// not reach the screen).
//
// Texture units: v runs from the muzzle (0) to the tip (1), u across.

#include <algorithm>
#include <cmath>

namespace art::flameShape {

constexpr double coreV = 0.28;   // centre of the round core
constexpr double coreR = 0.22;   // its radius
constexpr double tipV = 0.97;    // end of the tongue
constexpr double startV = coreV - coreR;

// Half the flame's width at v (0 outside startV..tipV).
inline double halfWidth(double v) {
    if (v <= coreV) return std::sqrt(std::max(0.0, coreR * coreR - (v - coreV) * (v - coreV)));
    const double t = (v - coreV) / (tipV - coreV);
    if (t >= 1) return 0.0;
    return coreR * std::pow(1 - t, 0.85) * (1 + 0.12 * std::sin(t * 19.0));
}

// The flickering middle line of the tongue.
inline double axisU(double v) {
    return 0.5 + 0.03 * std::sin(v * 11.0);
}

} // namespace art::flameShape
