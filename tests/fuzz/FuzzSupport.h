/*
 * Every fuzz target shares these helpers. Each process gets one folder, and a byte buffer becomes
 * a file whose path a file reader can open. One input can be cut into several parts, and two
 * macros print where and why a check failed before aborting. Only the first call to scratch makes
 * the folder; every later call returns the same path.
 */
#pragma once
// Shared by the fuzz targets: a private scratch folder (on /dev/shm when it
// exists, so writing an input costs little), writing an input to a file in
// it, and a check that aborts with a message so libFuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzz {

// The folder is made on the first call only. The process id in its name gives each parallel worker
// process its own folder.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::filesystem::path made = base / ("quops-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return dir;
}

// Truncating means a shorter input never keeps the tail of the previous one written to the same
// path. The path comes back as a string so callers can hand c_str() to a reader.
inline std::string writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits the input at every occurrence of `separator` (at most `most` parts).
template <class Out>
void split(const std::uint8_t* data, std::size_t size, const std::string& separator, std::size_t most, Out&& out) {
    // At most most-1 cuts are made and the rest goes out whole. With separator "--" and most 2,
    // "a--b--c" gives "a" then "b--c". With no separator found, or most of 0 or 1, the whole input
    // is the one part.
    const std::string all(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (std::size_t part = 0; part + 1 < most; ++part) {
        const std::size_t at = all.find(separator, start);
        if (at == std::string::npos) break;
        out(all.substr(start, at - start));
        start = at + separator.size();
    }
    out(all.substr(start));
}

// The first offset where two byte strings differ, for failure messages.
inline long firstDifference(const std::string& a, const std::string& b) {
    // Only the shorter length is compared byte by byte. "abc" against "abd" gives 2, "ab" against
    // "abc" gives 2, and equal strings give -1.
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

// Each argument is evaluated twice, once for the comparison and once for its size.
#define FUZZ_SAME_BYTES(a, b)                                                                              \
    do {                                                                                                  \
        const long at_ = fuzz::firstDifference((a), (b));                                                 \
        if (at_ >= 0) {                                                                                   \
            std::fprintf(stderr, "fuzz check failed: %s and %s differ at byte %ld of %zu/%zu (%s:%d)\n", #a, \
                         #b, at_, (a).size(), (b).size(), __FILE__, __LINE__);                           \
            std::abort();                                                                                 \
        }                                                                                                 \
    } while (0)

// The do-while(0) wrapper makes the macro a single statement, so it stays correct after an if
// without braces.
#define FUZZ_CHECK(condition)                                                                              \
    do {                                                                                                  \
        if (!(condition)) {                                                                               \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);       \
            std::abort();                                                                                 \
        }                                                                                                 \
    } while (0)

} // namespace fuzz
