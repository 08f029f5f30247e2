// Reading a 2048 x 2048 24-bit bitmap: the game's Image::load against SDL's
// own SDL_LoadBMP on the same file, written once to a temporary folder.

#include "assets/Image.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int side = 2048;

class BenchFile {
public:
    BenchFile() {
        // The folder name carries the process id, so two runs at once each write and later remove
        // their own copy of the bitmap.
        m_dir = std::filesystem::temp_directory_path() / ("quops-bench-bmp-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "big.bmp").string();
        Image image(side, side);
        // Each pixel gets red from the low 8 bits of x, green from those of y and blue from x XOR
        // y; for example, pixel (300, 5) becomes red 44, green 5, blue 41 (297 cut to 8 bits).
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.pixels[y * side + x] = packPixel(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                                       static_cast<std::uint8_t>(x ^ y), 255);
        // Without the file neither benchmark can run, so a failed write ends the process.
        if (!image.save(m_path.c_str())) {
            std::fprintf(stderr, "can't write %s\n", m_path.c_str());
            std::exit(1);
        }
    }
    ~BenchFile() {
        std::error_code ec;
        // Errors go into ec, so the destructor never throws when the static object is destroyed at
        // exit.
        std::filesystem::remove_all(m_dir, ec);
    }
    const char* path() const { return m_path.c_str(); }

private:
    std::filesystem::path m_dir;
    std::string m_path;
};

// Function-local static: the bitmap is written on the first call from either benchmark and then
// shared.
const BenchFile& benchFile() {
    static const BenchFile file;
    return file;
}

void setBytes(benchmark::State& state) {
    // Counts the decoded 24-bit payload rather than the file size, e.g. 2048 * 2048 * 3 =
    // 12,582,912 bytes per load, so both loaders share one throughput measure.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 3);
}

void BM_ImageLoad(benchmark::State& state) {
    const char* path = benchFile().path();
    for (auto _ : state) {
        Image image;
        if (!image.load(path)) state.SkipWithError("Image::load failed");
        benchmark::DoNotOptimize(image.pixels);
    }
    setBytes(state);
}

void BM_SDL_LoadBMP(benchmark::State& state) {
    const char* path = benchFile().path();
    for (auto _ : state) {
        SDL_Surface* surface = SDL_LoadBMP(path);
        if (!surface) state.SkipWithError("SDL_LoadBMP failed");
        benchmark::DoNotOptimize(surface);
        SDL_FreeSurface(surface);
    }
    setBytes(state);
}

} // namespace

BENCHMARK(BM_ImageLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SDL_LoadBMP)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
