// Text drawing costs. Building every font atlas the game makes at start-up
// (the controller's five fonts, the console's two, the status bar's and the
// HUD's two), and one 800 x 600 frame with the console open and full of
// text against the same frame without it. Needs a GL context: a hidden
// window is made once (run under Xvfb when headless).

#include "game/Console.h"
#include "level/Level.h"
#include "openGL/RenderSetup.h"
#include "openGL/Shaders.h"
#include "game/StatusBar.h"
#include "openGL/BitmapFont.h"
#include "openGL/DrawUtils.h"
#include "openGL/GL.h"
#include "openGL/OffscreenGL.h"
#include "platform/Window.h"
#include "utils/Logger.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int frameWidth = 800;
constexpr int frameHeight = 600;

platform::Window& window() {
    static platform::Window* w = [] {
        auto* made = new platform::Window;
        std::string error;
        if (!gl::openHiddenWindow(*made, "bench_text", frameWidth, frameHeight, error)) {
            std::fprintf(stderr, "bench_text: %s\n", error.c_str());
            std::exit(1);
        }
        Logger::setFileMode(false);
        Logger::setGlobalLevel(Logger::ERROR);
        return made;
    }();
    return *w;
}

struct FontSetup {
    int face, height, width, attributes;
    bool fixed;
};
// Every font of a start: score, banners 1 to 4, console text and input,
// status bar, HUD names and counts.
constexpr FontSetup startFonts[] = {
    {BitmapFont::ARIAL, 40, 0, BitmapFont::BOLD, false},
    {BitmapFont::ARIAL, 80, 0, BitmapFont::BOLD, false},
    {BitmapFont::COPPERPLATE_GOTHIC_LIGHT, 24, 16, BitmapFont::BOLD, false},
    {BitmapFont::TIMES_NEW_ROMAN, 120, 190, BitmapFont::BOLD, false},
    {BitmapFont::COPPERPLATE_GOTHIC_LIGHT, 60, 0, BitmapFont::BOLD, false},
    {BitmapFont::COURIER_NEW, 10, 0, 0, true},
    {BitmapFont::COURIER_NEW, 10, 0, BitmapFont::BOLD, true},
    {BitmapFont::TIMES_NEW_ROMAN, 10, 0, BitmapFont::BOLD, false},
    {BitmapFont::ARIAL, 18, 0, BitmapFont::BOLD, false},
    {BitmapFont::COURIER_NEW, 14, 0, BitmapFont::BOLD, false},
};

void BM_BuildEveryStartFont(benchmark::State& state) {
    window();
    for (auto _ : state) {
        BitmapFont fonts[std::size(startFonts)];
        for (std::size_t i = 0; i < std::size(startFonts); ++i) {
            const FontSetup& f = startFonts[i];
            fonts[i].load(f.face, f.height, f.width, f.attributes, f.fixed);
        }
        glFinish();
        benchmark::DoNotOptimize(fonts[0].texture);
    }
}
BENCHMARK(BM_BuildEveryStartFont)->Unit(benchmark::kMillisecond);

// One font alone, to see where the time goes (the 120-point one is the biggest atlas).
void BM_BuildOneFont(benchmark::State& state) {
    window();
    const FontSetup& f = startFonts[state.range(0)];
    for (auto _ : state) {
        BitmapFont font;
        font.load(f.face, f.height, f.width, f.attributes, f.fixed);
        glFinish();
    }
    state.SetLabel(std::string(BitmapFont::faceName(f.face)) + " " + std::to_string(f.height));
}
BENCHMARK(BM_BuildOneFont)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

// The frame without overlays: clear, a full-window quad standing in for the
// scene, and the finish.
void drawScene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw::setup2D(frameWidth, frameHeight);
    glColor3f(0.3f, 0.5f, 0.2f);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(frameWidth, 0);
    glVertex2i(frameWidth, frameHeight);
    glVertex2i(0, frameHeight);
    glEnd();
}

void BM_FrameWithoutOverlays(benchmark::State& state) {
    window();
    for (auto _ : state) {
        drawScene();
        glFinish();
    }
}
BENCHMARK(BM_FrameWithoutOverlays)->Unit(benchmark::kMillisecond);

void BM_FrameWithFullConsole(benchmark::State& state) {
    window();
    cConsole console(nullptr, frameWidth, frameHeight);
    for (int i = 0; i < console.lineCount * state.range(0); ++i)
        console.print(("\nDEBUG : game : line " + std::to_string(i) +
                       " of a console full of text, wrapping past the panel's right edge at least once")
                          .c_str());
    console.open();
    console.advance(10000);
    StatusBar bar;
    bar.init();
    bar.place(frameWidth, frameHeight);
    bar.setText("Mouse: 123.4, 56.7  camera: 45.0 / 30.0  zoom 150");
    for (auto _ : state) {
        drawScene();
        console.render();
        draw::setup2D(frameWidth, frameHeight);
        glDisable(GL_DEPTH_TEST);
        bar.draw();
        glEnable(GL_DEPTH_TEST);
        glFinish();
    }
    state.counters["rows"] = console.lineCount;
    state.counters["columns"] = console.lineLength;
}
// Argument 0: the panel alone (no text); 1: every row full.
BENCHMARK(BM_FrameWithFullConsole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The level HUD of level 1 at its start (weapon panel, four rows, mini map,
// the STARTING banners with the game's own fonts), over the same frame.
void BM_FrameWithHud(benchmark::State& state) {
    window();
    const std::string data = std::string(QUOPS_SOURCE_DIR) + "/data";
    std::error_code ec;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(data, ec);
    Shaders::loadShaders();
    RenderSetup setup;
    setup.setupScene();
    setup.resize(frameWidth, frameHeight);
    cLevel level(1, "maps/map001h.bmp", "maps/map001o.bmp");
    level.setViewportSize(frameWidth, frameHeight);
    if (!level.init(setup)) {
        state.SkipWithError("level 1 could not be built");
        return;
    }
    BitmapFont fonts[4];
    fonts[0].load(BitmapFont::ARIAL, 80, 0, BitmapFont::BOLD, false);
    fonts[1].load(BitmapFont::COPPERPLATE_GOTHIC_LIGHT, 24, 16, BitmapFont::BOLD, false);
    fonts[2].load(BitmapFont::TIMES_NEW_ROMAN, 120, 190, BitmapFont::BOLD, false);
    fonts[3].load(BitmapFont::COPPERPLATE_GOTHIC_LIGHT, 60, 0, BitmapFont::BOLD, false);
    level.fonts = fonts;
    std::filesystem::current_path(previous, ec);
    for (auto _ : state) {
        drawScene();
        level.drawOverlay(frameWidth, frameHeight);
        glFinish();
    }
    level.fonts = nullptr;
}
BENCHMARK(BM_FrameWithHud)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
