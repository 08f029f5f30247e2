// menu_viewer: draws the main menu as it stands when shown in the middle of
// the window, to look at it without playing (in the game the menu slides
// out again at once and starts the next level).
//
//   menu_viewer [--datadir DIR] [--hover N] [--size WxH] [--out FILE]
//
// DIR (default: the project's data folder) holds "graphics"; N (0 to 4,
// default 1) is the item under the mouse, drawn in green. The picture is
// written as a 24-bit bitmap (default "menu_viewer.bmp"). Exit code 0 on
// success, 1 when something could not be loaded or written, 2 on bad
// arguments.

#include "assets/BackBuffer.h"
#include "game/Menu.h"
#include "openGL/DrawUtils.h"
#include "openGL/GL.h"
#include "openGL/OffscreenGL.h"
#include "platform/Window.h"
#include "utils/DataDir.h"
#include "utils/Logger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr int exitFailed = 1;
constexpr int exitBadArguments = 2;

int usage() {
    std::fprintf(stderr, "usage: menu_viewer [--datadir DIR] [--hover N] [--size WxH] [--out FILE]\n");
    return exitBadArguments;
}

} // namespace

int main(int argc, char** argv) {
    std::string dataDir = installedDataDir();
    std::string out = "menu_viewer.bmp";
    int hovered = cMenu::NEW_GAME;
    int width = 800, height = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        if (arg == "--datadir") {
            dataDir = value;
        } else if (arg == "--out") {
            out = value;
        } else if (arg == "--hover") {
            hovered = std::atoi(value);
            if (hovered < 0 || hovered > cMenu::itemCount) return usage();
        } else if (arg == "--size") {
            if (std::sscanf(value, "%dx%d", &width, &height) != 2 || width < 64 || height < 64 || width > 4096 ||
                height > 4096)
                return usage();
        } else {
            return usage();
        }
    }
    const std::string outPath = std::filesystem::absolute(out).string();
    Logger::setFileMode(false);

    platform::Window window;
    std::string error;
    if (!gl::openHiddenWindow(window, "menu_viewer", width, height, error)) {
        std::fprintf(stderr, "menu_viewer: %s\n", error.c_str());
        return exitFailed;
    }
    std::error_code ec;
    std::filesystem::current_path(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "menu_viewer: no data folder '%s'\n", dataDir.c_str());
        return exitFailed;
    }

    cMenu menu;
    menu.init(nullptr);
    if (menu.background.empty() || menu.glyphLists == 0) {
        std::fprintf(stderr, "menu_viewer: the menu pictures could not be read in '%s'\n", dataDir.c_str());
        return exitFailed;
    }
    menu.resize(width, height);
    menu.setState(cMenu::SHOWN);
    menu.update(1);
    menu.hovered = static_cast<std::int16_t>(hovered);

    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw::setup2D(width, height);
    menu.draw();
    glFinish();
    if (!gl::saveBackBuffer(outPath, width, height)) {
        std::fprintf(stderr, "menu_viewer: cannot write '%s'\n", outPath.c_str());
        return exitFailed;
    }
    return 0;
}
