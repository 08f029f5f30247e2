#pragma once
// Per-module logging. Every module holds one static Logger named after it;
// all Loggers share one process-wide level and three outputs (the terminal
// window, the log file and standard output). Main thread only: the two text
// buffers behind it are shared.

#include <cstddef>

#define QUOPS_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

class Logger {
public:
    enum Level { ERROR = 0, WARN = 1, INFO = 2, DEBUG = 3, TRACE = 4 };
    static constexpr std::size_t nameSize = 64;
    static constexpr std::size_t bufferSize = 2048;

    explicit Logger(const char* name = nullptr);

    void error(const char* format, ...) const QUOPS_PRINTF(2, 3);
    void errorRaw(const char* format, ...) const QUOPS_PRINTF(2, 3);
    void warn(const char* format, ...) const QUOPS_PRINTF(2, 3);
    void warnRaw(const char* format, ...) const QUOPS_PRINTF(2, 3);
    void info(const char* format, ...) const QUOPS_PRINTF(2, 3);
    void infoRaw(const char* format, ...) const QUOPS_PRINTF(2, 3);
    void debug(const char* format, ...) const QUOPS_PRINTF(2, 3);
    void debugRaw(const char* format, ...) const QUOPS_PRINTF(2, 3);
    void trace(const char* format, ...) const QUOPS_PRINTF(2, 3);
    void traceRaw(const char* format, ...) const QUOPS_PRINTF(2, 3);

    const char* name() const { return m_name; }

    // Process-wide configuration.
    static void openLogFile(const char* fileName);   // throws std::runtime_error
    static void closeLogFile();
    // Pushes out whatever the outputs still buffer (before the process ends
    // without running destructors).
    static void flush();
    static bool logFileOpen();
    static void setWindowMode(bool on);
    static void setFileMode(bool on);
    static void setCoutMode(bool on);
    static bool windowMode();
    static bool fileMode();
    static bool coutMode();
    static void setGlobalLevel(int level);
    static int globalLevel();

    // Test hook: every finished line is also handed to this sink (null = none).
    using Sink = void (*)(const char* line, std::size_t length, void* user);
    static void setSink(Sink sink, void* user);
    // An in-game view of the log (the console): every finished line is handed
    // to it as well (null = none). Lines logged while the listener itself is
    // running are not handed back to it.
    static void setListener(Sink listener, void* user);

private:
    void write(int level, bool prefixed, const char* format, __builtin_va_list args) const;
    char m_name[nameSize];
};
