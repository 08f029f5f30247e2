#pragma once
// What the system module asks of the game controller: time, input and size
// changes come in through these calls, all on the main thread.

class iGameController {
public:
    virtual ~iGameController() = default;
    virtual void devMode(bool on) = 0;
    virtual bool init() = 0;
    virtual void update(int elapsedMs) = 0;
    virtual void render() = 0;
    virtual void resize(int width, int height) = 0;
    virtual void keyDown(int code) = 0;
    virtual void keyUp(int code) = 0;
    virtual void mouseMove(int x, int y, int dx, int dy) = 0;
    virtual void mouseButton(int buttons, int x, int y) = 0;
    virtual void mouseWheel(int direction) = 0;
    // True while typed text should reach the game as typed (case kept),
    // for example while the console is open.
    virtual bool textInputActive() const = 0;
    // True when ESC should reach the game instead of ending the program.
    virtual bool wantsEscape() const = 0;
    // The game asks to end (its menu's Quit, a level change that cannot be
    // made): the frame loop ends after the current pass and the normal
    // shut-down runs; the program's exit code is exitCode().
    virtual bool quitRequested() const { return false; }
    virtual int exitCode() const { return 0; }
};
