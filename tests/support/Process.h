#pragma once
// Runs a program for end-to-end tests and collects what it printed.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;      // -1 when it did not exit by itself (killed at the timeout)
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs `args` (args[0] is the program) in `workDir`. With `background` set the
// call returns at once with the pid in `pid`; collect it with waitProcess.
ProcessResult runProcess(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                         int timeoutSeconds);

struct Background {
    int pid = -1;
    std::filesystem::path outFile, errFile;
};
Background startProcess(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                        const std::filesystem::path& scratch);
ProcessResult waitProcess(const Background& process, int timeoutSeconds);

// A private working folder for the game: links to the read-only data folders
// and a copy of the models (the game writes its mesh caches there).
void makeGameFolder(const std::filesystem::path& dir);

std::string readText(const std::filesystem::path& path);

// Whether the shell finds the program `name`.
bool hasTool(const char* name);

// Waits for the game window of process `pid`, focuses it and sends it the
// xdotool `actions` (where "%1" is the window), all within 60 s. The shell's
// exit status: 0 when every action reached the window.
int sendToGameWindow(int pid, const std::string& actions);

} // namespace testsupport
