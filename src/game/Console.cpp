/*
 * Keeps the console's text in rows of characters padded with spaces. Row 0 is the input line, and
 * rows 1 to lineCount - 1 form a ring whose slot currentLine takes new output, with newLine
 * wrapping from the last slot back to 1. resizeBuffers sizes the rows from the panel and the fonts
 * and moves the old text over. print and keyDown write into the rows, and execute splits row 0 and
 * calls the listener. draw advances the slide, then render paints the panel, the ring newest first
 * and the input line.
 */
#include "game/Console.h"

#include "openGL/DrawUtils.h"
#include "openGL/GL.h"
#include "utils/KeyCodes.h"
#include "utils/Logger.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const Logger consoleLog("console");

constexpr int minPanelSize = 50;
constexpr int textMargin = 15;        // text inset from the panel's left and top
constexpr int promptX = 6;            // the ">" before the input line
constexpr int rowReserve = 30;        // panel pixels not used for text rows
constexpr int blinkPeriodMs = 1000;   // the cursor shows for the first half
constexpr int alphaStep = 2;
constexpr int minAlpha = 2;
constexpr int maxAlpha = 253;
constexpr int noRowsPanelWidth = 320;
constexpr int noRowsPanelHeight = 70;
constexpr std::uint8_t noRowsColour[4] = {245, 142, 137, 200};
constexpr const char* noBufferMessage = "ERROR: Can't create new textbuffer.";

// Asked for zero characters it still allocates one, so a valid array comes back for delete[].
char* defaultRow(std::size_t length) { return new (std::nothrow) char[length > 0 ? length : 1]; }

} // namespace

cConsole::cConsole(iConsoleCommandListener* commandListener, int width, int height, RowAllocator allocator)
    : listener(commandListener), allocateRow(allocator ? std::move(allocator) : RowAllocator(defaultRow)) {
    textFont.load(BitmapFont::COURIER_NEW, 10, 0, 0, true);
    inputFont.load(BitmapFont::COURIER_NEW, 10, 0, BitmapFont::BOLD, true);
    windowWidth = width;
    windowHeight = height;
    panelWidth = std::max(width - 2 * homeX, minPanelSize);
    panelHeight = std::max(height - 2 * homeY, minPanelSize);
    x = homeX;
    // Starts hidden just above the window; once the console is opened, advance slides it down from
    // here.
    y = -panelHeight;
    resizeBuffers();
    blinkClock = 0;
    clock.start();
}

cConsole::~cConsole() {
    consoleLog.debug("cConsole::+~cConsole()\n");
    lines.reset();
    consoleLog.debug("cConsole::-~cConsole()\n");
}

// Rows are blanked with spaces, not zeros, because they are not terminated strings: row, render
// and execute all read exactly lineLength characters.
void cConsole::fillRow(int index) { std::memset(lines[index].get(), ' ', static_cast<std::size_t>(lineLength)); }

void cConsole::resizeBuffers() {
    // Columns come from the input font's advance and rows from the text font's line step, each
    // kept at least 1 so a zero metric cannot divide by zero. Example: a 700-pixel panel with an
    // advance of 7 gives (700 - 30) / 7 = 95 characters per row.
    const int advanceWidth = std::max(1, inputFont.spacing + inputFont.metrics.averageCharWidth);
    const int newLength = std::max(1, (panelWidth - rowReserve) / advanceWidth);
    consoleLog.debug("Console::resizeBuffers(): charsWidth: %d; lineLenght: %d; width: %d;\n",
                     textFont.metrics.averageCharWidth, newLength, panelWidth - rowReserve);
    const int step = std::max(1, textFont.metrics.ascent + lineSpacing);
    // At least two rows: the input row 0 and one ring row.
    const int newCount = std::max(2, (panelHeight - rowReserve) / step);

    auto rows = std::make_unique<std::unique_ptr<char[]>[]>(static_cast<std::size_t>(newCount));
    for (int i = 0; i < newCount; ++i) {
        rows[i].reset(allocateRow(static_cast<std::size_t>(newLength)));
        // When a row cannot be made, the console is left with no rows at all. print, keyDown and
        // clear then do nothing, because they check lines, and render draws the small reddish
        // panel instead.
        if (!rows[i]) {
            rows.reset();  // the partial new rows
            print(noBufferMessage);
            lines.reset();
            lineCount = lineLength = totalChars = 0;
            currentLine = 1;
            column = inputLength = 0;
            return;
        }
        std::memset(rows[i].get(), ' ', static_cast<std::size_t>(newLength));
    }

    // Newest first: row 1 takes the current line, then the rows before it go
    // to the bottom of the new ring, walking upwards, while old lines last.
    if (lines) {
        auto copyRow = [&](int to, int from) {
            std::memcpy(rows[to].get(), lines[from].get(), static_cast<std::size_t>(std::min(lineLength, newLength)));
        };
        copyRow(1, currentLine);
        int from = currentLine;
        // Example: an old ring of slots 1 to 4 with currentLine 2 goes into a new ring of 3 slots.
        // Old 2 goes to slot 1, old 1 to slot 3 and old 4 (wrapped) to slot 2. Reading back from
        // slot 1 gives 2, 1, 4, newest first, and old 3 is lost.
        for (int to = newCount - 1, left = lineCount - 2; to >= 2 && left > 0; --to, --left) {
            from = from - 1 < 1 ? lineCount - 1 : from - 1;
            copyRow(to, from);
        }
        // The old input never held more than lineLength - 1 characters, so copying that many is
        // enough.
        const int input = std::min(lineLength - 1, newLength);
        if (input > 0) std::memcpy(rows[0].get(), lines[0].get(), static_cast<std::size_t>(input));
    }

    lines = std::move(rows);
    lineCount = newCount;
    lineLength = newLength;
    totalChars = lineCount * lineLength;
    currentLine = 1;
    if (column >= newLength) column = newLength - 1;
    if (inputLength >= newLength) inputLength = newLength - 1;
    // A narrower row keeps only what the shortened input holds: a character
    // copied beyond it would show past the cursor and be entered with the line.
    std::memset(lines[0].get() + inputLength, ' ', static_cast<std::size_t>(newLength - inputLength));
}

void cConsole::newLine() {
    column = 0;
    // The ring skips row 0, which belongs to the input line.
    currentLine += 1;
    if (currentLine >= lineCount) currentLine = 1;
    fillRow(currentLine);
}

void cConsole::print(const char* text) {
    if (!text || !*text || !lines) return;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            newLine();
            continue;
        }
        lines[currentLine][column] = *p;
        // A full row wraps to the next ring slot, overwriting the oldest line kept there.
        if (++column >= lineLength) newLine();
    }
}

void cConsole::open() {
    // Only the direction changes here and advance moves the panel, so opening while closing turns
    // around from the current y.
    if (state == CLOSING || state == CLOSED) state = OPENING;
}

void cConsole::close() {
    if (state == OPENING || state == OPEN) state = CLOSING;
}

void cConsole::moreTransparent() {
    // From the starting 230, steps of 2 keep alpha even and between 2 and 254, so the uint8_t
    // never wraps.
    if (background[3] > minAlpha) background[3] = static_cast<std::uint8_t>(background[3] - alphaStep);
}

void cConsole::moreOpaque() {
    if (background[3] < maxAlpha) background[3] = static_cast<std::uint8_t>(background[3] + alphaStep);
}

bool cConsole::keyDown(int code) {
    if (!lines) return false;
    const int key = code & 0xFF;
    // The toggle keys are refused (false) and left to the caller.
    if (key == toggleChars[0] || key == toggleChars[1]) return false;
    char* input = lines[0].get();
    switch (key) {
    case keys::BACKSPACE:
        if (inputLength > 0) {
            --inputLength;
            input[inputLength] = ' ';
        }
        return true;
    case keys::ENTER:
        if (inputLength < lineLength) input[inputLength] = ' ';
        execute();
        return true;
    default:
        break;
    }
    if (key < 32 || key > 126) return false;
    // At most lineLength - 1 characters are typed, keeping the last column free. With lineLength
    // 10, the tenth key replaces the ninth character.
    if (inputLength + 1 < lineLength) {
        input[inputLength++] = static_cast<char>(key);
    } else if (inputLength >= 1) {
        // A full line keeps taking keys into its last typed place.
        input[inputLength - 1] = static_cast<char>(key);
    }
    return true;
}

void cConsole::execute() {
    m_argumentCount = 0;
    std::memset(command, 0, sizeof command);
    std::memset(arguments, 0, sizeof arguments);

    // The whole row is scanned, not just inputLength, and words are runs of non-spaces. Example: "
    // level 3  " gives command "level" and one argument "3", and the trailing spaces add no empty
    // argument. Long words are cut to commandSize - 1 or argumentSize - 1 characters, and words
    // after the fourth argument are dropped.
    const char* row = lines[0].get();
    const int end = lineLength;
    int i = 0;
    auto skipSpaces = [&] {
        while (i < end && row[i] == ' ') ++i;
    };
    auto copyWord = [&](char* destination, int size) {
        int n = 0;
        while (i < end && row[i] != ' ') {
            if (n < size - 1) destination[n++] = row[i];
            ++i;
        }
        destination[n] = '\0';
    };
    skipSpaces();
    copyWord(command, commandSize);
    skipSpaces();
    while (m_argumentCount < maxArguments && i < end) {
        copyWord(arguments[m_argumentCount], argumentSize);
        ++m_argumentCount;
        skipSpaces();
    }

    // The input row is cleared before the listener runs, so the listener reads the parsed words
    // through getCommand and getArgument, not through the row.
    fillRow(0);
    inputLength = 0;
    if (listener) listener->consoleCommand();
}

void cConsole::clear() {
    // The input row is cleared as well.
    for (int i = 0; lines && i < lineCount; ++i) fillRow(i);
    currentLine = 1;
    column = 0;
    inputLength = 0;
}

void cConsole::resize(int width, int height) {
    windowWidth = width;
    windowHeight = height;
    panelWidth = std::max(width - 2 * homeX, minPanelSize);
    panelHeight = std::max(height - 2 * homeY, minPanelSize);
    x = homeX;
    // Only a fully open panel keeps its place. An opening or closing panel is put back above the
    // window, and its state's slide continues from there.
    y = state == OPEN ? homeY : -panelHeight;
    resizeBuffers();
}

void cConsole::getCommand(char* destination, int size) const {
    if (!destination || size < 1) return;
    // Copies at most size - 1 characters and always terminates the destination.
    const int n = std::min({size - 1, commandSize - 1, static_cast<int>(std::strlen(command))});
    std::memcpy(destination, command, static_cast<std::size_t>(n));
    destination[n] = '\0';
}

void cConsole::getArgument(char* destination, int size, int index) const {
    if (!destination || size < 1) return;
    if (index == 0) {
        getCommand(destination, size);
        return;
    }
    // Index 0 is the command and 1 to maxArguments are the arguments; any other index yields an
    // empty string.
    const char* source = index >= 1 && index <= maxArguments ? arguments[index - 1] : "";
    const int n = std::min({size - 1, argumentSize - 1, static_cast<int>(std::strlen(source))});
    std::memcpy(destination, source, static_cast<std::size_t>(n));
    destination[n] = '\0';
}

std::string cConsole::row(int index) const {
    if (!lines || index < 0 || index >= lineCount) return {};
    return std::string(lines[index].get(), static_cast<std::size_t>(lineLength));
}

int cConsole::cursorOffset() const {
    if (inputLength < 1 || !lines) return 0;
    // A fixed-width font uses the space's width for every character. Example: 3 characters, glyph
    // width 7 and spacing 1 give 2 * 1 + 3 * 7 = 23 pixels.
    if (inputFont.fixed)
        return (inputLength - 1) * inputFont.spacing + inputLength * inputFont.glyphWidth[' '];
    int sum = 0;
    for (int i = 0; i < inputLength; ++i) sum += inputFont.glyphWidth[static_cast<unsigned char>(lines[0][i])];
    return sum + (inputLength - 1) * inputFont.spacing;
}

bool cConsole::cursorVisible() const { return blinkClock % blinkPeriodMs < blinkPeriodMs / 2; }

bool cConsole::advance(int elapsedMs) {
    blinkClock += elapsedMs;
    switch (state) {
    case OPENING:
        // One pixel per millisecond, clamped so the slide stops exactly at homeY.
        y += elapsedMs;
        if (y >= homeY) {
            y = homeY;
            state = OPEN;
        }
        return true;
    case OPEN:
        y = homeY;
        return true;
    case CLOSING:
        y -= elapsedMs;
        // The frame in which the panel leaves the screen already returns false, so that frame is
        // not drawn.
        if (y < -panelHeight) {
            y = -panelHeight;
            state = CLOSED;
            return false;
        }
        return true;
    default:
        y = -panelHeight;
        return false;
    }
}

void cConsole::draw() {
    // lap gives the time since the previous draw, so the slide speed follows elapsed time rather
    // than the frame count.
    const int elapsed = static_cast<int>(clock.lap());
    if (advance(elapsed)) render();
}

void cConsole::render() {
    draw::begin2D(windowWidth, windowHeight);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Texturing is off for the flat panel fill, and blending gives the fill its alpha
    // translucency; blending is turned off again before the text.
    glDisable(GL_TEXTURE_2D);

    if (lines) {
        glColor4ubv(background);
        draw::fillRect(x, y, x + panelWidth, y + panelHeight);
    } else {
        glColor4ubv(noRowsColour);
        draw::fillRect(x, y, x + noRowsPanelWidth, y + noRowsPanelHeight);
    }
    glDisable(GL_BLEND);

    if (lines) {
        const int step = textFont.metrics.ascent + lineSpacing;
        const int left = x + textMargin;
        glColor3fv(textColour);
        // Oldest at the bottom, the newest line at the top; every line in
        // one draw.
        int ring = currentLine;
        // Row k from the top shows the slot k - 1 steps older than currentLine, wrapping below 1
        // to lineCount - 1. The input line sits one step below the last ring row.
        for (int k = 1; k < lineCount; ++k) {
            textFont.queue(left, y + textMargin + step * k, lines[ring].get(), lineLength);
            ring = ring - 1 < 1 ? lineCount - 1 : ring - 1;
        }
        textFont.flush();
        const int inputY = y + textMargin + step * lineCount;
        inputFont.print(left, inputY, lines[0].get(), lineLength);
        inputFont.print(x + promptX, inputY, ">", 1);
        if (cursorVisible()) inputFont.print(left + cursorOffset(), inputY, "_", 1);
    }

    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}
