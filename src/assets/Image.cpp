/*
 * Reads and writes uncompressed 24-bit bottom-up bitmaps and works on Image: a width, a height and
 * one 32-bit word per pixel whose bytes lie in memory as red, green, blue, alpha, as packPixel
 * builds them on either byte order. load checks the headers, then reads rows in chunks and
 * converts B, G, R triples to those words, with an SSSE3 path where the processor has it; save
 * writes them back the other way. The other members change the pixel vector in place, reading
 * at(x, y) as four bytes, and the filters leave the outermost rows and columns as they were.
 */
#include "assets/Image.h"

#include "utils/ByteCursor.h"
#include "utils/ByteWriter.h"
#include "utils/Files.h"
#include "utils/Logger.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

static const Logger log("image");

namespace {

// Bitmap file layout: 14-byte file header, then at least the 40-byte
// information header, then the pixel rows from bfOffBits on.
constexpr std::size_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;
constexpr std::size_t headersSize = fileHeaderSize + infoHeaderSize;
constexpr std::uint16_t bitmapSignature = 0x4D42; // "BM", little-endian
constexpr std::uint16_t bitsPerPixel = 24;
constexpr std::uint32_t compressionNone = 0;      // BI_RGB
// Larger widths or heights are refused by load.
constexpr std::int32_t maxSide = 16384;
constexpr std::uint8_t missingByte = 255;         // a short last row reads as white
// The alpha every loaded pixel gets, as a 24-bit bitmap has none.
constexpr std::uint8_t opaque = 255;

// Bytes of one stored row of 24-bit pixels, padded to a multiple of 4.
std::size_t paddedRowSize(int width) {
    // Example: width 5 takes 15 bytes, padded to 16; width 4 takes exactly 12.
    return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
}

std::size_t pixelCount(int width, int height) {
    // In size_t, so 16384 x 16384 does not overflow int.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Bytes of pixel rows read from the file at a time: large enough that the
// system calls do not matter, small enough to stay in the cache while the
// rows are converted.
constexpr std::size_t readChunkBytes = 256 * 1024;

// Converts `count` stored pixels (B, G, R triples) to RGBA words.
void convertPixelsPortable(const std::uint8_t* bgr, std::size_t count, std::uint32_t* out) {
    // Reads exactly 3 * count bytes.
    for (std::size_t x = 0; x < count; ++x, bgr += 3) out[x] = packPixel(bgr[2], bgr[1], bgr[0], opaque);
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels per step: one 16-byte load (12 bytes used), one byte shuffle
// into R, G, B, A order, alpha set. The loads never pass `available`.
__attribute__((target("ssse3"))) void convertPixelsShuffle(const std::uint8_t* bgr, std::size_t count,
                                                            std::size_t available, std::uint32_t* out) {
    // Each group of four output bytes takes one stored triple in reverse order, turning B, G, R
    // into R, G, B; the -1 entries give zero bytes, which the alpha mask then sets to 255.
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t x = 0;
    // Stops while a 16-byte load still fits in available: with 4 pixels and 12 bytes available the
    // vector loop does not run and all four go through the portable loop.
    for (; x + 4 <= count && 3 * x + 16 <= available; x += 4) {
        __m128i v;
        std::memcpy(&v, bgr + 3 * x, sizeof v);
        v = _mm_or_si128(_mm_shuffle_epi8(v, order), alpha);
        std::memcpy(out + x, &v, sizeof v);
    }
    convertPixelsPortable(bgr + 3 * x, count - x, out + x);
}

bool haveShuffle() {
    // Asked once; later calls reuse the answer.
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}
#endif

// `available` bytes may be read from bgr, at least 3 * count.
void convertPixels(const std::uint8_t* bgr, std::size_t count, std::size_t available, std::uint32_t* out) {
#if defined(__x86_64__) || defined(__i386__)
    if (haveShuffle()) return convertPixelsShuffle(bgr, count, available, out);
#endif
    (void)available;
    convertPixelsPortable(bgr, count, out);
}

// Converts one stored row (B, G, R triples) of which `available` bytes were
// read to RGBA pixels; what the file did not hold reads as 255.
void convertRow(const std::uint8_t* bgr, std::size_t available, std::uint32_t* out, int width) {
    // whole counts the complete pixels the bytes hold, at most the width, so padding bytes are
    // never converted.
    const std::size_t whole = std::min(available / 3, static_cast<std::size_t>(width));
    convertPixels(bgr, whole, available, out);
    if (whole == static_cast<std::size_t>(width)) return;
    bgr += 3 * whole;
    const std::size_t left = available - whole * 3;
    // A pixel cut off by the end of the data keeps the blue and green bytes the file still had.
    // Example: width 2 with 4 bytes read gives pixel 0 from the file, and pixel 1 blue from byte 3
    // with green and red 255.
    const std::uint8_t b = left > 0 ? bgr[0] : missingByte;
    const std::uint8_t g = left > 1 ? bgr[1] : missingByte;
    out[whole] = packPixel(missingByte, g, b, opaque);
    for (std::size_t x = whole + 1; x < static_cast<std::size_t>(width); ++x)
        out[x] = packPixel(missingByte, missingByte, missingByte, opaque);
}

// Closes the file however load() leaves.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Size of an open file in bytes; false when it cannot be told (not a regular file).
bool fileSize(std::FILE* file, std::size_t& size) {
    // Seeking to the end and asking the offset fails on pipes and devices, which makes load refuse
    // them.
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
    size = static_cast<std::size_t>(end);
    return true;
}

// Brightness for dilateBrightest: red, green and blue summed, alpha left out.
int channelSum(const std::uint8_t* p) { return p[0] + p[1] + p[2]; }

} // namespace

std::uint32_t packPixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // The word's bytes lie in memory as R, G, B, A on either byte order; on a little-endian
    // machine packPixel(1, 2, 3, 4) is 0x04030201.
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
               (static_cast<std::uint32_t>(b) << 16) | (static_cast<std::uint32_t>(a) << 24);
    else
        return (static_cast<std::uint32_t>(r) << 24) | (static_cast<std::uint32_t>(g) << 16) |
               (static_cast<std::uint32_t>(b) << 8) | static_cast<std::uint32_t>(a);
}

Image::Image(int w, int h) { create(w, h); }

// The source is left empty at 0 x 0.
Image::Image(Image&& other) noexcept
    : pixels(std::exchange(other.pixels, {})),
      width(std::exchange(other.width, 0)),
      height(std::exchange(other.height, 0)) {}

Image& Image::operator=(Image&& other) noexcept {
    // Moving into itself changes nothing.
    if (this == &other) return *this;
    pixels = std::exchange(other.pixels, {});
    width = std::exchange(other.width, 0);
    height = std::exchange(other.height, 0);
    return *this;
}

void Image::create(int w, int h) {
    clear();
    // Sizes below 1 become 1, so a created image has at least one pixel, every pixel starting as
    // 0.
    width = std::max(w, 1);
    height = std::max(h, 1);
    pixels.assign(pixelCount(width, height), 0);
}

void Image::clear() {
    pixels = {};
    width = 0;
    height = 0;
}

bool Image::load(const char* path) {
    clear();
    const char* shownPath = path ? path : "(null)";
    auto fail = [&](const char* reason) {
        log.error("Image::load: \"%s\": %s\n", shownPath, reason);
        // Every failure leaves the image empty at 0 x 0.
        clear();
        return false;
    };

    // A pipe or a device would block the open or never end.
    if (path && !files::isRegularFile(path) && std::filesystem::exists(path)) return fail("not a regular file");
    const FileHandle file(path ? std::fopen(path, "rb") : nullptr);
    if (!file) return fail("can't open the file");
    std::size_t size = 0;
    if (!fileSize(file.get(), size)) return fail("can't read the file");

    // The headers first: everything the reader needs to know is in them.
    std::uint8_t header[headersSize];
    // A short file gives fewer bytes; the cursor then fails on the first field it cannot fill, and
    // failedField names that field.
    const std::size_t headerBytes = std::fread(header, 1, sizeof header, file.get());
    ByteCursor in(header, headerBytes);
    std::uint16_t signature = 0, planes = 0, bitCount = 0;
    // storedSize and reserved are read only to step over their fields; nothing checks them.
    std::uint32_t storedSize = 0, reserved = 0, dataOffset = 0, headerSize = 0, compression = 0;
    std::int32_t w = 0, h = 0;
    if (!in.u16(signature, "signature") || !in.u32(storedSize, "file size") ||
        !in.u32(reserved, "reserved") || !in.u32(dataOffset, "data offset") ||
        !in.u32(headerSize, "header size") || !in.s32(w, "width") || !in.s32(h, "height") ||
        !in.u16(planes, "planes") || !in.u16(bitCount, "bit count") ||
        !in.u32(compression, "compression")) {
        char reason[96];
        std::snprintf(reason, sizeof reason, "file too short (ends in the %s field)", in.failedField());
        return fail(reason);
    }
    if (signature != bitmapSignature) return fail("not a bitmap (no \"BM\" signature)");
    // Larger information headers pass too; their extra bytes are skipped by seeking to dataOffset.
    if (headerSize < infoHeaderSize) return fail("unsupported information header (older than Windows 3)");
    if (bitCount != bitsPerPixel) return fail("not a 24-bit bitmap");
    if (compression != compressionNone) return fail("compressed bitmap");
    if (h < 0) return fail("top-down bitmap (negative height)");
    if (w < 1 || w > maxSide || h < 1 || h > maxSide) return fail("width or height out of range 1 to 16384");
    // dataOffset no larger than size keeps size - dataOffset below from wrapping.
    if (dataOffset < headersSize || dataOffset > size) return fail("pixel data offset outside the file");

    // Only a short last row is forgiven; anything shorter is a broken file,
    // and the pixel buffer is never larger than what the file can fill.
    const std::size_t rowSize = paddedRowSize(w);
    const std::size_t needed = rowSize * static_cast<std::size_t>(h);
    // At most one row may be missing. Example: width 5 and height 2 give rows of 16 bytes and 32
    // needed; 20 bytes of data pass (20 + 16 >= 32), 15 do not.
    if (size - dataOffset + rowSize < needed) return fail("pixel data truncated");
    if (std::fseek(file.get(), static_cast<long>(dataOffset), SEEK_SET) != 0) return fail("can't read the file");

    width = w;
    height = h;
    // Rows keep the file's order: row 0 of pixels is the first stored row, the bottom of the
    // picture.
    pixels.resize(pixelCount(w, h));

    // Whole rows a chunk at a time, each chunk walked with a bounded cursor;
    // rows the file does not hold come out as 255 bytes.
    const std::size_t rowsPerChunk = std::max<std::size_t>(1, readChunkBytes / rowSize);
    // Left uninitialised, as only the got bytes are read from it.
    const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(rowsPerChunk * rowSize);
    for (int y = 0; y < h;) {
        const std::size_t rows = std::min(rowsPerChunk, static_cast<std::size_t>(h - y));
        const std::size_t got = std::fread(chunk.get(), 1, rows * rowSize, file.get());
        // A short read at the end of the file is not an error; only a stream error fails.
        if (got < rows * rowSize && std::ferror(file.get())) return fail("read error");
        ByteCursor rowBytes(chunk.get(), got);
        for (std::size_t r = 0; r < rows; ++r, ++y) {
            const std::uint8_t* row = nullptr;
            // take gives how many of rowSize bytes the chunk still held, so the last rows of a
            // short file get what is left, then nothing, and convertRow whitens the rest.
            const std::size_t available = rowBytes.take(rowSize, row);
            convertRow(row, available, pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                       w);
        }
    }
    return true;
}

bool Image::save(const char* path) const {
    const char* shownPath = path ? path : "(null)";
    if (pixels.empty() || width < 1 || height < 1) {
        log.error("Image::save: \"%s\": the image has no pixels\n", shownPath);
        return false;
    }
    const std::size_t rowSize = paddedRowSize(width);
    const std::size_t dataSize = rowSize * static_cast<std::size_t>(height);

    ByteWriter out;
    out.reserve(headersSize + dataSize);
    out.u16(bitmapSignature);
    // The whole file: headers and padded rows.
    out.u32(static_cast<std::uint32_t>(headersSize + dataSize));
    out.u16(0);
    out.u16(0);
    // The pixel rows start right after the 54 bytes of headers.
    out.u32(static_cast<std::uint32_t>(headersSize));
    out.u32(infoHeaderSize);
    out.s32(width);
    out.s32(height);
    out.u16(1);
    out.u16(bitsPerPixel);
    // Compression, image size, both resolutions and both colour counts, all 0: uncompressed and
    // without a palette.
    out.zeros(6 * 4);

    // Zero bytes that bring each row to a multiple of 4.
    const std::size_t padding = rowSize - static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = at(x, y);
            // Stored as B, G, R; alpha is dropped.
            const std::uint8_t bgr[3] = {p[2], p[1], p[0]};
            out.bytes(bgr, sizeof bgr);
        }
        out.zeros(padding);
    }

    std::FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file) {
        log.error("Image::save: \"%s\": can't create the file\n", shownPath);
        return false;
    }
    // The whole file is built in memory and written with one call.
    const bool written = std::fwrite(out.data().data(), 1, out.size(), file) == out.size();
    // fclose is checked too, as buffered data may fail only when it is flushed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        log.error("Image::save: \"%s\": write failed\n", shownPath);
        return false;
    }
    return true;
}

void Image::resize(int w, int h, bool keep) {
    const int newWidth = std::max(w, 1);
    const int newHeight = std::max(h, 1);
    // New pixels are 0.
    decltype(pixels) fresh(pixelCount(newWidth, newHeight), 0);
    if (keep && !pixels.empty()) {
        // keep copies the part both sizes share, from the first row and column: 4 x 4 to 2 x 6
        // keeps 2 columns of 4 rows.
        const int cols = std::min(width, newWidth);
        const int rows = std::min(height, newHeight);
        for (int y = 0; y < rows; ++y)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, cols,
                        fresh.begin() + static_cast<std::ptrdiff_t>(y) * newWidth);
    }
    pixels = std::move(fresh);
    width = newWidth;
    height = newHeight;
}

void Image::flipVertical() {
    if (pixels.empty()) return;
    const std::size_t rowWords = static_cast<std::size_t>(width);
    // Swaps rows from both ends inward; the middle row of an odd height stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.data() + top * rowWords, pixels.data() + (top + 1) * rowWords,
                         pixels.data() + bottom * rowWords);
}

void Image::bleed(std::uint8_t passes) {
    if (pixels.empty() || passes == 0) return;
    const std::size_t count = pixelCount(width, height);
    std::vector<std::uint32_t> source(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(count));
    std::vector<std::uint32_t> target(count);
    // The four bytes of a pixel word, R, G, B, A, inside either buffer.
    auto byteAt = [this](std::vector<std::uint32_t>& buffer, int x, int y) {
        return reinterpret_cast<std::uint8_t*>(buffer.data() + static_cast<std::size_t>(y) * width + x);
    };

    for (int pass = 0; pass < passes; ++pass) {
        // Each pass reads only source, so a pixel filled in this pass feeds its neighbours only in
        // the next pass.
        target = source;
        for (int y = 1; y < height - 1; ++y) {
            for (int x = 1; x < width - 1; ++x) {
                // Only fully transparent interior pixels are filled; all others, and the border,
                // keep their values.
                if (byteAt(source, x, y)[3] != 0) continue;
                int r = 0, g = 0, b = 0, a = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        const std::uint8_t* n = byteAt(source, x + dx, y + dy);
                        a += n[3];
                        // Transparent neighbours add to the alpha sum only, not to the colour.
                        if (n[3] == 0) continue;
                        r += n[0];
                        g += n[1];
                        b += n[2];
                    }
                }
                std::uint8_t* d = byteAt(target, x, y);
                // Sums are divided by 8 whatever the number of visible neighbours. Example: one
                // neighbour of (255, 0, 0, 255) among seven transparent ones gives (31, 0, 0, 31),
                // which is no longer transparent and so is left alone by later passes.
                d[0] = static_cast<std::uint8_t>(r >> 3);
                d[1] = static_cast<std::uint8_t>(g >> 3);
                d[2] = static_cast<std::uint8_t>(b >> 3);
                d[3] = static_cast<std::uint8_t>(a >> 3);
            }
        }
        std::swap(source, target);
    }
    std::copy_n(source.begin(), count, pixels.begin());
}

void Image::blur() {
    // Images under 3 x 3 have no interior and are left as they are.
    if (pixels.empty() || width < 3 || height < 3) return;
    // The mini-map is blurred every frame: the source rows are read from a
    // copy kept between calls, not from a new image each time.
    static thread_local std::vector<std::uint32_t> source;
    source.assign(pixels.begin(), pixels.end());
    const auto* from = reinterpret_cast<const std::uint8_t*>(source.data());
    auto* to = reinterpret_cast<std::uint8_t*>(pixels.data());
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 1; y < height - 1; ++y) {
        const std::uint8_t* up = from + (static_cast<std::size_t>(y) - 1) * stride;
        const std::uint8_t* mid = up + stride;
        const std::uint8_t* down = mid + stride;
        std::uint8_t* out = to + static_cast<std::size_t>(y) * stride;
        // i walks the byte offsets of columns 1 to width - 2; the first and last columns, like the
        // first and last rows, keep their values.
        for (std::size_t i = 4; i + 4 < stride; i += 4) {
            // Only red, green and blue are blurred; alpha is kept.
            for (std::size_t c = i; c < i + 3; ++c) {
                // The mean of the eight neighbours, the centre pixel left out.
                const int sum = up[c - 4] + up[c] + up[c + 4] + mid[c - 4] + mid[c + 4] + down[c - 4] + down[c] +
                                down[c + 4];
                out[c] = static_cast<std::uint8_t>(sum >> 3);
            }
        }
    }
}

void Image::dilateBrightest() {
    if (pixels.empty()) return;
    // Order matters for ties: a neighbour replaces the current best only when strictly brighter,
    // so the centre wins over equal neighbours and earlier offsets over later ones.
    static constexpr int offsets[8][2] = {{1, 0}, {-1, 0}, {1, -1}, {1, 1}, {-1, -1}, {-1, 1}, {0, -1}, {0, 1}};
    // Reads stay on the unchanged image, so a bright pixel spreads by one step per call.
    Image result(*this);
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const std::uint8_t* best = at(x, y);
            for (const auto& o : offsets) {
                const std::uint8_t* n = at(x + o[0], y + o[1]);
                if (channelSum(n) > channelSum(best)) best = n;
            }
            // All four bytes are copied, alpha included.
            std::memcpy(result.at(x, y), best, 4);
        }
    }
    *this = std::move(result);
}

std::vector<std::uint32_t> Image::resampleSquare(int n) const {
    if (n < 1 || pixels.empty()) return {};
    // Nearest sampling: output row j takes source row floor(j * height / n). Example: height 3 and
    // n 2 give rows 0 and 1.
    const float rowStep = static_cast<float>(height) / static_cast<float>(n);
    const float columnStep = static_cast<float>(width) / static_cast<float>(n);
    std::vector<std::uint32_t> out(pixelCount(n, n));
    for (int j = 0; j < n; ++j) {
        // The clamp keeps float rounding from reaching height.
        const int sy = std::min(static_cast<int>(static_cast<float>(j) * rowStep), height - 1);
        const std::uint32_t* sourceRow = pixels.data() + static_cast<std::size_t>(sy) * width;
        std::uint32_t* outRow = out.data() + static_cast<std::size_t>(j) * n;
        for (int i = 0; i < n; ++i) {
            const int sx = std::min(static_cast<int>(static_cast<float>(i) * columnStep), width - 1);
            outRow[i] = sourceRow[sx];
        }
    }
    return out;
}

namespace {

bool sameColour(const std::uint8_t* pixel, std::uint32_t colour) {
    // colour is read with red in its lowest byte, green next and blue third; alpha is not
    // compared.
    return pixel[0] == (colour & 0xFF) && pixel[1] == ((colour >> 8) & 0xFF) && pixel[2] == ((colour >> 16) & 0xFF);
}

bool columnIs(const Image& image, int x, std::uint32_t colour) {
    for (int y = 0; y < image.height; ++y)
        if (!sameColour(image.at(x, y), colour)) return false;
    return true;
}

} // namespace

int Image::countTrailingColumns(std::uint32_t colour) const {
    if (pixels.empty()) return 0;
    int count = 0;
    while (count < width && columnIs(*this, width - 1 - count, colour)) ++count;
    return count;
}

int Image::countLeadingColumns(std::uint32_t colour) const {
    if (pixels.empty()) return 0;
    int count = 0;
    while (count < width && columnIs(*this, count, colour)) ++count;
    return count;
}

void Image::blit(const Image& source, int x, int y) {
    if (pixels.empty() || source.pixels.empty()) return;
    // Clip on every side, so that an offset outside the image is harmless.
    const long long left = x, top = y;
    const long long firstColumn = std::max(0LL, -left);
    const long long firstRow = std::max(0LL, -top);
    // Example: a 4-wide source at x = -1 in a 10-wide image copies source columns 1 to 3 to
    // columns 0 to 2.
    const long long endColumn = std::min<long long>(source.width, width - left);
    const long long endRow = std::min<long long>(source.height, height - top);
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    const auto words = static_cast<std::size_t>(endColumn - firstColumn);
    // Whole words are copied row by row, alpha too, with no blending.
    for (long long sy = firstRow; sy < endRow; ++sy)
        std::memcpy(pixels.data() + static_cast<std::size_t>((top + sy) * width + left + firstColumn),
                    source.pixels.data() + static_cast<std::size_t>(sy * source.width + firstColumn),
                    words * sizeof pixels[0]);
}
