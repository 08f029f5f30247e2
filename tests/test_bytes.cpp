// The byte cursor and writer every binary reader and writer goes through, and
// the whole-file replacement the caches are written with.
#include "support/TestUtil.h"
#include "utils/ByteCursor.h"
#include "utils/ByteWriter.h"
#include "utils/Files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

// Fields are little-endian: 0x1234 becomes 34 12, -2 becomes FE FF FF FF, and 1.0f becomes 00 00
// 80 3F. Text writes no terminator, so the two trailing zeros come from zeros(2).
TEST(ByteWriter, WritesLittleEndianFields) {
    ByteWriter w;
    w.u8(0xAB);
    w.u16(0x1234);
    w.u32(0x89ABCDEFu);
    w.s32(-2);
    w.f32(1.0f);
    w.text("BM");
    w.zeros(2);
    const std::vector<std::uint8_t> expected = {0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF,
                                                0x00, 0x00, 0x80, 0x3F, 'B',  'M',  0,    0};
    EXPECT_EQ(w.data(), expected);
}

TEST(ByteCursor, ReadsBackWhatTheWriterWrote) {
    ByteWriter w;
    w.u16(513);
    w.s32(-123456);
    const float values[3] = {0.5f, -2.25f, 1e30f};
    w.floats(values, 3);
    w.u8(7);

    ByteCursor in(w.data().data(), w.size());
    std::uint16_t a = 0;
    std::int32_t b = 0;
    float f[3] = {};
    std::uint8_t c = 0;
    // The reads are chained with && so the first failure stops the rest; each takes a name to
    // report if it fails.
    ASSERT_TRUE(in.u16(a, "a") && in.s32(b, "b") && in.floats(f, 3, "f") && in.u8(c, "c"));
    EXPECT_EQ(a, 513);
    EXPECT_EQ(b, -123456);
    EXPECT_EQ(f[1], -2.25f);
    EXPECT_EQ(f[2], 1e30f);
    EXPECT_EQ(c, 7);
    EXPECT_EQ(in.remaining(), 0u);
}

// A field that does not fit fails whole, names itself and leaves the cursor
// where it was, so the next read sees the same bytes.
TEST(ByteCursor, ShortFieldFailsWithoutMovingAndNamesItself) {
    // Seven bytes: after one u32, only three remain.
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7};
    ByteCursor in(bytes);
    std::uint32_t word = 0;
    ASSERT_TRUE(in.u32(word, "first"));
    float f[1];
    EXPECT_FALSE(in.u32(word, "second"));
    EXPECT_STREQ(in.failedField(), "second");
    EXPECT_FALSE(in.floats(f, 1, "floats"));
    EXPECT_STREQ(in.failedField(), "floats");
    std::uint8_t out[4] = {};
    EXPECT_FALSE(in.bytes(out, 4, "block"));
    // Failed reads leave the cursor at 4, which is why the next u16 still reads bytes 5 and 6 as
    // 0x0605.
    EXPECT_EQ(in.position(), 4u);
    std::uint16_t half = 0;
    ASSERT_TRUE(in.u16(half, "half"));
    EXPECT_EQ(half, 0x0605);
    // A count so large that count * 4 would wrap is still refused.
    EXPECT_FALSE(in.floats(f, static_cast<std::size_t>(-1) / 2, "huge"));
    const std::uint8_t* rest = nullptr;
    // take returns how many bytes it could hand out, here the last one, and then 0.
    EXPECT_EQ(in.take(100, rest), 1u);
    EXPECT_EQ(*rest, 7);
    EXPECT_EQ(in.take(100, rest), 0u);
}

TEST(Files, ReplaceFileWritesWholeAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir.file("cache.m");
    testsupport::writeText(path, "old contents");
    std::string error;
    const std::vector<std::uint8_t> bytes(1000, 0x5A);
    ASSERT_TRUE(files::replaceFile(path, bytes, error)) << error;
    EXPECT_EQ(testsupport::readBytes(path), bytes);
    int entries = 0;
    // A single entry means the temporary file was renamed or removed.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// A file-size limit stops the write half way: the previous file stays whole
// and the partial temporary file is removed.
TEST(Files, InterruptedReplaceKeepsThePreviousFile) {
    TempDir dir;
    const std::string path = dir.file("cache.m");
    const std::vector<std::uint8_t> previous(5000, 0x11);
    testsupport::writeBytes(path, previous);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, writing past the 4096-byte limit fails with an error instead of
    // killing the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    const bool written = files::replaceFile(path, std::vector<std::uint8_t>(300000, 0x22), error);
    // The old limit and handler are restored before any expectation, so a failure cannot leave
    // them in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(testsupport::readBytes(path), previous);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(Files, OnlyRegularFilesCount) {
    TempDir dir;
    testsupport::writeText(dir.file("plain"), "x");
    // A named pipe exists at a path but is not a regular file.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    EXPECT_TRUE(files::isRegularFile(dir.file("plain")));
    EXPECT_FALSE(files::isRegularFile(dir.file("pipe")));
    EXPECT_FALSE(files::isRegularFile(dir.path().string()));
    EXPECT_FALSE(files::isRegularFile(dir.file("missing")));
    // /dev/null is a device, not a regular file.
    EXPECT_FALSE(files::isRegularFile("/dev/null"));

    // Nothing but a regular file is ever replaced.
    std::string error;
    const std::vector<std::uint8_t> bytes(10, 1);
    EXPECT_FALSE(files::replaceFile(dir.file("pipe"), bytes, error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(files::replaceFile(dir.path().string(), bytes, error));
    EXPECT_FALSE(files::isRegularFile(dir.file("pipe")));
    // The refused replace leaves the pipe as it was.
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("pipe")));
}

} // namespace
