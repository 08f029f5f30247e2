#include "level/WeaponIcons.h"

namespace {

// The icon frames in window pixels, with the panel 10 pixels from the top.
// The two frames differ by one pixel at the bottom edge, as they always did.
constexpr int grenadeLeft = 6, grenadeRight = 49;    // right edge excluded
constexpr int rocketLeft = 52, rocketRight = 95;     // right edge excluded
constexpr int iconTop = 29;                          // top edge excluded
constexpr int grenadeBottom = 61;                    // excluded
constexpr int rocketBottom = 60;                     // included

} // namespace

bool cWeaponIcons::init() {
    const bool grenade = grenadeIcon.load(grenadeIconFile);
    const bool rocket = rocketIcon.load(rocketIconFile);
    return grenade && rocket;
}

void cWeaponIcons::clear() {
    grenadeIcon.clear();
    rocketIcon.clear();
}

int cWeaponIcons::hitTestWeaponIcons(int x, int y) {
    if (x >= grenadeLeft && x < grenadeRight && y > iconTop && y < grenadeBottom) return GRENADE_ICON;
    if (x >= rocketLeft && x < rocketRight && y > iconTop && y <= rocketBottom) return ROCKET_ICON;
    return NO_ICON;
}
