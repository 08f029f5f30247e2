#pragma once
// The real game as a player meets it: started in its own folder on the test
// display, driven through the X server with xdotool (synthetic keyboard,
// mouse and wheel), watched through its log file and the screenshots it saves
// on F12. Every wait is bounded. The object ends its own game (by pid) if the
// test has not already collected it. With QUOPS_TEST_SHOTS=<folder> set,
// the pictures a test looked at and the game's log are kept there.

#include "assets/Image.h"
#include "support/Process.h"
#include "support/TestUtil.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class LiveGame {
public:
    // Starts `program` with `args` in `folder`, which is also its data
    // folder, and waits for its window.
    LiveGame(const std::string& program, const std::filesystem::path& folder, const std::vector<std::string>& args);
    ~LiveGame();
    LiveGame(const LiveGame&) = delete;
    LiveGame& operator=(const LiveGame&) = delete;

    // The game's top-level window, 0 when none showed up in time.
    unsigned long window() const { return m_window; }

    // Runs xdotool with `args`; every "%w" in them becomes the window id.
    // False when xdotool failed or took longer than its bound.
    bool xdo(const std::string& args);

    std::string log() const;
    // Waits until `fragment` is in the log at or after `from`; its position,
    // or npos after `timeoutMs`.
    std::size_t waitFor(const std::string& fragment, std::size_t from = 0, int timeoutMs = 30000) const;
    // How often `fragment` is in the log.
    std::size_t count(const std::string& fragment) const;

    // Presses F12 and returns the picture the game saved of its next frame
    // (empty when none was saved in time).
    Image screenshot();
    // The first picture the game saved after log position `from` (for an F12
    // sent along with other input).
    Image savedScreenshot(std::size_t from);
    // The window manager's close: a WM_DELETE_WINDOW message to the window.
    bool closeWindow();
    // Waits for the game to end by itself.
    ProcessResult finish(int timeoutSeconds);

private:
    std::filesystem::path m_folder;
    TempDir m_scratch;  // the game's standard output and error
    Background m_process;
    bool m_finished = false;
    unsigned long m_window = 0;
};

// Fills `folder` like makeGameFolder, but with a maps folder of its own
// holding these map pairs as levels 1, 2, ... in order. Each entry is the
// base path of a pair: "<base>h.bmp" and "<base>o.bmp".
void makeGameFolderWithMaps(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& pairs);

} // namespace testsupport
