/*
 * All Loggers write through one shared LogConfig. It holds the level, the output switches, the
 * open file, two text buffers and the sink and listener hooks. write drops lines above the level,
 * formats into the shared buffers, and hands the same bytes to the sink, file, standard output,
 * terminal and listener, in that order. The ten public methods come from one macro, which forwards
 * their arguments to write. The static setters change only the shared config.
 */
#include "utils/Logger.h"

#include "platform/Terminal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

// Indexed by the Level value, so the order must stay ERROR (0) through TRACE (4).
constexpr const char* levelNames[] = {"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};

struct LogConfig {
    // 4 is TRACE, so every line passes until setGlobalLevel lowers the level.
    int level = 4;
    bool windowMode = false;
    bool fileMode = true;
    bool coutMode = false;
    std::ofstream file;
    char line[Logger::bufferSize] = {};
    // A prefixed line is built from `message` into `line`. snprintf cannot read and write the same
    // buffer, so two are needed.
    char message[Logger::bufferSize] = {};
    Logger::Sink sink = nullptr;
    void* sinkUser = nullptr;
    Logger::Sink listener = nullptr;
    void* listenerUser = nullptr;
    // Set while the listener runs. Lines it logs in that time still reach the other outputs but
    // are not fed back to it.
    bool inListener = false;
};

// Constructed on first use so that module Loggers built during static
// initialisation can log safely whatever the order of the translation units.
LogConfig& config() {
    static LogConfig instance;
    return instance;
}

const Logger& selfLog() {
    static const Logger log("logger");
    return log;
}

// snprintf reports the length it wanted; the buffer holds at most size - 1.
std::size_t clampedLength(int wanted) {
    if (wanted < 0) return 0;
    // A wanted length of 3000 becomes 2047, the characters the buffer actually holds.
    return std::min<std::size_t>(static_cast<std::size_t>(wanted), Logger::bufferSize - 1);
}

} // namespace

Logger::Logger(const char* name) {
    // Names longer than 63 characters are cut to fit m_name with its terminator.
    std::snprintf(m_name, sizeof m_name, "%s", name ? name : "logger");
}

void Logger::write(int level, bool prefixed, const char* format, va_list args) const {
    LogConfig& c = config();
    // Lower numbers are more severe: at level 2 (INFO), ERROR, WARN and INFO pass, and DEBUG and
    // TRACE are dropped.
    if (c.level < level) return;
    // A line nobody receives is not formatted: file mode counts only once the
    // log file is open.
    const bool toFile = c.fileMode && c.file.is_open();
    if (!c.windowMode && !toFile && !c.coutMode && !c.sink && !c.listener) return;

    std::size_t length;
    bool truncated;
    if (prefixed) {
        const int wanted = std::vsnprintf(c.message, sizeof c.message, format, args);
        const int lineWanted = std::snprintf(c.line, sizeof c.line, "%s : %s : %s", levelNames[level], m_name, c.message);
        length = clampedLength(lineWanted);
        // A cut in either pass counts as truncation, since a cut message leaves the line short
        // even when the line itself fit.
        truncated = wanted >= static_cast<int>(Logger::bufferSize) || lineWanted >= static_cast<int>(Logger::bufferSize);
    } else {
        const int wanted = std::vsnprintf(c.line, sizeof c.line, format, args);
        length = clampedLength(wanted);
        truncated = wanted >= static_cast<int>(Logger::bufferSize);
    }
    // A cut line keeps the line end its format asked for, so the next line
    // does not run on from it.
    const std::size_t formatLength = std::strlen(format);
    // This overwrites the last character kept. For example, a 3000-character line ending in a
    // newline keeps 2046 characters plus '\n'.
    if (truncated && length > 0 && formatLength > 0 && format[formatLength - 1] == '\n') c.line[length - 1] = '\n';

    if (c.sink) c.sink(c.line, length, c.sinkUser);
    if (toFile) {
        c.file.write(c.line, static_cast<std::streamsize>(length));
        // Flushed after each line, so the file already holds every line written so far.
        c.file.flush();
    }
    if (c.coutMode) std::cout.write(c.line, static_cast<std::streamsize>(length));
    // The terminal already shows standard output; writing there too would show
    // every line twice.
    if (c.windowMode && !(c.coutMode && platform::stdoutIsTerminal()))
        platform::writeTerminal(c.line, length);
    if (c.listener && !c.inListener) {
        // Last, and with its own copy: the listener may log again, which
        // reuses the shared line buffer.
        char copy[bufferSize];
        // length is at most bufferSize - 1, so the copy always has room for its terminator.
        std::memcpy(copy, c.line, length);
        copy[length] = '\0';
        c.inListener = true;
        c.listener(copy, length, c.listenerUser);
        c.inListener = false;
    }
}

// Each generated method starts its argument list once, hands it to write, and ends it there.
#define QUOPS_LOG_OPERATION(op, lvl, prefixed)          \
    void Logger::op(const char* format, ...) const {    \
        va_list args;                                   \
        va_start(args, format);                         \
        write(lvl, prefixed, format, args);             \
        va_end(args);                                   \
    }

QUOPS_LOG_OPERATION(error, ERROR, true)
QUOPS_LOG_OPERATION(errorRaw, ERROR, false)
QUOPS_LOG_OPERATION(warn, WARN, true)
QUOPS_LOG_OPERATION(warnRaw, WARN, false)
QUOPS_LOG_OPERATION(info, INFO, true)
QUOPS_LOG_OPERATION(infoRaw, INFO, false)
QUOPS_LOG_OPERATION(debug, DEBUG, true)
QUOPS_LOG_OPERATION(debugRaw, DEBUG, false)
QUOPS_LOG_OPERATION(trace, TRACE, true)
QUOPS_LOG_OPERATION(traceRaw, TRACE, false)

#undef QUOPS_LOG_OPERATION

void Logger::openLogFile(const char* fileName) {
    LogConfig& c = config();
    if (c.file.is_open()) c.file.close();
    c.file.clear();
    // Each open starts an empty file. Binary mode writes line ends exactly as the lines hold them.
    c.file.open(fileName, std::ios::out | std::ios::trunc | std::ios::binary);
    // On failure the file stays closed, so write treats file output as off.
    if (!c.file.is_open()) throw std::runtime_error(std::string("Can't open '") + fileName + "'");
}

void Logger::closeLogFile() {
    LogConfig& c = config();
    if (c.file.is_open()) c.file.close();
}

void Logger::flush() {
    LogConfig& c = config();
    if (c.file.is_open()) c.file.flush();
    std::cout.flush();
    std::fflush(stdout);
}

bool Logger::logFileOpen() { return config().file.is_open(); }

void Logger::setWindowMode(bool on) {
    LogConfig& c = config();
    // The terminal is opened or closed only when the mode actually changes.
    if (c.windowMode == on) {
        selfLog().debug("windowMode: %d (NO CHANGE)\n", on ? 1 : 0);
        return;
    }
    c.windowMode = on;
    if (on) {
        const bool opened = platform::openTerminal();
        selfLog().debug("AllocConsole: %d\n", opened ? 1 : 0);
    } else {
        platform::closeTerminal();
    }
    // Logged after the change, so when turning the mode on, this line can already reach the new
    // terminal.
    selfLog().debug("windowMode: %d\n", on ? 1 : 0);
}

void Logger::setFileMode(bool on) {
    config().fileMode = on;
    selfLog().debug("fileMode: %d\n", on ? 1 : 0);
}

void Logger::setCoutMode(bool on) {
    config().coutMode = on;
    selfLog().debug("coutMode: %d\n", on ? 1 : 0);
}

bool Logger::windowMode() { return config().windowMode; }
bool Logger::fileMode() { return config().fileMode; }
bool Logger::coutMode() { return config().coutMode; }
void Logger::setGlobalLevel(int level) { config().level = level; }
int Logger::globalLevel() { return config().level; }

void Logger::setListener(Sink listener, void* user) {
    config().listener = listener;
    // The listener and its user pointer are replaced as a pair. A null listener stops the handing
    // out of lines.
    config().listenerUser = user;
}

void Logger::setSink(Sink sink, void* user) {
    config().sink = sink;
    config().sinkUser = user;
}
