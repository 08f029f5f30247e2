// The replay file reader: any input is either refused with a line number
// within the file and a reason, or read into a run whose written text reads
// back to the same run and the same text.

#include "FuzzSupport.h"
#include "system/Replay.h"

#include <algorithm>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Replay replay;
    int line = -1;
    std::string reason;
    if (!replay.parse(text, line, reason)) {
        const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
        FUZZ_CHECK(line >= 1 && line <= lines + 1);
        FUZZ_CHECK(!reason.empty());
        FUZZ_CHECK(replay.entries.empty());
        return 0;
    }
    FUZZ_CHECK(replay.endFrame >= 0);
    for (std::size_t i = 0; i < replay.entries.size(); ++i) {
        FUZZ_CHECK(replay.entries[i].frame >= 0 && replay.entries[i].frame <= replay.endFrame);
        if (i > 0) FUZZ_CHECK(replay.entries[i - 1].frame <= replay.entries[i].frame);
    }
    const std::string written = replay.text();
    Replay again;
    FUZZ_CHECK(again.parse(written, line, reason));
    FUZZ_CHECK(again.entries.size() == replay.entries.size());
    FUZZ_CHECK(again.seed == replay.seed && again.step == replay.step && again.level == replay.level);
    FUZZ_CHECK(again.windowWidth == replay.windowWidth && again.windowHeight == replay.windowHeight);
    FUZZ_CHECK(again.fullscreen == replay.fullscreen && again.endFrame == replay.endFrame);
    const std::string rewritten = again.text();
    FUZZ_SAME_BYTES(written, rewritten);
    return 0;
}
