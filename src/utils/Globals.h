#pragma once
// Services shared by every module: the fatal error report that ends the
// process, and the game's random numbers (the C library generator).

#include <string>

// Shows the message (with the system's last error when withSystemError is
// set), logs it, writes it to standard error and ends the process with a
// non-zero exit code. Never returns.
[[noreturn]] void fatalError(const std::string& message, bool withSystemError);

// Uniform value in [low, high] from the C library generator.
double randomRange(float low, float high);

// Seeds the C library generator (the entry function uses the time).
void seedRandom(unsigned int seed);

// Test seam: instead of ending the process, fatalError calls this hook and
// then throws FatalErrorCalled. Null restores the real behaviour.
struct FatalErrorCalled {
    std::string text;
    int exitCode;
};
using FatalErrorHook = void (*)(const std::string& text, int exitCode);
void setFatalErrorHook(FatalErrorHook hook);
