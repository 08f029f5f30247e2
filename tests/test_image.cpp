/*
 * Tests Image's bitmap reader and writer by building files byte by byte with BmpFile, writing them
 * into a TempDir and loading them back. Loading is checked for row padding, row order, the
 * blue-green-red to RGBA conversion, larger info headers and a last row cut short. A parameterised
 * suite lists files that must be refused with a log line and a cleared image. Further groups cover
 * copying and moving the buffer, resizing, flipping, resampling, blitting, column counts and the
 * bleed, blur and dilate passes, all read through pixel() and written through setPixel().
 */
#include "assets/Image.h"
#include "support/TestUtil.h"
#include "utils/ByteWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using testsupport::LogCapture;
using testsupport::TempDir;
using Bytes = std::vector<std::uint8_t>;
using Rgba = std::array<std::uint8_t, 4>;

namespace {

// A hand-made bitmap file: headers with every field settable, then the pixel
// bytes exactly as given (rows, padding and all) at dataOffset.
struct BmpFile {
    // The two signature bytes are written as given, so a case can replace them to make a file the
    // reader must reject.
    char signature[2] = {'B', 'M'};
    // Offset of the pixel bytes from the start of the file; 54 is the 14 bytes of file header plus
    // the 40 bytes of info header that bytes() writes, and a larger value leaves a gap that
    // bytes() fills.
    std::uint32_t dataOffset = 54;
    // Only the number written here changes; the 40 bytes of info fields that follow are written
    // whatever it says.
    std::uint32_t headerSize = 40;
    // Width and height are signed, so cases can store zero, negative or huge values exactly as a
    // file could.
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    // Raw pixel bytes placed at dataOffset; bytes() adds no row padding, so every case spells its
    // own padding out.
    Bytes pixelData;

    // Serialises the headers field by field through ByteWriter, then fills up to dataOffset and
    // appends pixelData unchanged.
    Bytes bytes() const {
        ByteWriter w;
        w.bytes(signature, 2);
        // File size field, header offset plus pixel bytes; cut() trims the serialised bytes
        // afterwards, so a truncated file still claims its full size.
        w.u32(static_cast<std::uint32_t>(dataOffset + pixelData.size()));
        w.u32(0);
        w.u32(dataOffset);
        w.u32(headerSize);
        w.s32(width);
        w.s32(height);
        // Plane count, always 1.
        w.u16(1);
        w.u16(bitCount);
        w.u32(compression);
        // The remaining five 32-bit info fields (image size, two resolutions, two colour counts)
        // are left zero.
        w.zeros(5 * 4);
        Bytes out = w.data();
        // Whatever lies between the headers and the pixels (a larger header,
        // colour masks) is filled with a pattern the reader must not take as pixels.
        while (out.size() < dataOffset) out.push_back(0xA5);
        // When dataOffset is below the 54 header bytes, the fill loop adds nothing and removes
        // nothing, so the pixels still begin at byte 54 while the header points inside it.
        out.insert(out.end(), pixelData.begin(), pixelData.end());
        return out;
    }
};

// Reads the four bytes at Image::at in memory order, which the packing test shows to be red,
// green, blue, alpha.
Rgba pixel(const Image& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Writes a packed value straight into the row-major vector at y * width + x, with no bounds check.
void setPixel(Image& image, int x, int y, Rgba c) { image.pixels[y * image.width + x] = packPixel(c[0], c[1], c[2], c[3]); }

void fill(Image& image, Rgba c) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) setPixel(image, x, y, c);
}

// Distinct opaque colour for every coordinate (x, y < 256).
Rgba coordColour(int x, int y) { return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255}; }

// Every pixel's red and green are its own column and row, so a moved, flipped or misread pixel
// shows where it came from.
Image coordImage(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) setPixel(image, x, y, coordColour(x, y));
    return image;
}

// Takes the vector by value so the caller's copy is untouched; the tests only use it to shorten.
Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Writes the bytes under the given name and returns what Image::load reports; reusing the default
// name overwrites the previous file.
bool loadBytes(Image& image, const TempDir& dir, const Bytes& bytes, const std::string& name = "t.bmp") {
    testsupport::writeBytes(dir.file(name), bytes);
    return image.load(dir.file(name).c_str());
}

} // namespace

// ---- reading and writing -------------------------------------------------

TEST(ImageBmp, RowsSkipTheirPaddingAndStoreBlueGreenRedAsRGBA) {
    TempDir dir;
    BmpFile file;
    file.width = 1;
    file.height = 2;
    // Each one-pixel row carries one padding byte (3 bytes rounded up to 4);
    // if it were read as pixel data the second row would start with a 9.
    file.pixelData = {10, 20, 30, 9, 40, 50, 60, 9};
    Image image;
    ASSERT_TRUE(loadBytes(image, dir, file.bytes()));
    ASSERT_EQ(image.width, 1);
    ASSERT_EQ(image.height, 2);
    // The file stores blue, green, red: bytes 10, 20, 30 become red 30, green 20, blue 10, and
    // alpha is set to 255 because 24-bit data carries none.
    EXPECT_EQ(pixel(image, 0, 0), (Rgba{30, 20, 10, 255})) << "row 0 is the first row in the file";
    EXPECT_EQ(pixel(image, 0, 1), (Rgba{60, 50, 40, 255}));
}

TEST(ImageBmp, WidthFourNeedsNoPadding) {
    TempDir dir;
    BmpFile file;
    file.width = 4;
    file.height = 2;
    // Two rows of 4 pixels * 3 bytes = 12 bytes each, a multiple of four, so 24 bytes hold both
    // rows with no padding.
    for (int i = 0; i < 24; ++i) file.pixelData.push_back(static_cast<std::uint8_t>(i));
    Image image;
    ASSERT_TRUE(loadBytes(image, dir, file.bytes()));
    // Pixel 3 of row 0 is bytes 9, 10, 11, read as blue, green, red.
    EXPECT_EQ(pixel(image, 3, 0), (Rgba{11, 10, 9, 255}));
    EXPECT_EQ(pixel(image, 0, 1), (Rgba{14, 13, 12, 255})) << "row 1 starts right after 12 bytes";
}

TEST(ImageBmp, SaveWritesHeaderFieldsAndPaddedRows) {
    TempDir dir;
    Image image(1, 2);
    // Alpha values 77 and 0 are set only to show save drops alpha: the expected file has blue,
    // green, red and one zero padding byte per row.
    setPixel(image, 0, 0, {30, 20, 10, 77});
    setPixel(image, 0, 1, {60, 50, 40, 0});
    ASSERT_TRUE(image.save(dir.file("out.bmp").c_str()));

    BmpFile expected;
    expected.width = 1;
    expected.height = 2;
    expected.pixelData = {10, 20, 30, 0, 40, 50, 60, 0};
    // The whole file must match BmpFile's defaults with these 8 pixel bytes, including offset 54
    // and size field 54 + 8 = 62.
    EXPECT_EQ(testsupport::readBytes(dir.file("out.bmp")), expected.bytes());
}

TEST(ImageBmp, SaveThenLoadRestoresEveryWidthByteForByte) {
    TempDir dir;
    // Rows of 3, 6, 9 and 12 bytes need 1, 2, 3 and 0 padding bytes, so the first four widths
    // cover every padding amount; the others repeat them on longer rows.
    for (const int w : {1, 2, 3, 4, 5, 7, 61, 300}) {
        SCOPED_TRACE("width " + std::to_string(w));
        Image original = coordImage(w, 3);
        ASSERT_TRUE(original.save(dir.file("a.bmp").c_str()));
        Image reread;
        ASSERT_TRUE(reread.load(dir.file("a.bmp").c_str()));
        ASSERT_EQ(reread.width, w);
        ASSERT_EQ(reread.height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) EXPECT_EQ(pixel(reread, x, y), coordColour(x, y));
        // Saving the reread image and comparing the two files byte for byte shows load and save
        // undo each other for opaque pixels.
        ASSERT_TRUE(reread.save(dir.file("b.bmp").c_str()));
        EXPECT_EQ(testsupport::readBytes(dir.file("a.bmp")), testsupport::readBytes(dir.file("b.bmp")));
    }
}

// A pipe or a device named like a bitmap is refused without being opened.
TEST(ImageBmp, OnlyRegularFilesAreRead) {
    testsupport::TempDir dir;
    const std::string pipe = dir.file("pipe.bmp");
    // A named pipe; opening one for reading blocks until a writer appears, so the refusal has to
    // come from checking the file type first.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The pipe, a character device that yields endless zeros, and the directory itself are three
    // kinds of path that are not regular files.
    for (const std::string& path : {pipe, std::string("/dev/zero"), dir.path().string()}) {
        testsupport::LogCapture capture;
        // Starting at 2x2 shows that even this early refusal clears the image.
        Image image(2, 2);
        EXPECT_FALSE(image.load(path.c_str())) << path;
        EXPECT_TRUE(image.empty()) << path;
        EXPECT_TRUE(capture.contains("Image::load: \"" + path + "\": not a regular file\n")) << path;
    }
}

TEST(ImageBmp, SaveFailsWhenTheFileCannotBeCreated) {
    TempDir dir;
    const Image image(2, 2);
    LogCapture logs;
    // The parent folder does not exist, so the file cannot be opened for writing, and the log must
    // name the path.
    EXPECT_FALSE(image.save((dir.path() / "missing-folder" / "x.bmp").string().c_str()));
    EXPECT_TRUE(logs.contains("missing-folder"));
}

TEST(ImageBmp, PixelDataAfterALargerInfoHeaderIsFoundThroughTheDataOffset) {
    // Image editors write a 124-byte header (colour masks, colour space)
    // and point bfOffBits at 138.
    TempDir dir;
    BmpFile file;
    file.headerSize = 124;
    // 138 = 14 file header bytes + 124 info header bytes; the 84 bytes between the 40 that BmpFile
    // writes and the offset are filler the reader must skip.
    file.dataOffset = 138;
    file.width = 2;
    file.height = 1;
    // Two pixels take 6 bytes, padded with two zeros to 8.
    file.pixelData = {1, 2, 3, 4, 5, 6, 0, 0};
    Image image;
    ASSERT_TRUE(loadBytes(image, dir, file.bytes()));
    EXPECT_EQ(pixel(image, 0, 0), (Rgba{3, 2, 1, 255}));
    EXPECT_EQ(pixel(image, 1, 0), (Rgba{6, 5, 4, 255}));
}

TEST(ImageBmp, ALastRowCutShortReadsItsMissingBytesAs255) {
    TempDir dir;
    BmpFile file;
    file.width = 3;
    file.height = 2;
    // Row 0 complete (9 bytes + 3 padding); row 1 stops after pixel 0 and
    // the blue byte of pixel 1.
    file.pixelData = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14};
    Image image;
    ASSERT_TRUE(loadBytes(image, dir, file.bytes()));
    EXPECT_EQ(pixel(image, 2, 0), (Rgba{9, 8, 7, 255}));
    EXPECT_EQ(pixel(image, 0, 1), (Rgba{13, 12, 11, 255}));
    // Only the blue byte of pixel 1, 14, is in the file; its missing green and red read as 255.
    EXPECT_EQ(pixel(image, 1, 1), (Rgba{255, 255, 14, 255}));
    // Nothing of pixel 2 is in the file, so it reads as opaque white.
    EXPECT_EQ(pixel(image, 2, 1), (Rgba{255, 255, 255, 255}));
}

TEST(ImageBmp, EveryCutInsideAWideLastRowKeepsWhatIsThereAndFillsTheRest) {
    TempDir dir;
    constexpr int w = 20;
    // 20 pixels * 3 bytes = 60, already a multiple of four, so the row has no padding.
    constexpr std::size_t rowSize = 60;
    BmpFile file;
    file.width = w;
    file.height = 2;
    // Byte i holds i * 3 + 1, wrapping past 255, so each kept byte can be told from its
    // neighbours.
    for (std::size_t i = 0; i < 2 * rowSize; ++i) file.pixelData.push_back(static_cast<std::uint8_t>(i * 3 + 1));
    const Bytes complete = file.bytes();
    // The file is cut at 54 header bytes + row 0 + kept bytes of row 1; even kept = 0, with the
    // last row wholly absent, must load.
    for (std::size_t kept = 0; kept <= rowSize; ++kept) {
        SCOPED_TRACE("bytes of the last row kept: " + std::to_string(kept));
        Image image;
        ASSERT_TRUE(loadBytes(image, dir, cut(complete, 54 + rowSize + kept)));
        for (int x = 0; x < w; ++x) {
            Rgba expected{255, 255, 255, 255};
            for (int c = 0; c < 3; ++c) {
                // at is the byte's place within the row; byte c of pixel x is blue, green, red for
                // c = 0, 1, 2, so it lands in RGBA channel 2 - c.
                const std::size_t at = static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(c);
                if (at < kept) expected[static_cast<std::size_t>(2 - c)] = file.pixelData[rowSize + at];
            }
            ASSERT_EQ(pixel(image, x, 1), expected) << "column " << x;
        }
    }
}

// ---- refused files -------------------------------------------------------

struct BadBitmap {
    // Also used by the generator below as the instantiated test's name, so it must be a valid
    // identifier.
    const char* name;
    Bytes bytes;
    const char* reason; // fragment of the log line
};

// gtest calls this to print a parameter; printing only the name avoids dumping the byte vector.
void PrintTo(const BadBitmap& bad, std::ostream* os) { *os << bad.name; }

class ImageBmpRefuses : public ::testing::TestWithParam<BadBitmap> {};

// Every refused file must give false, name the file in the log, and leave
// the image cleared even when it held a picture before.
TEST_P(ImageBmpRefuses, WithALogLineAndAClearedImage) {
    TempDir dir;
    // A 5x5 picture beforehand shows a refusal clears what was there.
    Image image(5, 5);
    LogCapture logs;
    EXPECT_FALSE(loadBytes(image, dir, GetParam().bytes, "broken.bmp"));
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(logs.contains("broken.bmp")) << logs.text();
    EXPECT_TRUE(logs.contains(GetParam().reason)) << logs.text();
}

namespace {

// Builds a valid 2x2 file (two 6-byte rows padded to 8, sixteen bytes of 100) and lets a
// captureless lambda, which converts to this function pointer, spoil one field before serialising.
Bytes variant(void (*change)(BmpFile&)) {
    BmpFile file;
    file.width = 2;
    file.height = 2;
    file.pixelData.assign(16, 100);
    change(file);
    return file.bytes();
}

} // namespace

// HeaderCutShort keeps 30 of the 54 header bytes; OffsetBeyondTheFile points at byte 4000 of a
// 60-byte file; width 16385 is refused while 16384 passes the size check and fails only as
// truncated; SecondRowMissing keeps 7 of 16 pixel bytes, less than the first 8-byte row.
INSTANTIATE_TEST_SUITE_P(
    BadInput, ImageBmpRefuses,
    ::testing::Values(
        BadBitmap{"EmptyFile", {}, "too short"},
        BadBitmap{"HeaderCutShort", cut(variant([](BmpFile&) {}), 30), "too short"},
        BadBitmap{"WrongSignature", variant([](BmpFile& f) { f.signature[0] = 'P'; f.signature[1] = '6'; }), "signature"},
        BadBitmap{"CoreHeader", variant([](BmpFile& f) { f.headerSize = 12; }), "header"},
        BadBitmap{"EightBit", variant([](BmpFile& f) { f.bitCount = 8; }), "24-bit"},
        BadBitmap{"ThirtyTwoBit", variant([](BmpFile& f) { f.bitCount = 32; }), "24-bit"},
        BadBitmap{"Compressed", variant([](BmpFile& f) { f.compression = 1; }), "compressed"},
        BadBitmap{"ZeroWidth", variant([](BmpFile& f) { f.width = 0; }), "out of range"},
        BadBitmap{"ZeroHeight", variant([](BmpFile& f) { f.height = 0; }), "out of range"},
        BadBitmap{"NegativeWidth", variant([](BmpFile& f) { f.width = -2; }), "out of range"},
        BadBitmap{"TopDown", variant([](BmpFile& f) { f.height = -2; }), "top-down"},
        BadBitmap{"AbsurdWidth", variant([](BmpFile& f) { f.width = 16385; }), "out of range"},
        BadBitmap{"AbsurdHeight", variant([](BmpFile& f) { f.height = 0x7FFFFFFF; }), "out of range"},
        BadBitmap{"OffsetInsideTheHeader", variant([](BmpFile& f) { f.dataOffset = 53; }), "offset"},
        BadBitmap{"OffsetBeyondTheFile", cut(variant([](BmpFile& f) { f.dataOffset = 4000; }), 60), "offset"},
        // A whole row and more missing: the header promises far more than the file holds.
        BadBitmap{"PixelDataFarTooShort", variant([](BmpFile& f) { f.height = 16384; f.width = 16384; }), "truncated"},
        BadBitmap{"SecondRowMissing", cut(variant([](BmpFile&) {}), 54 + 7), "truncated"}),
    [](const ::testing::TestParamInfo<BadBitmap>& p) { return std::string(p.param.name); });

TEST(ImageBmp, MissingFileFailsAndNamesTheFile) {
    TempDir dir;
    // A 3x3 image beforehand makes the clearing visible.
    Image image(3, 3);
    LogCapture logs;
    EXPECT_FALSE(image.load(dir.file("nothing-here.bmp").c_str()));
    EXPECT_TRUE(image.empty());
    EXPECT_TRUE(logs.contains("nothing-here.bmp"));
}

// ---- buffer life cycle ---------------------------------------------------

TEST(ImageBuffer, SizesAreRaisedToOneAndClearEmptiesTheImage) {
    // A default image is 1x1, not empty.
    Image image;
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 1);
    ASSERT_FALSE(image.empty());

    // A negative width is raised to 1 rather than refused.
    image.create(-4, 3);
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 3);

    image.clear();
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    // A cleared image is inert rather than a trap.
    EXPECT_TRUE(image.resampleSquare(4).empty());
    EXPECT_EQ(image.countLeadingColumns(0), 0);
    image.bleed(3);
    image.blur();
    image.dilateBrightest();
    image.flipVertical();
    EXPECT_TRUE(image.empty());
}

TEST(ImageBuffer, CopiesAreDeepAndMovesTakeTheBuffer) {
    Image original = coordImage(3, 2);
    Image copy;
    // Copy assignment, then a change to the original that must not show in the copy.
    copy = original;
    setPixel(original, 1, 1, {0, 0, 0, 0});
    EXPECT_EQ(pixel(copy, 1, 1), coordColour(1, 1));

    const Image constructed(copy);
    EXPECT_EQ(pixel(constructed, 2, 1), coordColour(2, 1));

    // The move constructor must hand over the same buffer address and leave the source 0x0 and
    // empty.
    const std::uint32_t* const buffer = copy.pixels.data();
    Image moved(std::move(copy));
    EXPECT_EQ(moved.pixels.data(), buffer) << "a move takes the buffer over";
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.width, 0);
}

TEST(ImageBuffer, PackedPixelsLieInMemoryAsRedGreenBlueAlpha) {
    Image image(1, 1);
    // packPixel takes red, green, blue, alpha and the bytes read back from memory in that order.
    image.pixels[0] = packPixel(1, 2, 3, 4);
    EXPECT_EQ(pixel(image, 0, 0), (Rgba{1, 2, 3, 4}));
}

// ---- geometry ------------------------------------------------------------

TEST(ImageGeometry, ResizeWithKeepKeepsTheOverlap) {
    Image image = coordImage(4, 4);
    // Width shrinks to 2 and height grows to 6 with keep set: the 2x4 overlap survives and rows 4
    // and 5 are new and zeroed.
    image.resize(2, 6, true);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 6);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(pixel(image, x, y), coordColour(x, y)) << x << "," << y;
    EXPECT_EQ(pixel(image, 1, 5), (Rgba{0, 0, 0, 0})) << "new rows start cleared";

    // Width 0 is raised to 1, as in create.
    image.resize(0, 1, false);
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 1);
}

TEST(ImageGeometry, FlipVerticalReversesRows) {
    Image image = coordImage(2, 3);
    image.flipVertical();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(pixel(image, x, y), coordColour(x, 2 - y));
}

TEST(ImageGeometry, ResampleTakesEveryOtherRowAndColumnFromTheOrigin) {
    // Halving 128 to 64: output (i, j) must be exactly source (2i, 2j), so sampling starts at the
    // origin with no offset or filtering.
    const Image image = coordImage(128, 128);
    const std::vector<std::uint32_t> out = image.resampleSquare(64);
    ASSERT_EQ(out.size(), 64u * 64u);
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(out[j * 64 + i], image.pixels[(2 * j) * 128 + 2 * i]) << i << "," << j;
    EXPECT_TRUE(image.resampleSquare(0).empty());
}

TEST(ImageGeometry, ResampleUpwardsRepeatsSourcePixels) {
    const Image image = coordImage(2, 1);
    // Doubling 2x1 to 4x4: each source column covers two output columns and the single source row
    // fills all four output rows.
    const std::vector<std::uint32_t> out = image.resampleSquare(4);
    ASSERT_EQ(out.size(), 16u);
    const std::uint32_t left = image.pixels[0], right = image.pixels[1];
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(out[j * 4 + 0], left);
        EXPECT_EQ(out[j * 4 + 1], left);
        EXPECT_EQ(out[j * 4 + 2], right);
        EXPECT_EQ(out[j * 4 + 3], right);
    }
}

TEST(ImageGeometry, BlitClipsAtTheRightAndBottomEdges) {
    Image target(4, 3);
    fill(target, {9, 9, 9, 9});
    const Image source = coordImage(3, 3);
    // A 3x3 source at (2, 1) on a 4x3 target: only target columns 2-3 and rows 1-2 are written, so
    // target (3, 2) gets source (1, 1) and the rest is clipped.
    target.blit(source, 2, 1);
    EXPECT_EQ(pixel(target, 1, 1), (Rgba{9, 9, 9, 9}));
    EXPECT_EQ(pixel(target, 2, 1), coordColour(0, 0));
    EXPECT_EQ(pixel(target, 3, 2), coordColour(1, 1));
    // (2, 0) lies above the placement and keeps the fill.
    EXPECT_EQ(pixel(target, 2, 0), (Rgba{9, 9, 9, 9}));

    // Placed wholly outside, nothing is written (and nothing outside the buffer).
    target.blit(source, 4, 0);
    target.blit(source, 0, 3);
    EXPECT_EQ(pixel(target, 0, 0), (Rgba{9, 9, 9, 9}));
}

TEST(ImageGeometry, ColumnCountsCompareColourAndIgnoreAlpha) {
    // Colour number with a zero alpha byte; the counts compare only the low three bytes.
    constexpr std::uint32_t white = 0x00FFFFFF;
    Image image(5, 3);
    fill(image, {255, 255, 255, 0});
    EXPECT_EQ(image.countTrailingColumns(white), 5);
    EXPECT_EQ(image.countLeadingColumns(white), 5);

    // One off-white pixel in the last column's bottom row: no trailing column matches and four
    // leading ones do, so a column counts only if every row matches.
    setPixel(image, 4, 2, {255, 255, 254, 255});
    EXPECT_EQ(image.countTrailingColumns(white), 0);
    EXPECT_EQ(image.countLeadingColumns(white), 4);

    // A black pixel in column 2 stops the leading count at 2.
    setPixel(image, 2, 0, {0, 0, 0, 255});
    EXPECT_EQ(image.countLeadingColumns(white), 2);

    // Red is the lowest byte of the colour number, blue the third.
    Image coloured(2, 2);
    fill(coloured, {1, 2, 3, 200});
    // Red 1, green 2, blue 3 pack to 0x030201; the reversed number 0x010203 matches nothing.
    EXPECT_EQ(coloured.countLeadingColumns(0x00030201), 2);
    EXPECT_EQ(coloured.countTrailingColumns(0x00010203), 0);
}

// ---- pixel passes --------------------------------------------------------

namespace {

constexpr Rgba clearPixel{0, 0, 0, 0};

// 3 x 3 image, every pixel transparent black except those given.
Image threeByThree(std::initializer_list<std::pair<std::array<int, 2>, Rgba>> set) {
    Image image(3, 3);
    fill(image, clearPixel);
    // Later entries overwrite earlier ones at the same cell.
    for (const auto& [xy, c] : set) setPixel(image, xy[0], xy[1], c);
    return image;
}

} // namespace

TEST(ImagePasses, BleedFillsATransparentPixelFromItsOpaqueNeighbours) {
    // Eight opaque neighbours: the sums of eight, divided by eight, alpha 255.
    Image full(3, 3);
    int i = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x, ++i) setPixel(full, x, y, {static_cast<std::uint8_t>(8 * i), 80, 16, 255});
    setPixel(full, 1, 1, clearPixel);
    full.bleed(1);
    // red of the neighbours: 8 * (0+1+2+3+5+6+7+8) = 256 -> 32
    EXPECT_EQ(pixel(full, 1, 1), (Rgba{32, 80, 16, 255}));

    // Two opaque neighbours, six transparent ones whose colour must not count.
    Image two = threeByThree({{{0, 0}, {100, 40, 8, 255}},
                              {{2, 1}, {60, 40, 8, 255}},
                              {{1, 0}, {255, 255, 255, 0}}});
    two.bleed(1);
    // Red (100 + 60) / 8 = 20, green 80 / 8 = 10, blue 16 / 8 = 2: the sums are divided by eight
    // even with two contributors, and alpha 2 * 255 / 8 is 63.
    EXPECT_EQ(pixel(two, 1, 1), (Rgba{20, 10, 2, 63}));
    EXPECT_EQ(pixel(two, 1, 0), (Rgba{255, 255, 255, 0})) << "border pixels never change";

    // No opaque neighbour at all: colour and alpha become 0.
    Image none = threeByThree({{{1, 1}, {200, 0, 200, 0}}, {{0, 1}, {255, 0, 255, 0}}});
    none.bleed(1);
    EXPECT_EQ(pixel(none, 1, 1), clearPixel);
}

TEST(ImagePasses, BleedPassesBuildOnEachOtherAndKeepOpaquePixels) {
    // One row of three interior pixels; only the left one is opaque.
    Image image(5, 3);
    fill(image, clearPixel);
    // The interior row y = 1 spans x = 1..3 of the 5x3 image; only (1, 1) is opaque.
    setPixel(image, 1, 1, {240, 160, 80, 255});
    Image once = image;
    once.bleed(1);
    EXPECT_EQ(pixel(once, 1, 1), (Rgba{240, 160, 80, 255}));
    // (2, 1) has one opaque neighbour: 240 / 8 = 30, 160 / 8 = 20, 80 / 8 = 10 and alpha 255 / 8 =
    // 31.
    EXPECT_EQ(pixel(once, 2, 1), (Rgba{30, 20, 10, 31}));
    EXPECT_EQ(pixel(once, 3, 1), clearPixel) << "one pass reaches one pixel";

    image.bleed(2);
    EXPECT_EQ(pixel(image, 2, 1), (Rgba{30, 20, 10, 31}));
    // After the first pass (2, 1) is no longer transparent, so the second pass keeps it and draws
    // on it: 30, 20, 10 and 31 divided by eight give 3, 2, 1 and 3.
    EXPECT_EQ(pixel(image, 3, 1), (Rgba{3, 2, 1, 3})) << "the second pass reads the first one's result";

    Image untouched = coordImage(3, 3);
    setPixel(untouched, 1, 1, clearPixel);
    // Zero passes change nothing.
    untouched.bleed(0);
    EXPECT_EQ(pixel(untouched, 1, 1), clearPixel);
}

TEST(ImagePasses, BlurAveragesTheEightNeighboursAndKeepsAlpha) {
    Image image(3, 3);
    fill(image, {16, 32, 8, 255});
    setPixel(image, 1, 1, {200, 200, 200, 99});
    setPixel(image, 0, 0, {96, 32, 8, 255});
    image.blur();
    // The centre's neighbours are seven of red 16 and one of 96: (112 + 96) >> 3 = 26; its own 200
    // is left out and its alpha 99 kept.
    EXPECT_EQ(pixel(image, 1, 1), (Rgba{(16 * 7 + 96) >> 3, 32, 8, 99}));
    EXPECT_EQ(pixel(image, 0, 0), (Rgba{96, 32, 8, 255})) << "borders are copied";
}

// Wider than high, so rows and columns cannot be mixed up: one dot spreads an
// eighth of itself to each interior neighbour and leaves its own place dark.
TEST(ImagePasses, BlurSpreadsADotOverItsInteriorNeighboursOnly) {
    Image image(5, 4);
    // Background alpha 7 shows alpha is never averaged.
    fill(image, {0, 0, 0, 7});
    setPixel(image, 2, 1, {80, 160, 240, 9});
    image.blur();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool interior = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            const bool touches = interior && std::abs(x - 2) <= 1 && std::abs(y - 1) <= 1 && !(x == 2 && y == 1);
            // Each touching neighbour gets 80 / 8, 160 / 8, 240 / 8 = 10, 20, 30; the dot's own
            // place averages eight black neighbours to black but keeps alpha 9.
            const Rgba expected = touches ? Rgba{10, 20, 30, 7} : Rgba{0, 0, 0, static_cast<std::uint8_t>(x == 2 && y == 1 ? 9 : 7)};
            EXPECT_EQ(pixel(image, x, y), expected) << x << "," << y;
        }
    }
}

// (2, 1) and (0, 1) both have channel sums of 300, so only visiting order decides between them.
TEST(ImagePasses, DilateTakesTheFirstStrictlyBrightestNeighbourWithItsAlpha) {
    // (2,1) is visited first; (0,1) is as bright and comes later, so it loses.
    Image ties = threeByThree({{{1, 1}, {10, 10, 10, 255}},
                               {{2, 1}, {100, 100, 100, 7}},
                               {{0, 1}, {50, 150, 100, 8}}});
    ties.dilateBrightest();
    EXPECT_EQ(pixel(ties, 1, 1), (Rgba{100, 100, 100, 7}));

    // A brighter neighbour visited last, below, still wins.
    Image later = threeByThree({{{1, 1}, {10, 10, 10, 255}},
                                {{2, 1}, {100, 100, 100, 7}},
                                {{1, 2}, {101, 100, 100, 9}}});
    later.dilateBrightest();
    // 101 + 100 + 100 = 301 beats 300 though visited later, and its alpha 9 comes along.
    EXPECT_EQ(pixel(later, 1, 1), (Rgba{101, 100, 100, 9}));

    // Nothing brighter than the pixel itself: it stays.
    Image dark = threeByThree({{{1, 1}, {50, 0, 0, 1}}});
    dark.dilateBrightest();
    // Every neighbour is black, so none is strictly brighter.
    EXPECT_EQ(pixel(dark, 1, 1), (Rgba{50, 0, 0, 1}));
}
