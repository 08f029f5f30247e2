// cGame as the console's listener: the command table, its answers and the
// two help texts (the command list and the controls).

#include "game/Game.h"

#include "level/Level.h"
#include "openGL/GL.h"
#include "utils/Logger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Logger tagged "game"; printControls writes the controls text through it as well as to the
// console.
const Logger log("game");

// The handler reads the command word and each argument into buffers of
// these sizes, so longer words are compared by their beginnings only.
constexpr int commandBufferSize = 20;
constexpr int argumentBufferSize = 10;
// The echo line always fits: "\n>" (2) plus a command of at most 19 characters, a blank, an
// argument of at most 9 characters and the terminator make 32, well under 100.
constexpr int echoSize = 100;

// Printed entry by entry when the command word is empty; each entry after the first brings its own
// leading "\n", so every command lands on a new console line.
constexpr const char* commandList[] = {
    "\nCommands:",
    "\n about",
    "\n controls",
    "\n clear",
    "\n close",
    "\n fps [0|1]",
    "\n god [0|1]",
    "\n shadeModel [FLAT|SMOOTH]",
    "\n showWater [0|1]",
    "_",
};

// Each entry is one console print and one debug log call in printControls, so a line's own "\n"
// decides where the console breaks.
constexpr const char* controlsText[] = {
    "\n mouse:\n",
    "       LMB     = move soldier\n",
    "       RMB     = shoot\n",
    "       RMB+LMB = shoot rocket/throw grenade\n",
    "       MMB     = return to menu, and prepare next level\n",
    " \n",
    " keyboard:\n",
    "       [F1/F2] = console transparency\n",
    "       [F3]    = toggle fps transparent/opaque\n",
    "       [F4/~/`]= console toggle\n",
    "\n",
    " special in level:\n",
    "       [a]/[s] = add/remove soldier\n",
    "       [q]/[w] = add/remove enemy soldier\n",
    "       [t]     = toggle between grenades and rockets\n",
    "       [k]     = hurt all enemies\n",
    "       [p]     = pause game\n",
    "       [ESC]   = quit to menu/exit game\n",
    "\n",
    "       [v]/[b] = inc/dec LOD (lower means better model)\n",
    "       [g]     = toggle auto LOD\n",
    "       [f]     = toggle dynamic shadows\n",
    "       [h]     = polygon mode LINE/FILL\n",
    "       [+]/[-] = inc/dec shadow trees density\n",
    "       [d]     = toggle daycycle\n",
    "       [l]     = toggle lifemeters\n",
    "       [m]     = toggle FOV\n",
    "       [n]     = toggle minimap\n",
    "\n",
    " camera setup:\n",
    "       [1]+mouse = rotate X\n",
    "       [2]+mouse = rotate Z\n",
    "       [3]+mouse = zoom\n",
    "       [SPACE]+mouse = move camera\n",
};
// Adding or removing a controls line means changing this count too, or the build stops here.
static_assert(sizeof controlsText / sizeof controlsText[0] == 34, "the controls text has 34 lines");

// Exact, case-sensitive equality: "FLAT" matches but "flat" does not.
bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// "0" or "1" as a switch; false when it is neither.
bool readSwitch(const char* text, bool& on) {
    // Only the exact texts "0" and "1" are accepted; "01" or "true" return false and leave on as
    // it was.
    if (is(text, "0") || is(text, "1")) {
        on = is(text, "1");
        return true;
    }
    return false;
}

} // namespace

void cGame::printControls() {
    console->print("\nControls:");
    for (const char* line : controlsText) console->print(line);
    // Logged too, but not copied back to the console it was printed on.
    logViewMuted = true;
    for (const char* line : controlsText) log.debug("%s", line);
    // Cleared right after the loop, so later log lines reach the console again through
    // logToConsole.
    logViewMuted = false;
}

// Reads the command word and its arguments from the console and dispatches by exact name; a
// misused command prints its syntax line and returns without echoing, while a successful one
// echoes "\n>command firstArgument".
void cGame::consoleCommand() {
    if (!console) return;
    char command[commandBufferSize];
    char arguments[cConsole::maxArguments][argumentBufferSize];
    console->getCommand(command, commandBufferSize);
    const int count = console->argumentCount();
    // Positions 1 to count are read into slots 0 to count-1; the loop also stops at maxArguments,
    // so count can be larger than the number of slots filled.
    for (int i = 0; i < count && i < cConsole::maxArguments; ++i)
        console->getArgument(arguments[i], argumentBufferSize, i + 1);

    auto echo = [&] {
        char text[echoSize];
        std::snprintf(text, sizeof text, "\n>%s %s", command, arguments[0]);
        console->print(text);
    };
    // True only for exactly one argument that is "0" or "1": "fps 1" passes, while "fps 1 0" fails
    // because count is 2.
    auto oneSwitch = [&](bool& on) { return count == 1 && readSwitch(arguments[0], on); };

    // An empty command word lists the known commands instead of reporting an unknown one.
    if (command[0] == '\0') {
        for (const char* text : commandList) console->print(text);
        return;
    }
    if (is(command, "about")) {
        console->print("\n>about");
        console->print("\nQuops   build = 0.0.4.0001");
    } else if (is(command, "controls")) {
        printControls();
    } else if (is(command, "clear")) {
        console->clear();
    } else if (is(command, "close")) {
        console->print("\n>close");
        console->close();
    } else if (is(command, "fps")) {
        bool on = false;
        if (!oneSwitch(on)) {
            console->print("\n syntax: fps [0|1]");
            return;
        }
        frameRateMeter.visible = on;
        echo();
    } else if (is(command, "level")) {
        if (count != 1) {
            console->print("\n syntax: level [levelNumber]");
            return;
        }
        // "level" is answered but not listed in commandList; atoi gives 0 for text that does not
        // start with a number, so "level x" asks for level 0.
        levelChange(std::atoi(arguments[0]));
        echo();
    } else if (is(command, "shadeModel")) {
        if (count != 1 || !(is(arguments[0], "FLAT") || is(arguments[0], "SMOOTH"))) {
            console->print("\n syntax: shadeModel [FLAT|SMOOTH]");
            return;
        }
        // This changes the current OpenGL state directly, so it needs the game's context current
        // on this thread.
        glShadeModel(is(arguments[0], "FLAT") ? GL_FLAT : GL_SMOOTH);
        echo();
    } else if (is(command, "showWater")) {
        bool on = false;
        if (!oneSwitch(on)) {
            console->print("\n syntax: showWater [0|1]");
            return;
        }
        // Without a level the command is still echoed but changes nothing; god below behaves the
        // same way.
        if (level) level->map.showWater = on;
        echo();
    } else if (is(command, "god")) {
        bool on = false;
        if (!oneSwitch(on)) {
            console->print("\n syntax: god [0|1]");
            return;
        }
        if (level) level->godMode = on;
        echo();
    } else {
        // The command word and its arguments, blank-separated, in quotes.
        std::string text = std::string("\n ! Unknown command \"") + command;
        // For "foo a b" the console shows: ! Unknown command "foo a b".
        for (int i = 0; i < count; ++i) text += std::string(" ") + arguments[i];
        text += "\".";
        console->print(text.c_str());
    }
}
