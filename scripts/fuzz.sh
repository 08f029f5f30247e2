#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them.
#
#   sh scripts/fuzz.sh [SECONDS [TARGET ...]]
#
# SECONDS per target (default 60); TARGET names such as bitmap or
# fuzz_bitmap (default: every target). Each target starts from its committed
# seeds in tests/fuzz/corpus/<name> and keeps what it finds in
# build-fuzz/corpus/<name>; a crash is saved as build-fuzz/findings/<name>-*
# and makes the script fail. One summary line per target: runs, coverage,
# result. With QUOPS_FUZZ_SEED=N every target starts from that random seed,
# so a run can be repeated (the test command does this); without it each run
# explores afresh.
set -e
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
BUILD=${QUOPS_FUZZ_BUILD:-build-fuzz}
# Absolute, as a target may change its working folder while it runs an input
# (the game reads its folders relative to it) and a crash is saved from there.
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
SEEDS="$PWD/tests/fuzz"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOPS_FUZZ=ON > /dev/null

if [ $# -eq 0 ]; then
    set -- $(ls tests/fuzz/fuzz_*.cpp | sed 's#.*/fuzz_\(.*\)\.cpp#\1#')
fi
targets=""
for t in "$@"; do targets="$targets fuzz_${t#fuzz_}"; done
cmake --build "$BUILD" -j"$(nproc 2>/dev/null || echo 2)" --target $targets

mkdir -p "$BUILD/findings"
failed=0
for target in $targets; do
    name=${target#fuzz_}
    corpus="$BUILD/corpus/$name"
    mkdir -p "$corpus"
    dict=""
    seed=""
    [ -n "${QUOPS_FUZZ_SEED:-}" ] && seed="-seed=$QUOPS_FUZZ_SEED"
    [ -f "$SEEDS/$name.dict" ] && dict="-dict=$SEEDS/$name.dict"
    log="$BUILD/findings/$name.log"
    if "$BUILD/tests/fuzz/$target" $dict $seed -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -max_len=131072 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$name-" \
        "$corpus" "$SEEDS/corpus/$name" > "$log" 2>&1; then
        result=ok
    else
        result="FAILED (see $log)"
        failed=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | sed 's/cov: //')
    echo "fuzz $name: ${runs:-0} runs in ${SECONDS_EACH} s, coverage ${cov:-?} edges: $result"
done
exit $failed
