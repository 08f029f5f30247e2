/*
 * Implements the system module's event routing and pacing. handleEvent maps each scan code to the
 * key code its press produced, so the matching KeyUp releases the same code. keyPress and
 * keyRelease keep the system's own keys from the game: those act on release. The timer's tick
 * raises frameDue, which takeFrameDue consumes on the main thread; in full power mode every pass
 * is due. The screenshot helpers save the back buffer under the first free numbered name.
 */
#include "system/System.h"

#include "assets/BackBuffer.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "utils/Logger.h"
#include "utils/Stopwatch.h"

#include <cstdio>
#include <filesystem>

namespace {

const Logger log("system");

// Indexed by the event's button; the sums encode combinations, so left and right held together
// give 101.
constexpr int buttonValue[] = {1, 10, 100};  // left, middle, right

} // namespace

System::System(iGameController* game_, platform::Window* window_) : game(game_), window(window_) {
    // -1 marks a scan code with no pressed key, so a KeyUp for it is ignored.
    for (int& entry : scanKeys) entry = -1;
}

System::~System() { stopTimer(); }

void System::postQuit(int code) {
    // The first posted code wins; later posts are ignored.
    if (quitPosted) return;
    quitPosted = true;
    quitCode = code;
}

bool System::takeScreenshotRequest() {
    // Read and cleared together, so each F12 yields one screenshot.
    const bool requested = screenshotRequested;
    screenshotRequested = false;
    return requested;
}

void System::confine() {
    if (window) window->confineCursor(cursorConfined);
}

bool System::startTimer() {
    // The tick runs on the timer's thread: it reads and writes atomics only.
    const bool started = timer.start(timerPeriodMs, [this] {
        // In full power mode every pass is already due, so the tick leaves the flag alone.
        if (!fullPowerMode.load(std::memory_order_relaxed)) frameDue.store(true, std::memory_order_relaxed);
    });
    // Each successful start gets a new id, counting from 1.
    if (started) timerId = ++timersStarted;
    return started;
}

void System::stopTimer() {
    // Waits for a tick in progress; the id is kept, as the timer may be
    // started again with F5.
    timer.stop();
}

void System::keyPress(int code) {
    // The system's own keys act on release and never reach the game. The
    // screenshot key among them: as a key of the level it would end the
    // banner it was pressed to keep.
    if (code == keys::F5 || code == keys::F7 || code == keys::F8 || code == keys::F11 || code == keys::F12 ||
        code == keys::ESC)
        return;
    // keyState always takes the folded code, so both cases of a letter share one state; the game
    // gets the typed code only when case matters.
    const bool asTyped = caseSensitiveKeys || (game && game->textInputActive());
    keyState.markDown(keys::foldCase(code));
    if (game) game->keyDown(asTyped ? code : keys::foldCase(code));
}

void System::keyRelease(int code) {
    switch (code) {
    case keys::F7:
        cursorConfined = false;
        confine();
        return;
    case keys::F8:
        cursorConfined = true;
        confine();
        return;
    case keys::F11:
        if (window) {
            // Toggles against the window's current state.
            const bool on = !window->isFullscreen();
            if (window->setFullscreen(on))
                log.info("%s full screen.\n", on ? "Entering" : "Leaving");
            else
                log.error("Full screen refused: %s\n", window->errorText().c_str());
        }
        return;
    case keys::F5:
        // Leaving full power mode restarts the timer, which then paces frames; entering it stops
        // the timer, as every pass then draws.
        fullPowerMode = !fullPowerMode.load();
        if (!fullPowerMode) {
            log.info("Leaving Full Power Mode.\n");
            if (!startTimer()) platform::showMessageBox("quops - Error", "timeSetEvent()", platform::MessageIcon::None);
        } else {
            log.info("Entering Full Power Mode.\n");
            stopTimer();
        }
        return;
    case keys::F12:
        screenshotRequested = true;
        return;
    case keys::ESC:
        // A game that claims Esc receives it as a key press on release; otherwise Esc quits with
        // code 0.
        if (game && game->wantsEscape()) {
            game->keyDown(keys::ESC);
            return;
        }
        postQuit(0);
        return;
    default:
        break;
    }
    // The game gets only the low byte of the released code.
    const int folded = caseSensitiveKeys ? code : keys::foldCase(code);
    keyState.markUp(keys::foldCase(code));
    if (game) game->keyUp(folded & 0xFF);
}

void System::reshape(int width, int height) {
    log.debug("reshape: %d x %d\n", width, height);
    if (game) game->resize(width, height);
    windowWidth = width;
    windowHeight = height;
    if (cursorConfined) confine();
}

void System::handleEvent(const platform::Event& event) {
    using Type = platform::Event::Type;
    // Scan codes out of range all share slot 0.
    const int scan = event.scanCode >= 0 && event.scanCode < platform::scanCodeCount ? event.scanCode : 0;
    switch (event.type) {
    case Type::KeyDown: {
        // Cleared first, so a key that translates to none leaves no stale mapping and its release
        // is ignored.
        scanKeys[scan] = -1;
        const int code = keys::translate(event.key);
        if (code == keys::none) return;
        scanKeys[scan] = code;
        keyPress(code);
        return;
    }
    case Type::Character:
        if (event.character < 32 || event.character > 126) return;
        // A character overwrites the slot its key down filled, so that key's release sends the
        // character instead of the virtual key.
        scanKeys[scan] = event.character;
        keyPress(event.character);
        return;
    case Type::KeyUp:
        if (scanKeys[scan] != -1) keyRelease(scanKeys[scan]);
        return;
    case Type::MouseMove: {
        // The delta is from the last known position, which button events also update.
        const int dx = event.x - lastMouseX, dy = event.y - lastMouseY;
        if (game) game->mouseMove(event.x, event.y, dx, dy);
        lastMouseX = event.x;
        lastMouseY = event.y;
        return;
    }
    case Type::ButtonDown:
    case Type::ButtonUp: {
        const int value = buttonValue[static_cast<int>(event.button)];
        mouseButtons = static_cast<std::uint8_t>(event.type == Type::ButtonDown ? mouseButtons + value : mouseButtons - value);
        lastMouseX = event.x;
        lastMouseY = event.y;
        if (game) game->mouseButton(mouseButtons, event.x, event.y);
        return;
    }
    case Type::Wheel:
        // The game sees only the direction, as -1 or 1.
        if (game) game->mouseWheel(event.wheel < 1 ? -1 : 1);
        return;
    case Type::Resize:
        reshape(event.width, event.height);
        return;
    case Type::Close:
        postQuit(0);
        return;
    case Type::Focus:
        log.debug(event.active ? "task dnu\n" : "task von\n");
        return;
    }
}

int System::frameElapsed(std::int64_t now) {
    const std::int64_t elapsed = Stopwatch::toMs(previousFrame, now);
    previousFrame = now;
    // Two frames within the same millisecond still report 1.
    return elapsed < 1 ? 1 : static_cast<int>(elapsed);
}

bool System::takeFrameDue() {
    // exchange clears the flag even in full power mode, so a tick raised before F5 does not cause
    // an extra frame later.
    const bool due = frameDue.exchange(false) || fullPowerMode;
    return due;
}

bool saveScreenshot(const std::string& path, int width, int height) { return gl::saveBackBuffer(path, width, height); }

std::string nextScreenshotName() {
    // Numbers are padded to three digits, so the first is screenshot001.bmp. A failed existence
    // check counts as free. Once 99999 names are taken, the fixed name is returned.
    for (int n = 1; n < 100000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "screenshot%03d.bmp", n);
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) return name;
    }
    return "screenshot.bmp";
}

