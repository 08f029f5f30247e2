// The floor under every frame figure: a window of the game's size and
// context that only clears its buffers and swaps them, timed frame by frame
// as the game times its own frames.
//
//   frame_floor [--frames N] [--size WxH]
//
// Prints "Clear and swap: N frames, ... ms median, ... ms 95th percentile".
// Without a display, run it under xvfb-run as the game.

#include "openGL/GL.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "utils/FrameStats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    int frames = 300;
    int width = 800, height = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                   std::sscanf(argv[++i], "%dx%d", &width, &height) == 2) {
        } else {
            std::fprintf(stderr, "usage: frame_floor [--frames N] [--size WxH]\n");
            return 2;
        }
    }
    if (frames < 1 || width < 1 || height < 1) {
        std::fprintf(stderr, "frame_floor: frames and sizes must be positive\n");
        return 2;
    }
    platform::Window window;
    platform::WindowConfig config;
    config.title = "frame floor";
    config.width = width;
    config.height = height;
    config.resizable = false;
    if (!window.create(config) || !window.createContext()) {
        std::fprintf(stderr, "frame_floor: no OpenGL window: %s\n", window.errorText().c_str());
        return 1;
    }
    window.show();
    const double ticksPerMs = static_cast<double>(platform::counterFrequency()) / 1000.0;
    FrameStats stats(static_cast<std::size_t>(frames));
    platform::Event event;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < frames; ++i) {
        while (window.pollEvent(event)) {
        }
        const std::int64_t start = platform::counter();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        window.swapBuffers();
        const double ms = static_cast<double>(platform::counter() - start) / ticksPerMs;
        stats.add({0.0, ms, ms, 0, 0});
    }
    std::printf("Clear and swap: %d frames, %.2f ms median, %.2f ms 95th percentile\n", frames,
                stats.percentile(&FrameStats::Frame::totalMs, 50.0), stats.percentile(&FrameStats::Frame::totalMs, 95.0));
    window.destroy();
    return 0;
}
