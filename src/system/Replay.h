#pragma once
// A recorded run: the settings that make a run reproducible and every window
// event the system module handled, each with the number of frames completed
// before it was handled. Reading and writing the replay file; the frame loop
// side is ReplaySession.
//
// The file is plain text, one item a line, fields separated by blanks. Blank
// lines and lines starting with '#' are comments. Lines end with "\n" (a "\r"
// before it is allowed) and are at most 200 characters long.
//
//   quops-replay 1            format version; always the first line
//   game 0.0.4.0001           the game version that recorded it
//   seed 1765540000           the random seed of the run
//   step 16                   milliseconds given to every update
//   level 1                   the level the run started at
//   window 800 600            the window's size at start; "window 800 600
//                             fullscreen" when it started on the whole desktop
//   FRAME EVENT ...           one line per event, in the order handled;
//                             FRAME never goes backwards
//   end FRAMES                the run ended after this many frames; the last line
//
// The header lines (game, seed, step, level, window) each appear once, in any
// order, before the first event. Events:
//
//   FRAME keydown KEY SCAN     KEY a virtual key name (F1, Return, Keypad5,
//                              Other, ...), SCAN 0..511
//   FRAME keyup SCAN
//   FRAME char CODE SCAN       CODE the character, 32..126
//   FRAME move X Y
//   FRAME buttondown BUTTON X Y   BUTTON left, middle or right
//   FRAME buttonup BUTTON X Y
//   FRAME wheel DELTA          the signed vertical wheel delta
//   FRAME resize WIDTH HEIGHT  0..65535 each
//   FRAME close
//   FRAME focus 0|1            1: the window became active
//
// A file of another format version or game version, an unknown line, a
// missing or repeated header line, a value out of range, a frame going
// backwards or a missing end line is refused, naming the line.

#include "platform/Window.h"
#include "utils/Version.h"

#include <string>
#include <string_view>
#include <vector>

class Replay {
public:
    static constexpr int formatVersion = 1;
    static constexpr const char* gameVersionText = versionText;
    // Longest line read, without its line end; and the largest file.
    static constexpr std::size_t maxLineLength = 200;
    static constexpr std::size_t maxFileBytes = 64u << 20;
    // The update step of a recording made without --fixed-step.
    static constexpr int recordStepMs = 16;

    struct Entry {
        int frame = 0;
        platform::Event event;
    };

    std::string gameVersion = gameVersionText;
    unsigned seed = 0;
    int step = recordStepMs;
    bool stepChosenByRecorder = false;  // written as a comment only
    int level = 1;
    int windowWidth = 800;
    int windowHeight = 600;
    bool fullscreen = false;
    std::vector<Entry> entries;
    int endFrame = 0;

    // Reads a whole file's text. False with the 1-based line number and the
    // reason; the object is then left empty of entries.
    bool parse(std::string_view text, int& errorLine, std::string& reason);
    // Reads FILE; on failure `error` is "replay FILE line N: reason" (line 0
    // when the file cannot be read at all).
    bool load(const std::string& path, std::string& error);

    // The header lines, the line of one event, the end line; text() is the
    // whole file.
    std::string headerText() const;
    static std::string eventLine(int frame, const platform::Event& event);
    static std::string endLine(int frames);
    std::string text() const;
};
