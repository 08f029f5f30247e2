// The bitmap reader on any bytes. What loads must be a sane picture that
// survives a round trip through the writer: saved and read again, the same
// size and the same pixels.

#include "FuzzSupport.h"
#include "assets/Image.h"
#include "utils/Logger.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Logger::setGlobalLevel(-1), true);
    (void)quiet;
    const std::string path = fuzz::writeFile(fuzz::scratch() / "in.bmp", data, size);
    Image image;
    if (!image.load(path.c_str())) {
        FUZZ_CHECK(image.width == 0 && image.height == 0);  // a failed read leaves the image cleared
        return 0;
    }
    FUZZ_CHECK(image.width >= 1 && image.height >= 1);
    // Every row but the last must be in the file, three bytes a pixel (a short
    // last row is the only shortfall the reader forgives).
    FUZZ_CHECK((static_cast<std::size_t>(image.height) - 1) * static_cast<std::size_t>(image.width) * 3 <= size);

    const std::string again = (fuzz::scratch() / "again.bmp").string();
    FUZZ_CHECK(image.save(again.c_str()));
    Image reread;
    FUZZ_CHECK(reread.load(again.c_str()));
    FUZZ_CHECK(reread.width == image.width && reread.height == image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The file keeps colour only (red, green, blue bytes); alpha is not stored.
            FUZZ_CHECK(std::memcmp(reread.at(x, y), image.at(x, y), 3) == 0);
        }
    }
    return 0;
}
