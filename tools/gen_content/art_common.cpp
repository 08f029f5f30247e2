/*
 * Implements the shared helpers. The generator's constructor scrambles the seed once, and next()
 * advances an xorshift state; unit, range and integer all draw from next(). Beside it sit small
 * numeric helpers, text formatting, and whole-file writing, where both writeFile overloads go
 * through one raw writer that turns open, write and close failures into exceptions.
 */
#include "art_common.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace art {

Random::Random(std::uint64_t seed) {
    // splitmix64 of the seed, so that small seeds (1, 2, 3 ...) give
    // unrelated streams; the state must never be zero.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    // Xorshift maps a zero state to zero forever, so a scramble that lands on zero is replaced by
    // a fixed non-zero constant.
    m_state = z != 0 ? z : 0x2545F4914F6CDD1Dull;
}

std::uint32_t Random::next() {
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    // Three shift-xor steps advance the state; the product is then taken modulo 2^64 and only its
    // high 32 bits are returned.
    return static_cast<std::uint32_t>((m_state * 0x2545F4914F6CDD1Dull) >> 32);
}

double Random::unit() {
    // Dividing by 2^32 keeps the result below 1: the largest draw, 4294967295, gives about
    // 0.99999999977.
    return next() / 4294967296.0;
}

double Random::range(double low, double high) {
    return low + (high - low) * unit();
}

int Random::integer(int low, int high) {
    // An empty or reversed range returns low, so integer(5, 3) is 5 and integer(4, 4) is 4.
    if (high <= low) return low;
    // The +1 makes the top inclusive: integer(1, 6) has span 6, so next() % 6 plus 1 gives 1 to 6.
    const std::uint32_t span = static_cast<std::uint32_t>(high - low) + 1u;
    return low + static_cast<int>(next() % span);
}

double clamp(double v, double low, double high) {
    return v < low ? low : (v > high ? high : v);
}

double clamp01(double v) {
    return clamp(v, 0.0, 1.0);
}

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

double smoothstep(double edge0, double edge1, double v) {
    // The edges map v to t in 0..1 before the cubic is applied; smoothstep(0, 2, 1) gives t = 0.5
    // and 0.25 * 2 = 0.5.
    const double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

std::string fixed4(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", v);
    if (std::string(text) == "-0.0000") return "0.0000";
    return text;
}

std::string format(const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    // vsnprintf returns the full length it needed even when it truncates, and that length decides
    // between the stack buffer and a second pass.
    const int n = std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof text) return std::string(text, static_cast<std::size_t>(n));
    // The first vsnprintf used up the argument list, so it is restarted with va_start; the extra
    // byte holds the terminator, which resize then drops.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    va_end(args);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

namespace {

void writeRaw(const std::string& path, const void* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("can't create " + path);
    // Zero bytes skip fwrite, so an empty buffer still makes an empty file. The file is closed
    // before either failure throws, and a failed close counts as a failed write.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) throw std::runtime_error("can't write " + path);
}

} // namespace

void writeFile(const std::string& path, const std::string& bytes) {
    writeRaw(path, bytes.data(), bytes.size());
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    writeRaw(path, bytes.data(), bytes.size());
}

std::string joinPath(const std::string& dir, const std::string& name) {
    // An empty folder returns the name alone, and a trailing slash is not doubled:
    // joinPath("data/", "x") is "data/x".
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

void reportFile(const std::string& path, const std::string& detail) {
    std::printf("  %s (%s)\n", path.c_str(), detail.c_str());
}

} // namespace art
