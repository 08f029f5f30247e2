#!/bin/sh
# Builds Quops for playing and starts it.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUOPS_BUILD_TESTS=OFF -DQUOPS_BUILD_BENCH=OFF > /dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"
exec ./build/quops "$@"
