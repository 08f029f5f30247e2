#pragma once
// The system module: owns the process's window, timer and frame loop, turns
// window events into the game controller's calls, and paces the frames.
// Everything runs on the main thread except the periodic timer's tick, which
// only raises the atomic frame-due flag.

#include "game/GameController.h"
#include "platform/PeriodicTimer.h"
#include "system/LoopHost.h"
#include "system/Keys.h"
#include "system/Options.h"
#include "utils/FrameStats.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class Window;
}

class System {
public:
    static constexpr int timerPeriodMs = 25;
    static constexpr int idleSleepMs = 10;

    explicit System(iGameController* game = nullptr, platform::Window* window = nullptr);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    void setGame(iGameController* controller) { game = controller; }
    void setWindow(platform::Window* target) { window = target; }

    // Routes one window event (key paths, mouse, size, focus, close).
    void handleEvent(const platform::Event& event);
    void keyPress(int code);
    void keyRelease(int code);
    void reshape(int width, int height);

    // Elapsed whole milliseconds since the previous frame at counter value
    // `now` (at least 1); remembers `now` as the previous frame.
    int frameElapsed(std::int64_t now);
    // Whether a frame is due on this idle pass; clears the flag.
    bool takeFrameDue();

    bool startTimer();
    void stopTimer();
    bool timerRunning() const { return timer.running(); }

    // Quit request ("post the quit message").
    void postQuit(int code);
    // Also true once the game asked to end; the exit code is then the game's.
    bool quitRequested() const { return quitPosted || (game && game->quitRequested()); }
    int exitCode() const { return quitPosted ? quitCode : game && game->quitRequested() ? game->exitCode() : 0; }

    // Screenshot request from F12: the next frame is saved to a numbered file.
    bool takeScreenshotRequest();

    // One pass of the frame loop: an event if one waits (then no sleep and no
    // frame), else a frame when one is due (update with the elapsed time, or
    // with fixedStepMs when that is above 0; render; present), then a sleep of
    // idleSleepMs. True when a frame was drawn.
    bool runPass(LoopHost& host, int fixedStepMs = 0);
    // Passes until a quit is requested (or frameLimit frames, when above 0);
    // logs the time from processStart (a counter value) to the first frame,
    // and the frame timing at the end. Returns the frames drawn.
    int runLoop(LoopHost& host, int fixedStepMs = 0, int frameLimit = 0,
                std::optional<std::int64_t> processStart = std::nullopt);
    int framesDrawn = 0;
    FrameStats frameStats;

    // State, as the frame loop and the tests see it.
    int windowWidth = 800;
    int windowHeight = 600;
    bool cursorConfined = false;
    // Read by the timer's tick on its own thread.
    std::atomic<bool> fullPowerMode{true};
    std::atomic<bool> frameDue{true};
    std::uint32_t timerResolution = 0;
    std::uint32_t timerId = 0;
    std::int64_t previousFrame = 0;
    KeyState keyState;
    int scanKeys[platform::scanCodeCount];
    bool caseSensitiveKeys = false;
    std::uint8_t mouseButtons = 0;
    int lastMouseX = 0;
    int lastMouseY = 0;

private:
    void confine();
    iGameController* game;
    platform::Window* window;
    bool quitPosted = false;
    int quitCode = 0;
    bool screenshotRequested = false;
    std::uint32_t timersStarted = 0;
    std::optional<std::int64_t> startedAt;
    // Declared last, so destroyed first: its destructor waits for a tick in
    // progress, and no tick runs once the rest of the object goes.
    platform::PeriodicTimer timer;
};

// The whole program: start-up, frame loop, shut-down. Returns the exit code.
int runGame(const Options& options);

// Saves the current back buffer (width x height) as a 24-bit BMP.
bool saveScreenshot(const std::string& path, int width, int height);
// The first "screenshotNNN.bmp" in the working directory that does not exist yet.
std::string nextScreenshotName();
