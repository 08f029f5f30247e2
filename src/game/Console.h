#pragma once
// The developer console: a translucent panel that slides down from above the
// window and back up at one pixel per millisecond, a ring of output lines any
// part of the game prints to (the oldest line is overwritten; no scroll-back),
// one input line with a blinking cursor, and the split of an entered line into
// a command word and up to four arguments, handed to its listener. The game
// controller owns it, opens and closes it, offers it keys while it is open and
// draws it every frame. Main thread only; construction, resize and drawing
// need the game's OpenGL context current (the fonts live there).

#include "game/ConsoleCommandListener.h"
#include "openGL/BitmapFont.h"
#include "utils/Stopwatch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class cConsole {
public:
    enum State { CLOSING = 0, OPENING = 1, OPEN = 2, CLOSED = 3 };
    static constexpr int maxArguments = 4;
    static constexpr int commandSize = 64;
    static constexpr int argumentSize = 32;

    // Makes one row of `length` characters; null when memory runs out. Rows
    // are freed with delete[]. Replaceable so a failing allocation can be
    // shown (tests); the default is new (std::nothrow).
    using RowAllocator = std::function<char*(std::size_t length)>;

    cConsole(iConsoleCommandListener* listener, int windowWidth, int windowHeight,
             RowAllocator allocator = nullptr);
    ~cConsole();
    cConsole(const cConsole&) = delete;
    cConsole& operator=(const cConsole&) = delete;

    // Appends to the output ring; '\n' starts a new line, long text wraps.
    void print(const char* text);
    bool isOpen() const { return state == OPENING || state == OPEN; }
    void open();
    void close();
    void moreTransparent();
    void moreOpaque();
    // True when the console used the key (low 8 bits of a key code).
    bool keyDown(int code);
    void clear();
    void resize(int width, int height);
    // Advances the slide and the cursor blink by the time since the last
    // drawing, then draws when any of the panel is on screen.
    void draw();

    // The slide and the blink for `elapsedMs`; true when the panel is to be
    // drawn. draw() calls it with the measured time.
    bool advance(int elapsedMs);
    void render();

    int argumentCount() const { return m_argumentCount; }
    void getCommand(char* destination, int size) const;
    void getArgument(char* destination, int size, int index) const;

    // Inspection: the text of a row (0 = the input line), trailing blanks
    // kept; empty when there is no such row.
    std::string row(int index) const;
    bool hasRows() const { return lines != nullptr; }
    std::uint8_t alpha() const { return background[3]; }
    // Pixel offset of the cursor after the typed input.
    int cursorOffset() const;
    // The cursor blinks once a second, shown for the first half.
    bool cursorVisible() const;

    BitmapFont textFont;
    BitmapFont inputFont;
    int lineSpacing = -1;
    int state = CLOSED;
    int homeX = 40;
    int homeY = 40;
    int x = 40;
    int y = 0;
    int panelWidth = 50;
    int panelHeight = 50;
    int windowWidth = 0;
    int windowHeight = 0;
    int totalChars = 0;
    int lineCount = 0;
    int lineLength = 0;
    int currentLine = 1;
    int column = 0;
    int inputLength = 0;
    int blinkClock = 0;

private:
    void resizeBuffers();
    void newLine();
    void execute();
    void fillRow(int index);

    std::unique_ptr<std::unique_ptr<char[]>[]> lines;
    Stopwatch clock{true};
    float textColour[3] = {1.0f, 1.0f, 1.0f};
    std::uint8_t background[4] = {0, 151, 0, 230};
    iConsoleCommandListener* listener = nullptr;
    char toggleChars[2] = {'`', '~'};
    RowAllocator allocateRow;
    int m_argumentCount = 0;
    char command[commandSize] = {};
    char arguments[maxArguments][argumentSize] = {};
};
