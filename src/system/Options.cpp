/*
 * Reads the command line into Options and builds the usage text. parseOptions walks argv once,
 * takes each option's value from the next argument and checks numbers with parseInt against a
 * fixed range. The first bad argument stops it with a one-line reason. chooseDataDir then picks
 * the folder to run in from the parsed options.
 */
#include "system/Options.h"

#include "utils/DataDir.h"

#include <charconv>
#include <filesystem>

namespace {

// The whole text must be a decimal number within [low, high]: from_chars has to consume every
// character, so "12a", " 12" and "+12" fail, and "-3" fails against a low of 0.
bool parseInt(const std::string& text, long long low, long long high, long long& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && !text.empty() && value >= low && value <= high;
}

// A window smaller than this has no room for the panels; larger than this no screen has.
constexpr long long minWindowSide = 160;
constexpr long long maxWindowSide = 16384;

} // namespace

std::string usageText(const char* program) {
    std::string text = "usage: ";
    text += program ? program : "quops";
    text +=
        " [options]\n"
        "  --help              show this help and exit\n"
        "  --version           show the version and exit\n"
        "  --datadir DIR       run in DIR, the folder with maps, models, textures,\n"
        "                      graphics, shaders and sounds\n"
        "  --seed N            seed the random numbers with N instead of the time\n"
        "  --frames N          end normally after N frames\n"
        "  --fixed-step MS     give every update MS milliseconds (reproducible runs)\n"
        "  --screenshot FILE   save the last frame as a 24-bit BMP when the game ends\n"
        "  --level N           start at level N\n"
        "  --sound             switch the sound on\n"
        "  --no-dialogs        report errors on standard error only, without message boxes\n"
        "  --window WxH        open the window W x H pixels large (default 800x600)\n"
        "  --fullscreen        start on the whole desktop (F11 switches)\n"
        "keys: F11 switches full screen, F12 saves a numbered screenshot, ESC quits.\n";
    return text;
}

bool parseOptions(int argc, const char* const argv[], Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // value takes the next argument and advances i, so the loop never reads that value again
        // as an option; at the last argument it fails with "needs a value".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // Adds the range check to value; for example "--level 0" fails with "'0' is not a whole
        // number from 1 to 999".
        auto number = [&](long long low, long long high, long long& out) {
            std::string text;
            if (!value(text)) return false;
            if (!parseInt(text, low, high, out)) {
                error = "option " + arg + ": '" + text + "' is not a whole number from " + std::to_string(low) +
                        " to " + std::to_string(high);
                return false;
            }
            return true;
        };
        long long n = 0;
        // Options are applied in order, and a repeated one overwrites the earlier value; --help
        // and --version only set flags, so later arguments are still checked and can still fail.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--datadir") {
            // An empty DIR is accepted; it leaves dataDir empty, which chooseDataDir then treats
            // as if no --datadir had been given.
            if (!value(options.dataDir)) return false;
        } else if (arg == "--seed") {
            if (!number(0, 4294967295LL, n)) return false;
            options.seed = static_cast<unsigned>(n);
        } else if (arg == "--frames") {
            if (!number(1, 100000000, n)) return false;
            options.frames = static_cast<int>(n);
        } else if (arg == "--fixed-step") {
            if (!number(1, 10000, n)) return false;
            options.fixedStep = static_cast<int>(n);
        } else if (arg == "--screenshot") {
            if (!value(options.screenshot)) return false;
            if (options.screenshot.empty()) {
                error = "option --screenshot needs a file name";
                return false;
            }
        } else if (arg == "--level") {
            if (!number(1, 999, n)) return false;
            options.level = static_cast<int>(n);
        } else if (arg == "--sound") {
            options.sound = true;
        } else if (arg == "--no-dialogs") {
            options.dialogs = false;
        } else if (arg == "--window") {
            std::string text;
            if (!value(text)) return false;
            // The text is split at the first lowercase 'x': "1024x768" gives 1024 and 768, while
            // "1024X768", "1024" and "800x600x2" fail, the last because "600x2" is not a number.
            const std::size_t x = text.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !parseInt(text.substr(0, x), minWindowSide, maxWindowSide, w) ||
                !parseInt(text.substr(x + 1), minWindowSide, maxWindowSide, h)) {
                error = "option --window: '" + text + "' is not WIDTHxHEIGHT with each side from " +
                        std::to_string(minWindowSide) + " to " + std::to_string(maxWindowSide);
                return false;
            }
            options.windowWidth = static_cast<int>(w);
            options.windowHeight = static_cast<int>(h);
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    return true;
}

// An explicit --datadir wins without any check; otherwise the current directory is used when
// looksLikeDataDir accepts it, else whatever installedDataDir returns.
std::string chooseDataDir(const Options& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (looksLikeDataDir(".")) return ".";
    return installedDataDir();
}
