#pragma once
// Helpers shared by the model, texture, picture and sound generators: a small
// seeded random generator (the same numbers on every machine), number
// formatting for the text exports and whole-file writing.

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// xorshift64* with a splitmix64-scrambled seed: cheap, deterministic and good
// enough for textures and noise. Every generator owns its own instance with a
// fixed seed, so changing one asset never shifts the numbers of another.
class Random {
public:
    explicit Random(std::uint64_t seed);
    std::uint32_t next();
    // Uniform in [0, 1).
    double unit();
    // Uniform in [low, high).
    double range(double low, double high);
    // Uniform integer in [low, high].
    int integer(int low, int high);

private:
    std::uint64_t m_state;
};

double clamp01(double v);
double clamp(double v, double low, double high);
double mix(double a, double b, double t);
// 0 below edge0, 1 above edge1, a smooth Hermite step between.
double smoothstep(double edge0, double edge1, double v);

constexpr double pi = 3.14159265358979323846;

// Fixed-point text of a number with four decimals; a negative zero is written
// as "0.0000" so that rounding never yields "-0.0000".
std::string fixed4(double v);

// printf into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Writes the bytes to the file; throws std::runtime_error naming the file
// when it cannot be created or written (the generator then stops with an
// error instead of leaving a half-written data folder that looks good).
void writeFile(const std::string& path, const std::string& bytes);
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Joins a data folder and a relative file name with "/".
std::string joinPath(const std::string& dir, const std::string& name);

// One line on standard output for every file made.
void reportFile(const std::string& path, const std::string& detail);

} // namespace art
