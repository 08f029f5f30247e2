// The frame loop of System: events first, then a frame whenever one is due,
// then a short sleep.
#include "system/System.h"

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
        const std::int64_t frameStart = host.counter();
        const int elapsed = frameElapsed(frameStart);
        if (game) {
            game->update(fixedStepMs > 0 ? fixedStepMs : elapsed);
            game->render();
        }
        host.presentFrame(takeScreenshotRequest());
        const std::int64_t spent = host.counter() - frameStart;
        frameTicks += spent;
        if (spent > slowestFrameTicks) slowestFrameTicks = spent;
        ++framesDrawn;
        drawn = true;
    }
    host.sleepMs(idleSleepMs);
    return drawn;
}

int System::runLoop(LoopHost& host, int fixedStepMs, int frameLimit) {
    previousFrame = host.counter();
    while (!quitRequested()) {
        runPass(host, fixedStepMs);
        if (frameLimit > 0 && framesDrawn >= frameLimit) postQuit(0);
    }
    if (framesDrawn > 0) {
        const double perMs = static_cast<double>(platform::counterFrequency()) / 1000.0;
        log.info("Frame timing: %d frames, %.2f ms average, %.2f ms slowest\n", framesDrawn,
                 static_cast<double>(frameTicks) / perMs / framesDrawn, static_cast<double>(slowestFrameTicks) / perMs);
    }
    return framesDrawn;
}
