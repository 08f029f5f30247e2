#pragma once
// The game's one raster type: RGBA bytes (memory order R, G, B, A), row 0
// first as stored in the file (the bottom row of an ordinary bitmap). Reads
// and writes uncompressed 24-bit BMP files.

#include <cstdint>
#include <string>
#include <vector>

#include "utils/UninitAllocator.h"

class Image {
public:
    // Requested sizes are raised to at least 1, so the default image is one
    // black transparent pixel. New pixels start as 0 (black, alpha 0).
    // clear() and a move leave 0 x 0 with no buffer; every operation is then a
    // no-op (empty from resampleSquare, 0 from the column counts).
    explicit Image(int width = 0, int height = 0);
    Image(const Image& other) = default;
    Image& operator=(const Image& other) = default;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    void create(int width, int height);
    void clear();

    // Reads a 24-bit uncompressed bottom-up BMP (any information header of
    // 40 bytes or more, pixel rows from the header's data offset). False (with
    // a log line naming the file and the reason) when the file cannot be
    // opened or is not such a bitmap; the image is then left cleared. A last
    // row cut short reads its missing bytes as 255.
    bool load(const char* path);
    // Writes a 24-bit BMP with a 40-byte header; false (with a log line) when
    // the file cannot be written or the image has no pixels.
    bool save(const char* path) const;

    void resize(int width, int height, bool keep);
    void flipVertical();
    void bleed(std::uint8_t passes);
    void blur();
    void dilateBrightest();
    // Nearest-neighbour n x n copy; empty when n < 1 or the image has no pixels.
    std::vector<std::uint32_t> resampleSquare(int n) const;
    // colour packed as 0x00BBGGRR; alpha is ignored.
    int countTrailingColumns(std::uint32_t colour) const;
    int countLeadingColumns(std::uint32_t colour) const;
    void blit(const Image& source, int x, int y);

    bool empty() const { return pixels.empty(); }

    // width x height, row 0 first; a read fills every pixel, so growing the
    // buffer does not zero it first.
    std::vector<std::uint32_t, UninitAllocator<std::uint32_t>> pixels;
    int width = 0;
    int height = 0;

    // Byte access to pixel (x, y): 4 bytes R, G, B, A.
    std::uint8_t* at(int x, int y) { return reinterpret_cast<std::uint8_t*>(pixels.data() + y * width + x); }
    const std::uint8_t* at(int x, int y) const { return reinterpret_cast<const std::uint8_t*>(pixels.data() + y * width + x); }
};

// Packs R, G, B, A bytes into one pixel word with the memory order above.
std::uint32_t packPixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
