/*
 * Starts programs for end-to-end tests and collects what they printed. startProcess forks a child
 * that writes stdout and stderr to numbered files in a scratch folder, reads stdin from /dev/null,
 * changes to the working folder, starts a new session and execs the program. waitProcess polls the
 * child until the deadline, kills it if the deadline passes, and reads both files back into a
 * ProcessResult. runProcess does both steps with a temporary scratch folder. The remaining helpers
 * build a game folder, read files and call the shell.
 */
#include "support/Process.h"

#include "support/TestUtil.h"

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

Background startProcess(const std::vector<std::string>& args, const fs::path& workDir, const fs::path& scratch) {
    Background b;
    static int counter = 0;
    // The counter keeps file names distinct when several processes share one scratch folder.
    ++counter;
    b.outFile = scratch / ("out" + std::to_string(counter) + ".txt");
    b.errFile = scratch / ("err" + std::to_string(counter) + ".txt");
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open(b.outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(b.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        // Exit code 126 marks a failed redirect or chdir and 127 a failed execv, and waitProcess
        // reports either one as exitCode. _exit leaves the parent's atexit handlers and stdio
        // buffers alone in the child.
        if (out < 0 || err < 0 || in < 0 || ::chdir(workDir.c_str()) != 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        dup2(in, 0);
        setsid();  // no controlling terminal: like a game started from a desktop
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, so args[0] must be a path to the program.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // When fork fails, pid is -1, and waitProcess then returns the default result.
    b.pid = pid;
    return b;
}

ProcessResult waitProcess(const Background& b, int timeoutSeconds) {
    ProcessResult r;
    if (b.pid <= 0) return r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        // The child is polled every 20 ms rather than waited on with a blocking call, so the
        // deadline can be checked.
        const pid_t done = waitpid(b.pid, &status, WNOHANG);
        if (done == b.pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(b.pid, SIGKILL);
            waitpid(b.pid, &status, 0);
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // exitCode stays -1 both after a timeout and after death by a signal.
    if (!r.timedOut && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = readText(b.outFile);
    r.err = readText(b.errFile);
    return r;
}

ProcessResult runProcess(const std::vector<std::string>& args, const fs::path& workDir, int timeoutSeconds) {
    TempDir scratch;
    // The scratch folder is removed when this returns, after waitProcess has already read both
    // files.
    return waitProcess(startProcess(args, workDir, scratch.path()), timeoutSeconds);
}

void makeGameFolder(const fs::path& dir) {
    const fs::path data = dataDir();
    // The data folders are shared through links. Model files are copied, except those with the .m
    // extension.
    for (const char* folder : {"maps", "textures", "graphics", "shaders", "sounds"})
        fs::create_directory_symlink(data / folder, dir / folder);
    fs::create_directory(dir / "models");
    for (const auto& entry : fs::directory_iterator(data / "models"))
        if (entry.path().extension() != ".m") fs::copy_file(entry.path(), dir / "models" / entry.path().filename());
}

std::string readText(const fs::path& path) {
    // A missing file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool hasTool(const char* name) {
    const std::string command = std::string("command -v ") + name + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

int sendToGameWindow(int pid, const std::string& actions) {
    const std::string find = "xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                             " --name 'Quops  v' windowfocus --sync %1 " + actions;
    // The search, the focus and the actions run as one xdotool chain under sh -c, limited to 60 s
    // by timeout(1).
    return std::system(("timeout 60 sh -c \"" + find + "\" > /dev/null 2>&1").c_str());
}

} // namespace testsupport
