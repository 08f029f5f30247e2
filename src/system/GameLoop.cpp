/*
 * Starts the game in a window and shuts it down. runGame opens the log, seeds the random numbers,
 * builds System and cGame and links them, then hands over to runWindowed. runWindowed creates the
 * window and GL context, sets up the timer, sizes System to the client area and initialises the
 * game. It then runs System's frame loop through WindowHost, which supplies the window's events,
 * the platform clock and buffer swaps. Exceptions go to fatalError, the context, cursor and window
 * are released in a fixed order, and the exit code comes from System.
 */
#include "game/Game.h"
#include "openGL/GLContext.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "system/System.h"
#include "utils/Globals.h"
#include "utils/Logger.h"
#include "utils/Version.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>

namespace {

const Logger log("system");

constexpr int windowX = 400;
constexpr int windowY = 100;

} // namespace

namespace {

// The frame loop on the real window and clock.
class WindowHost : public LoopHost {
public:
    // Holds references only, so the window and System must outlive the host; in runWindowed the
    // host is a local made after both.
    WindowHost(platform::Window& window, const System& system) : m_window(window), m_system(system) {}
    bool pollEvent(platform::Event& event) override { return m_window.pollEvent(event); }
    std::int64_t counter() override { return platform::counter(); }
    void sleepMs(int milliseconds) override { platform::sleepMs(milliseconds); }
    // A requested screenshot is saved before the swap, at the size System holds; a failed save is
    // only logged and the frame is still swapped.
    void presentFrame(bool screenshotRequested) override {
        if (screenshotRequested) {
            const std::string name = nextScreenshotName();
            if (saveScreenshot(name, m_system.windowWidth, m_system.windowHeight))
                log.info("Screenshot saved to '%s'\n", name.c_str());
            else
                log.error("Screenshot '%s' could not be saved\n", name.c_str());
        }
        m_window.swapBuffers();
    }

private:
    platform::Window& m_window;
    const System& m_system;
};

// Start-up of the window, context and game; the frame loop; shut-down.
int runWindowed(const Options& options, System& system, cGame& game, std::int64_t startedAt) {
    platform::Window window;
    system.setWindow(&window);

    platform::WindowConfig config;
    config.title = versionTitle;
    config.x = windowX;
    config.y = windowY;
    config.width = options.windowWidth;
    config.height = options.windowHeight;
    config.fullscreen = options.fullscreen;
    // When the window can't be created the error goes to standard error, the log and a message
    // box, and the run ends with 1 before any GL context exists.
    if (!window.create(config)) {
        std::fprintf(stderr, "Quops: Can't create application window. (%s)\n", window.errorText().c_str());
        log.error("Can't create application window. (%s)\n", window.errorText().c_str());
        platform::showMessageBox("quops - Error", "Can't create application window.", platform::MessageIcon::None);
        return 1;
    }
    window.disableScreenSaver();

    GLContext context;
    try {
        context.enableOpenGL(window);
        context.logInfo();
        if (system.cursorConfined) window.confineCursor(true);

        std::uint32_t minPeriod = 0, maxPeriod = 0;
        if (!platform::timerCapabilities(minPeriod, maxPeriod)) {
            platform::showMessageBox("quops - Error", "timeGetDevCaps()", platform::MessageIcon::None);
            std::fprintf(stderr, "Quops: timer capabilities unavailable\n");
            return 1;
        }
        // The period is the timer's minimum, raised to 1 when that is 0 and then capped at the
        // maximum: min 0 and max 1000 give 1, and min 5 with max 3 gives 3.
        system.timerResolution = minPeriod == 0 ? 1 : minPeriod;
        if (system.timerResolution > maxPeriod) system.timerResolution = maxPeriod;
        log.debug("Timer resolution: %d\n", static_cast<int>(system.timerResolution));
        // A failed timer start does not end the run: after the message box it goes on with
        // fullPowerMode set.
        if (!system.fullPowerMode && !system.startTimer()) {
            platform::showMessageBox("quops - Error", "timeSetEvent()", platform::MessageIcon::None);
            system.fullPowerMode = true;
        }

        window.show();
        int width = 0, height = 0;
        window.clientSize(width, height);
        system.reshape(width, height);

        if (!game.init()) fatalError("Game initialization failed.", false);
        WindowHost host(window, system);
        system.runLoop(host, options.fixedStep, options.frames, startedAt);

        // After the loop ends the game renders once more, and that frame is saved to the file
        // named by --screenshot.
        if (!options.screenshot.empty()) {
            game.render();
            if (saveScreenshot(options.screenshot, system.windowWidth, system.windowHeight))
                log.info("Screenshot saved to '%s'\n", options.screenshot.c_str());
            else
                log.error("Screenshot '%s' could not be saved\n", options.screenshot.c_str());
        }
    } catch (const std::exception& e) {
        fatalError(e.what(), false);
    } catch (...) {
        fatalError("Unknown exception caught", false);
    }

    // The GL context is released before the window is destroyed, and System's pointer to this
    // stack-local window is cleared before the window goes out of scope.
    context.disableOpenGL();
    system.cursorConfined = false;
    window.confineCursor(false);
    window.destroy();
    system.setWindow(nullptr);
    return system.exitCode();
}

} // namespace

int runGame(const Options& options) {
    // Taken before the log file opens, so the start-up time the frame loop logs at its first frame
    // also covers log, window and game set-up.
    const std::int64_t startedAt = platform::counter();
    try {
        Logger::openLogFile("quops-log.txt");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Quops: %s: the log file cannot be written in '%s'\n", e.what(),
                     std::filesystem::current_path().string().c_str());
        return 1;
    }
    Logger::setWindowMode(true);
    Logger::setFileMode(true);
    Logger::setCoutMode(true);
    Logger::setGlobalLevel(Logger::DEBUG);
    log.debug("Running on linux platform.\n");

    seedRandom(options.seed ? *options.seed : static_cast<unsigned>(std::time(nullptr)));

    System system;
    int exitCode = 0;
    {
        auto game = std::make_unique<cGame>();
        system.setGame(game.get());
        game->setKeyState(&system.keyState);
        game->setStartLevel(options.level);
        game->setSoundEnabled(options.sound);
        game->devMode(true);
        exitCode = runWindowed(options, system, *game, startedAt);
        // System's raw pointer to the game is cleared while the unique_ptr still owns the game,
        // before the block ends and destroys it.
        system.setGame(nullptr);
    }
    log.info("Thanks for playing.\n");
    Logger::closeLogFile();
    return exitCode;
}
