/*
 * Runs the real game for end-to-end tests and drives it the way a player would. The constructor
 * starts it through startProcess in its own folder, finds its window with xdotool and focuses it.
 * After that, input goes through xdo, which puts the window id in place of %w, and the game is
 * observed by polling quops-log.txt in that folder. screenshot and savedScreenshot find a saved
 * picture through its log line. m_window being 0 turns off xdo and closeWindow, and m_finished
 * tells the destructor that finish has already collected the process, so it must not kill it
 * again.
 */
#include "support/LiveGame.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Xlib last: its macros (None, Status, Bool ...) must not meet other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The time limits are set this way: the window search runs under timeout(1) for windowWaitSeconds,
// each xdo call for xdoSeconds, and the wait for a screenshot log line for screenshotWaitMs, with
// the log polled every pollStep.
constexpr int windowWaitSeconds = 60;  // a sanitizer build on a busy machine starts slowly
constexpr int xdoSeconds = 30;
constexpr int screenshotWaitMs = 20000;
constexpr auto pollStep = std::chrono::milliseconds(20);
// savedScreenshot takes the file name as the text between the end of this prefix and the next
// single quote.
constexpr const char* screenshotLine = "Screenshot saved to '";

// True once the process has ended; it is left for waitProcess to collect.
bool hasEnded(int pid) {
    // WNOWAIT leaves the ended child unreaped, so waitProcess or the destructor can still collect
    // its status. WNOHANG makes the call return at once, and si_pid stays 0 (info is zeroed) while
    // the child is still running.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

} // namespace

LiveGame::LiveGame(const std::string& program, const fs::path& folder, const std::vector<std::string>& args)
    : m_folder(folder) {
    // Arguments supplied by the test follow the fixed ones, so the program, --no-dialogs and
    // --datadir are always first.
    std::vector<std::string> all = {program, "--no-dialogs", "--datadir", folder.string()};
    all.insert(all.end(), args.begin(), args.end());
    // m_scratch is declared before m_process, so it already exists here and holds the game's
    // output files.
    m_process = startProcess(all, folder, m_scratch.path());

    // The first visible window of this process with the game's title.
    const std::string command = "timeout " + std::to_string(windowWaitSeconds) +
                                " xdotool search --sync --onlyvisible --pid " + std::to_string(m_process.pid) +
                                " --name 'Quops  v' 2> /dev/null";
    // If popen fails or the search prints nothing within the limit, m_window stays 0. When several
    // windows match, only the first id printed is read.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        unsigned long id = 0;
        if (std::fscanf(pipe, "%lu", &id) == 1) m_window = id;
        pclose(pipe);
    }
    // Keyboard input goes to the focused window (there is no window manager
    // on the test display to give it focus).
    if (m_window != 0 && !xdo("windowfocus --sync %w")) m_window = 0;
}

LiveGame::~LiveGame() {
    // The log is copied before the game is killed, so a test that failed still keeps the log.
    if (const char* keep = std::getenv("QUOPS_TEST_SHOTS")) {
        std::error_code ec;
        fs::copy_file(m_folder / "quops-log.txt", fs::path(keep) / (std::to_string(m_process.pid) + "-quops-log.txt"),
                      fs::copy_options::overwrite_existing, ec);
    }
    // finish has already reaped the process, and a pid of -1 means fork failed; in both cases
    // there is nothing to kill.
    if (m_finished || m_process.pid <= 0) return;
    // The blocking waitpid after SIGKILL reaps the child, so no zombie is left behind.
    kill(m_process.pid, SIGKILL);
    int status = 0;
    waitpid(m_process.pid, &status, 0);
}

bool LiveGame::xdo(const std::string& args) {
    if (m_window == 0) return false;
    std::string expanded;
    // For example, "windowfocus --sync %w" with window 4194305 becomes "windowfocus --sync
    // 4194305". A '%' not followed by 'w' is copied unchanged.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == '%' && i + 1 < args.size() && args[i + 1] == 'w') {
            expanded += std::to_string(m_window);
            ++i;
        } else {
            expanded += args[i];
        }
    }
    const std::string command =
        "timeout " + std::to_string(xdoSeconds) + " xdotool " + expanded + " > /dev/null 2>&1";
    // A non-zero result covers both an xdotool failure and timeout(1) stopping it when the limit
    // runs out.
    return std::system(command.c_str()) == 0;
}

std::string LiveGame::log() const { return readText(m_folder / "quops-log.txt"); }

std::size_t LiveGame::waitFor(const std::string& fragment, std::size_t from, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The whole log is reread on every pass.
        const std::string text = log();
        // A `from` beyond the log's current length counts as not found on this pass.
        const std::size_t at = from <= text.size() ? text.find(fragment, from) : std::string::npos;
        if (at != std::string::npos || std::chrono::steady_clock::now() > deadline) return at;
        // Once the game has ended, the loop stops waiting out the deadline. One last read catches
        // lines written just before the exit.
        if (m_finished || hasEnded(m_process.pid)) {
            // The game ended: what it wrote is all there will be.
            const std::string last = log();
            return from <= last.size() ? last.find(fragment, from) : std::string::npos;
        }
        std::this_thread::sleep_for(pollStep);
    }
}

std::size_t LiveGame::count(const std::string& fragment) const {
    const std::string text = log();
    std::size_t n = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

Image LiveGame::screenshot() {
    // The position is taken before F12 is pressed, so an earlier screenshot line cannot match.
    const std::size_t from = log().size();
    if (!xdo("key F12")) return Image();
    return savedScreenshot(from);
}

Image LiveGame::savedScreenshot(std::size_t from) {
    Image image;
    const std::size_t at = waitFor(screenshotLine, from, screenshotWaitMs);
    if (at == std::string::npos) return image;
    const std::string text = log();
    // For example, with the line Screenshot saved to 'shot1.bmp', nameStart points just past the
    // opening quote, nameEnd at the closing one, and the name shot1.bmp is taken relative to
    // m_folder.
    const std::size_t nameStart = at + std::char_traits<char>::length(screenshotLine);
    const std::size_t nameEnd = text.find('\'', nameStart);
    if (nameEnd == std::string::npos) return image;
    const fs::path saved = m_folder / text.substr(nameStart, nameEnd - nameStart);
    image.load(saved.string().c_str());
    // QUOPS_TEST_SHOTS=<folder> keeps every picture a test looked at (and the log).
    if (const char* keep = std::getenv("QUOPS_TEST_SHOTS")) {
        std::error_code ec;
        fs::copy_file(saved, fs::path(keep) / (std::to_string(m_process.pid) + "-" + saved.filename().string()),
                      fs::copy_options::overwrite_existing, ec);
    }
    return image;
}

bool LiveGame::closeWindow() {
    if (m_window == 0) return false;
    // A null name opens the display given by the DISPLAY environment variable, which is the test
    // display.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window target = static_cast<Window>(m_window);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // A window manager sends the message only to a window that asks for it;
    // any other window it would simply destroy.
    bool asks = false;
    Atom* list = nullptr;
    int listed = 0;
    // A non-zero result means the window has a protocol list; the list has to be released with
    // XFree.
    if (XGetWMProtocols(display, target, &list, &listed) != 0) {
        for (int i = 0; i < listed; ++i) asks = asks || list[i] == deleteWindow;
        XFree(list);
    }
    bool sent = false;
    if (asks) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        // The event is sent to the window with no event mask, so it reaches the client that
        // created the window. XSync flushes it before the display connection is closed.
        sent = XSendEvent(display, target, False, NoEventMask, &event) != 0;
        XSync(display, False);
    }
    XCloseDisplay(display);
    return sent;
}

ProcessResult LiveGame::finish(int timeoutSeconds) {
    // The flag is set before the wait because waitProcess kills and reaps the game itself on
    // timeout, so the destructor must not act on it afterwards.
    m_finished = true;
    return waitProcess(m_process, timeoutSeconds);
}

void makeGameFolderWithMaps(const fs::path& folder, const std::vector<fs::path>& pairs) {
    makeGameFolder(folder);
    // Removing the symlink deletes only the link, so the shipped maps stay in place and a real
    // folder can be created under the same name.
    fs::remove(folder / "maps");  // the link to the shipped maps
    fs::create_directory(folder / "maps");
    // Ids count from 1. For example, pairs {a/x, b/y} give map001h.bmp and map001o.bmp from
    // a/xh.bmp and a/xo.bmp, then map002h.bmp and map002o.bmp from b/y.
    int id = 0;
    for (const fs::path& base : pairs) {
        char name[16];
        ++id;
        for (const char kind : {'h', 'o'}) {
            std::snprintf(name, sizeof name, "map%03d%c.bmp", id, kind);
            fs::copy_file(base.string() + kind + ".bmp", folder / "maps" / name);
        }
    }
}

} // namespace testsupport
