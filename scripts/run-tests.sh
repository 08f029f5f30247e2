#!/bin/sh
# Builds Quops with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test: first each fuzz target for a short time as a regression guard
# (clang, libFuzzer), then the test suite. Without a display the tests run on
# a virtual one (Xvfb).
set -e
cd "$(dirname "$0")/.."
BUILD=${QUOPS_TEST_BUILD:-build-tests}
JOBS=$(nproc 2>/dev/null || echo 2)

# A guard against going back, from a fixed seed: a failure here can be run
# again as it was (longer, random runs: scripts/fuzz.sh by hand).
QUOPS_FUZZ_SEED=${QUOPS_FUZZ_SEED:-1} sh scripts/fuzz.sh "${QUOPS_FUZZ_SECONDS:-15}"

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DQUOPS_SANITIZE=ON -DQUOPS_BUILD_BENCH=OFF > /dev/null
cmake --build "$BUILD" -j"$JOBS"
# As the tests set it (tests/CMakeLists.txt says why use_tls=0).
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0:use_tls=0"
export ASAN_OPTIONS="detect_leaks=1"
# The leak checker stops every thread at exit, and has crashed now and then
# on the software renderer's raster and shader-cache threads ("Tracer caught
# signal 11" after a test had passed): the game under test draws on one thread.
export LP_NUM_THREADS=0
export MESA_SHADER_CACHE_DISABLE=true
if [ -z "$DISPLAY" ]; then
    # -noreset: the virtual display would otherwise start over each time its
    # last client leaves, and a test connecting at that moment could not
    # open it.
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
        ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --timeout 600
fi
exec ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --timeout 600
