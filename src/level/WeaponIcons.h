#pragma once
// The two clickable weapon icons of the level's top-left panel: the grenade
// and the rocket pictures, and the hit test that tells the level's mouse
// handling which of them a click landed on. The panel itself is drawn by
// the level's overlay. Main thread only.

#include "assets/Image.h"

class cWeaponIcons {
public:
    static constexpr const char* grenadeIconFile = "graphics/grenade.bmp";
    static constexpr const char* rocketIconFile = "graphics/rocket.bmp";

    enum Hit : int { GRENADE_ICON = 0, ROCKET_ICON = 1, NO_ICON = 2 };

    // Reads both pictures; a missing one stays empty (it then draws nothing).
    // False when either could not be read.
    bool init();
    // Frees both pictures.
    void clear();

    // Which icon window pixel (x, y) lies on, with the panel at its usual
    // place (top-left corner, 10 pixels down). Whatever the pictures hold.
    static int hitTestWeaponIcons(int x, int y);

    Image grenadeIcon;
    Image rocketIcon;
};
