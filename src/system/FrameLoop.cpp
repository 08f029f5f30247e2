// The frame loop of System: events first, then a frame whenever one is due,
// then a short sleep.
#include "system/System.h"

#include "openGL/GL.h"
#include "platform/Clock.h"
#include "utils/Logger.h"

namespace {
const Logger log("system");
} // namespace

bool System::runPass(LoopHost& host, int fixedStepMs) {
    platform::Event event;
    // An event is handled at once and the next pass follows without sleep:
    // input never waits behind a frame.
    if (host.pollEvent(event)) {
        handleEvent(event);
        return false;
    }
    bool drawn = false;
    if (takeFrameDue()) {
        const double ticksPerMs = static_cast<double>(platform::counterFrequency()) / 1000.0;
        const std::int64_t frameStart = host.counter();
        const int elapsed = frameElapsed(frameStart);
        gl::drawCounters() = {};
        if (game) game->update(fixedStepMs > 0 ? fixedStepMs : elapsed);
        const std::int64_t renderStart = host.counter();
        if (game) game->render();
        host.presentFrame(takeScreenshotRequest());
        const std::int64_t frameEnd = host.counter();
        // Each frame's cost (update; render with the swap; what it drew), reported at the end.
        frameStats.add({static_cast<double>(renderStart - frameStart) / ticksPerMs,
                        static_cast<double>(frameEnd - renderStart) / ticksPerMs,
                        static_cast<double>(frameEnd - frameStart) / ticksPerMs, gl::drawCounters().drawCalls,
                        gl::drawCounters().triangles});
        if (++framesDrawn == 1 && startedAt)
            log.info("Start-up: %.1f ms to the first frame\n", static_cast<double>(frameEnd - *startedAt) / ticksPerMs);
        drawn = true;
    }
    host.sleepMs(idleSleepMs);
    return drawn;
}

int System::runLoop(LoopHost& host, int fixedStepMs, int frameLimit, std::optional<std::int64_t> processStart) {
    frameStats = FrameStats(frameLimit > 0 ? static_cast<std::size_t>(frameLimit) : FrameStats::defaultCapacity);
    startedAt = processStart;
    previousFrame = host.counter();
    while (!quitRequested()) {
        runPass(host, fixedStepMs);
        if (frameLimit > 0 && framesDrawn >= frameLimit) postQuit(0);
    }
    if (framesDrawn > 0) log.info("Frame timing: %s\n", frameStats.summary().c_str());
    return framesDrawn;
}
