/*
 * Reads and writes replay text. A replay is a magic line with the format version, then the five
 * header lines game, seed, step, level and window, then event lines in non-decreasing frame order,
 * closed by an end line with the frame count. Each event line holds a frame number, an event kind
 * and that kind's fields. parse walks the text line by line, splits each line with splitFields and
 * consumes the fields through a LineReader, with readEvent handling the event kinds; the first bad
 * line stops it with that line's number and a reason. load feeds a file's bytes to parse, and text
 * joins headerText, eventLine and endLine into the same layout.
 */
#include "system/Replay.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using platform::Event;
using platform::MouseButton;
using platform::VirtualKey;
using Type = platform::Event::Type;

// The first non-comment line must be this word followed by formatVersion; parse refuses any other
// file with a message naming both.
constexpr const char* magicWord = "quops-replay";

// Names of the virtual keys, in the order of the enumeration.
constexpr const char* keyNames[] = {
    "Other",  "F1",       "F2",      "F3",      "F4",      "F5",      "F6",      "F7",      "F8",
    "F9",     "F10",      "F11",     "F12",     "Backspace", "Tab",   "Return",  "Shift",   "Control",
    "CapsLock", "Escape", "PageUp",  "PageDown", "End",    "Home",    "Left",    "Up",      "Right",
    "Down",   "Insert",   "Delete",  "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5",
    "Keypad6", "Keypad7", "Keypad8", "Keypad9",
};
// keyName indexes this table by the enumerator's value, and readEvent turns a matched index back
// into a VirtualKey; the assert checks only that the count matches the enumeration.
static_assert(std::size(keyNames) == static_cast<std::size_t>(VirtualKey::Keypad9) + 1,
              "one name for every virtual key");

// Button names are matched and written by index in the same way, so "middle" reads back as
// MouseButton value 1.
constexpr const char* buttonNames[] = {"left", "middle", "right"};
static_assert(std::size(buttonNames) == static_cast<std::size_t>(MouseButton::Right) + 1);

// Value ranges of the event fields, as the window delivers them.
constexpr long long firstCharacter = 32, lastCharacter = 126;
// Bounds the sides of resize events and of the window header line.
constexpr long long maxWindowSide = 65535;
constexpr long long maxStep = 10000;   // as --fixed-step
constexpr long long maxLevel = 999;    // as --level

// A value beyond the table is written as "Other", which reads back as enumerator 0.
const char* keyName(VirtualKey key) {
    const auto index = static_cast<std::size_t>(key);
    return index < std::size(keyNames) ? keyNames[index] : "Other";
}

// Fields are runs of characters other than space and tab; any number of these separate fields, and
// no field is empty: "12  move\t3 4" gives "12", "move", "3" and "4".
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        if (at > start) fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

// Reads one line's fields; every failure names the field.
class LineReader {
public:
    // Fields are consumed left to right through m_next; the caller turns the reason left here into
    // a failure of the current line.
    explicit LineReader(std::vector<std::string_view> fields) : m_fields(std::move(fields)) {}

    // from_chars must consume the whole field, so "7x" is not a whole number, and neither is a
    // value beyond long long; the range check runs only after a clean parse.
    bool number(const char* what, long long low, long long high, long long& value, std::string& reason) {
        std::string_view field;
        if (!next(what, field, reason)) return false;
        const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
        if (result.ec != std::errc() || result.ptr != field.data() + field.size()) {
            reason = std::string(what) + " '" + std::string(field) + "' is not a whole number";
            return false;
        }
        if (value < low || value > high) {
            reason = std::string(what) + " " + std::string(field) + " is out of range (" + std::to_string(low) +
                     " to " + std::to_string(high) + ")";
            return false;
        }
        return true;
    }
    // number runs first, so the cast only ever sees values inside the [low, high] that the caller
    // gives for that target field.
    template <class T>
    bool integer(const char* what, long long low, long long high, T& out, std::string& reason) {
        long long value = 0;
        if (!number(what, low, high, value, reason)) return false;
        out = static_cast<T>(value);
        return true;
    }
    bool next(const char* what, std::string_view& field, std::string& reason) {
        if (m_next >= m_fields.size()) {
            reason = std::string("missing ") + what;
            return false;
        }
        field = m_fields[m_next++];
        return true;
    }
    // Fails on the first unread field, so a line with an extra field is refused rather than
    // ignored; atEnd only asks and leaves reason alone.
    bool end(std::string& reason) {
        if (m_next >= m_fields.size()) return true;
        reason = "unexpected '" + std::string(m_fields[m_next]) + "' at the end of the line";
        return false;
    }
    bool atEnd() const { return m_next >= m_fields.size(); }

private:
    std::vector<std::string_view> m_fields;
    std::size_t m_next = 0;
};

// Resets event, sets its type from the kind word, then reads that kind's fields in fixed order.
// Names are matched exactly and case-sensitively; characters must be 32 to 126, scan codes below
// scanCodeCount and focus 0 or 1, while move, button and wheel values take any int.
bool readEvent(LineReader& line, std::string_view kind, Event& event, std::string& reason) {
    event = Event{};
    if (kind == "keydown") {
        event.type = Type::KeyDown;
        std::string_view name;
        if (!line.next("key name", name, reason)) return false;
        bool known = false;
        for (std::size_t i = 0; i < std::size(keyNames) && !known; ++i)
            if (name == keyNames[i]) {
                event.key = static_cast<VirtualKey>(i);
                known = true;
            }
        if (!known) {
            reason = "unknown key name '" + std::string(name) + "'";
            return false;
        }
        return line.integer("scan code", 0, platform::scanCodeCount - 1, event.scanCode, reason);
    }
    // keyup carries only the scan code, matching what eventLine writes for it; its key stays the
    // default.
    if (kind == "keyup") {
        event.type = Type::KeyUp;
        return line.integer("scan code", 0, platform::scanCodeCount - 1, event.scanCode, reason);
    }
    if (kind == "char") {
        event.type = Type::Character;
        return line.integer("character", firstCharacter, lastCharacter, event.character, reason) &&
               line.integer("scan code", 0, platform::scanCodeCount - 1, event.scanCode, reason);
    }
    if (kind == "move") {
        event.type = Type::MouseMove;
        return line.integer("x", INT_MIN, INT_MAX, event.x, reason) &&
               line.integer("y", INT_MIN, INT_MAX, event.y, reason);
    }
    if (kind == "buttondown" || kind == "buttonup") {
        event.type = kind == "buttondown" ? Type::ButtonDown : Type::ButtonUp;
        std::string_view name;
        if (!line.next("button", name, reason)) return false;
        bool known = false;
        for (std::size_t i = 0; i < std::size(buttonNames) && !known; ++i)
            if (name == buttonNames[i]) {
                event.button = static_cast<MouseButton>(i);
                known = true;
            }
        if (!known) {
            reason = "unknown mouse button '" + std::string(name) + "'";
            return false;
        }
        return line.integer("x", INT_MIN, INT_MAX, event.x, reason) &&
               line.integer("y", INT_MIN, INT_MAX, event.y, reason);
    }
    if (kind == "wheel") {
        event.type = Type::Wheel;
        return line.integer("wheel delta", INT_MIN, INT_MAX, event.wheel, reason);
    }
    if (kind == "resize") {
        event.type = Type::Resize;
        return line.integer("width", 0, maxWindowSide, event.width, reason) &&
               line.integer("height", 0, maxWindowSide, event.height, reason);
    }
    if (kind == "close") {
        event.type = Type::Close;
        return true;
    }
    if (kind == "focus") {
        event.type = Type::Focus;
        int active = 0;
        if (!line.integer("focus flag", 0, 1, active, reason)) return false;
        event.active = active != 0;
        return true;
    }
    reason = "unknown event kind '" + std::string(kind) + "'";
    return false;
}

// An event line is recognised by its first character alone: "-4 move 1 2" is taken as a frame line
// and then fails with frame out of range, not as an unknown line.
bool isFrameNumber(std::string_view field) {
    return !field.empty() && ((field[0] >= '0' && field[0] <= '9') || field[0] == '-');
}

} // namespace

// Each call starts from a default Replay; on failure entries is emptied again, while header fields
// keep what the lines before the bad one set.
bool Replay::parse(std::string_view text, int& errorLine, std::string& reason) {
    *this = Replay{};
    gameVersion.clear();
    errorLine = 0;
    auto fail = [&](int line, std::string why) {
        entries.clear();
        errorLine = line;
        reason = std::move(why);
        return false;
    };
    if (text.size() > maxFileBytes) return fail(1, "the file is larger than " + std::to_string(maxFileBytes) + " bytes");

    enum Header { Game, Seed, Step, Level, Window, HeaderCount };
    constexpr const char* headerNames[HeaderCount] = {"game", "seed", "step", "level", "window"};
    bool seen[HeaderCount] = {};
    bool versionSeen = false;
    bool ended = false;
    int lineNumber = 0;
    std::size_t at = 0;
    // Each line must end in '\n', so text whose last line lacks one is refused as truncated; a
    // trailing '\r' is dropped so CRLF files read the same.
    while (at < text.size()) {
        ++lineNumber;
        const std::size_t newline = text.find('\n', at);
        if (newline == std::string_view::npos)
            return fail(lineNumber, "the last line has no line end (the file is truncated)");
        std::string_view line = text.substr(at, newline - at);
        at = newline + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > maxLineLength)
            return fail(lineNumber, "the line is longer than " + std::to_string(maxLineLength) + " characters");
        // Only printable ASCII and tab pass; where char is signed, bytes from 0x80 up are negative
        // and fail the c < 32 test, and the message shows them through unsigned char.
        for (const char c : line)
            if ((c < 32 || c > 126) && c != '\t') {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(c));
                return fail(lineNumber, std::string("unexpected byte ") + code);
            }
        const std::vector<std::string_view> fields = splitFields(line);
        // Blank lines and lines whose first field starts with '#' are skipped before the ended
        // check, so comments may follow the end line; a '#' later in a line is part of a field.
        if (fields.empty() || fields[0][0] == '#') continue;
        if (ended) return fail(lineNumber, "a line after the end line");
        LineReader reader(fields);
        std::string_view word;
        reader.next("word", word, reason);

        // The first non-comment line must be exactly the magic word and formatVersion, with
        // nothing after them.
        if (!versionSeen) {
            if (word != magicWord)
                return fail(lineNumber, std::string("not a replay file (the first line must be '") + magicWord + " " +
                                            std::to_string(formatVersion) + "')");
            long long version = 0;
            if (!reader.number("format version", 0, INT_MAX, version, reason)) return fail(lineNumber, reason);
            if (version != formatVersion)
                return fail(lineNumber, "format version " + std::to_string(version) + ", this game reads version " +
                                            std::to_string(formatVersion));
            if (!reader.end(reason)) return fail(lineNumber, reason);
            versionSeen = true;
            continue;
        }

        // Header lines may come in any order, but all five must appear before the first event or
        // end line.
        const auto requireHeader = [&]() -> bool {
            for (int h = 0; h < HeaderCount; ++h)
                if (!seen[h]) {
                    reason = std::string("missing '") + headerNames[h] + "' line before the first event";
                    return false;
                }
            return true;
        };

        if (isFrameNumber(word) || word == "end") {
            if (!requireHeader()) return fail(lineNumber, reason);
            LineReader frameReader(fields);
            // frameReader starts again from the first field; on an end line it skips "end" so the
            // number read next is the frame count.
            if (word == "end") frameReader.next("word", word, reason);
            int frame = 0;
            if (!frameReader.integer(word == "end" ? "frame count" : "frame", 0, INT_MAX - 1, frame, reason))
                return fail(lineNumber, reason);
            // Frames may repeat but never go back: events at frames 3, 3, 5 parse, while 5
            // followed by 4 fails; the end frame is checked the same way against the last event.
            const int last = entries.empty() ? 0 : entries.back().frame;
            if (frame < last)
                return fail(lineNumber, "frame " + std::to_string(frame) + " goes backwards (after frame " +
                                            std::to_string(last) + ")");
            if (word == "end") {
                if (!frameReader.end(reason)) return fail(lineNumber, reason);
                endFrame = frame;
                ended = true;
                continue;
            }
            std::string_view kind;
            if (!frameReader.next("event kind", kind, reason)) return fail(lineNumber, reason);
            Entry entry;
            entry.frame = frame;
            if (!readEvent(frameReader, kind, entry.event, reason) || !frameReader.end(reason))
                return fail(lineNumber, reason);
            entries.push_back(entry);
            continue;
        }

        // Any other line must be a header line: each name at most once, and only before the first
        // event.
        int header = -1;
        for (int h = 0; h < HeaderCount; ++h)
            if (word == headerNames[h]) header = h;
        if (header < 0) return fail(lineNumber, "unknown line '" + std::string(word) + "'");
        if (!entries.empty()) return fail(lineNumber, std::string("'") + headerNames[header] + "' after the first event");
        if (seen[header]) return fail(lineNumber, std::string("a second '") + headerNames[header] + "' line");
        seen[header] = true;
        switch (header) {
        case Game: {
            std::string_view version;
            if (!reader.next("game version", version, reason) || !reader.end(reason)) return fail(lineNumber, reason);
            // The game line must name exactly gameVersionText, so a replay from any other game
            // version is refused here.
            if (version != gameVersionText)
                return fail(lineNumber, "recorded by game version " + std::string(version) + ", this is version " +
                                            gameVersionText);
            gameVersion = std::string(version);
            break;
        }
        case Seed:
            if (!reader.integer("seed", 0, UINT_MAX, seed, reason) || !reader.end(reason))
                return fail(lineNumber, reason);
            break;
        case Step:
            if (!reader.integer("step", 1, maxStep, step, reason) || !reader.end(reason))
                return fail(lineNumber, reason);
            break;
        case Level:
            if (!reader.integer("level", 1, maxLevel, level, reason) || !reader.end(reason))
                return fail(lineNumber, reason);
            break;
        case Window: {
            if (!reader.integer("window width", 1, maxWindowSide, windowWidth, reason) ||
                !reader.integer("window height", 1, maxWindowSide, windowHeight, reason))
                return fail(lineNumber, reason);
            // After width and height only the word "fullscreen" may follow: "window 800 600
            // fullscreen" sets fullscreen, and any other third word fails.
            if (!reader.atEnd()) {
                std::string_view flag;
                reader.next("flag", flag, reason);
                if (flag != "fullscreen") return fail(lineNumber, "unknown window flag '" + std::string(flag) + "'");
                fullscreen = true;
            }
            if (!reader.end(reason)) return fail(lineNumber, reason);
            break;
        }
        default:
            break;
        }
    }
    if (!versionSeen) return fail(lineNumber + 1, "empty file (no 'quops-replay' line)");
    if (!ended) return fail(lineNumber + 1, "no end line (the file is truncated)");
    return true;
}

bool Replay::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "replay " + path + " line 0: the file cannot be opened";
        *this = Replay{};
        return false;
    }
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > maxFileBytes) break;  // parse() refuses it without reading the rest
    }
    // bad() separates a real read error from reaching the end of the file, which also makes read
    // fail.
    if (in.bad()) {
        error = "replay " + path + " line 0: the file cannot be read";
        *this = Replay{};
        return false;
    }
    int line = 0;
    std::string reason;
    if (parse(text, line, reason)) return true;
    error = "replay " + path + " line " + std::to_string(line) + ": " + reason;
    return false;
}

// The header comes out in the fixed order magic line, game, seed, step, level, window; parse
// accepts the headers in any order.
std::string Replay::headerText() const {
    std::string text = std::string(magicWord) + " " + std::to_string(formatVersion) + "\n";
    text += "game " + gameVersion + "\n";
    text += "seed " + std::to_string(seed) + "\n";
    // This line starts with '#', so parse skips it when the text is read back.
    if (stepChosenByRecorder) text += "# --fixed-step was not given: recorded with the step below\n";
    text += "step " + std::to_string(step) + "\n";
    text += "level " + std::to_string(level) + "\n";
    text += "window " + std::to_string(windowWidth) + " " + std::to_string(windowHeight) +
            (fullscreen ? " fullscreen\n" : "\n");
    return text;
}

// Writes one line per event in the layout readEvent reads: frame 12 with a wheel delta of -120
// gives "12 wheel -120". A button index beyond the table is written as "left".
std::string Replay::eventLine(int frame, const Event& e) {
    char line[128];
    const int f = frame;
    switch (e.type) {
    case Type::KeyDown:
        std::snprintf(line, sizeof line, "%d keydown %s %d\n", f, keyName(e.key), e.scanCode);
        break;
    case Type::KeyUp:
        std::snprintf(line, sizeof line, "%d keyup %d\n", f, e.scanCode);
        break;
    case Type::Character:
        std::snprintf(line, sizeof line, "%d char %d %d\n", f, e.character, e.scanCode);
        break;
    case Type::MouseMove:
        std::snprintf(line, sizeof line, "%d move %d %d\n", f, e.x, e.y);
        break;
    case Type::ButtonDown:
    case Type::ButtonUp: {
        const auto b = static_cast<std::size_t>(e.button);
        std::snprintf(line, sizeof line, "%d %s %s %d %d\n", f, e.type == Type::ButtonDown ? "buttondown" : "buttonup",
                      b < std::size(buttonNames) ? buttonNames[b] : "left", e.x, e.y);
        break;
    }
    case Type::Wheel:
        std::snprintf(line, sizeof line, "%d wheel %d\n", f, e.wheel);
        break;
    case Type::Resize:
        std::snprintf(line, sizeof line, "%d resize %d %d\n", f, e.width, e.height);
        break;
    case Type::Close:
        std::snprintf(line, sizeof line, "%d close\n", f);
        break;
    case Type::Focus:
        std::snprintf(line, sizeof line, "%d focus %d\n", f, e.active ? 1 : 0);
        break;
    }
    return line;
}

std::string Replay::endLine(int frames) { return "end " + std::to_string(frames) + "\n"; }

// Joins the header, every entry in stored order and the end line with endFrame, the layout parse
// expects.
std::string Replay::text() const {
    std::string all = headerText();
    for (const Entry& entry : entries) all += eventLine(entry.frame, entry.event);
    all += endLine(endFrame);
    return all;
}
