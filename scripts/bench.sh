#!/bin/sh
# Every speed and memory figure of the game in one table, each beside the
# reference measured in the same run and the ratio, with its target.
#
#   sh scripts/bench.sh [RESULT_FILE]
#
# Builds the Release configuration in build-bench, runs the benchmarks and
# the game itself (on a virtual display when there is none), prints the
# table and writes it as CSV (default build-bench/bench-results.csv) so two
# runs can be compared. Figures are wall-clock times on this machine; run it
# on a quiet machine.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
if [ -z "$DISPLAY" ] && [ -z "$QUOPS_BENCH_XVFB" ]; then
    QUOPS_BENCH_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh "$0" "$@"
fi
BUILD=${QUOPS_BENCH_BUILD:-build-bench}
RESULTS=${1:-$BUILD/bench-results.csv}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQUOPS_BUILD_TESTS=OFF > /dev/null
TARGETS="quops frame_floor bench_bmp bench_mesh bench_map"
for t in bench_assimp bench_level; do
    [ -f "bench/$t.cpp" ] && TARGETS="$TARGETS $t"
done
cmake --build "$BUILD" -j"$(nproc 2>/dev/null || echo 2)" --target $TARGETS > /dev/null
B="$ROOT/$BUILD"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
echo "figure,value,unit,reference,reference value,ratio,target,met" > "$RESULTS"

# row FIGURE VALUE UNIT REFERENCE REFVALUE RATIO TARGET MET
row() {
    printf '%s,%s,%s,%s,%s,%s,%s,%s\n' "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$8" >> "$RESULTS"
}

# Google Benchmark results as "name ms" lines (real time).
gbench() {
    bench=$1
    shift
    "$B/bench/$bench" --benchmark_out="$TMP/$bench.csv" --benchmark_out_format=csv "$@" > /dev/null 2>&1 || true
    awk -F, '
        /^name,/ { header = 1; next }
        header && NF > 4 {
            name = $1; gsub(/"/, "", name)
            t = $3; unit = $5
            if (unit == "ns") t /= 1e6; else if (unit == "us") t /= 1e3; else if (unit == "s") t *= 1e3
            printf "%s %.6f\n", name, t
        }' "$TMP/$bench.csv" | sed "s/^/$bench /"
}
value() { awk -v b="$1" -v n="$2" '$1 == b && $2 == n { print $3 }' "$TMP/gb"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
check() { awk -v r="$1" -v op="$2" -v t="$3" 'BEGIN { if (r == "-" ) { print "?"; exit } ok = (op == "<=") ? (r <= t) : (r >= t); print ok ? "yes" : "NO" }'; }

: > "$TMP/gb"
gbench bench_bmp >> "$TMP/gb"
gbench bench_mesh >> "$TMP/gb"
[ -x "$B/bench/bench_assimp" ] && gbench bench_assimp >> "$TMP/gb"
# (runs with and without counters cannot share one CSV file)
gbench bench_map --benchmark_filter='BM_ReadBitmaps' >> "$TMP/gb"
gbench bench_map --benchmark_filter='BM_MapCreate' >> "$TMP/gb"
[ -x "$B/bench/bench_level" ] && gbench bench_level --benchmark_filter='BM_LevelUpdate/[0-9]+$' >> "$TMP/gb"

ours=$(value bench_bmp BM_ImageLoad); sdl=$(value bench_bmp BM_SDL_LoadBMP)
r=$(ratio "$ours" "$sdl"); row "bitmap read 2048x2048" "$ours" ms "SDL_LoadBMP" "$sdl" "$r" "<= 1.0" "$(check "$r" '<=' 1.0)"

text=$(value bench_mesh BM_LoadModelsFromText); cache=$(value bench_mesh BM_LoadModelsFromCache)
r=$(ratio "$text" "$cache"); row "all models from the caches" "$cache" ms "from the model texts" "$text" "$r x" ">= 10 x" "$(check "$r" '>=' 10)"
if [ -x "$B/bench/bench_assimp" ]; then
    ase=$(value bench_assimp BM_OurAseReader); assimp=$(value bench_assimp BM_AssimpReadFile)
    r=$(ratio "$ase" "$assimp"); row "model texts: our reader" "$ase" ms "assimp library" "$assimp" "$r" "< 1.0" "$(check "$r" '<=' 1.0)"
fi
for n in 256 512 1024; do
    create=$(value bench_map "BM_MapCreate/$n"); read=$(value bench_map "BM_ReadBitmaps/$n")
    r=$(ratio "$create" "$read")
    target="-"; met="-"
    [ "$n" = 1024 ] && target="< 2500 ms" && met=$(check "$create" '<=' 2500)
    row "cMap::create ${n}x$n" "$create" ms "reading its two bitmaps" "$read" "$r" "$target" "$met"
done
/usr/bin/time -o "$TMP/peak" -f '%M' "$B/bench/bench_map" --benchmark_filter='BM_MapCreate/1024$' > /dev/null 2>&1
peak=$(tail -n 1 "$TMP/peak")
peakMiB=$(awk -v k="$peak" 'BEGIN { printf "%.0f", k / 1024 }')
row "cMap::create 1024x1024 peak memory" "$peakMiB" MiB "-" "-" "-" "< 1536 MiB" "$(check "$peakMiB" '<=' 1536)"
if [ -x "$B/bench/bench_level" ]; then
    u50=$(value bench_level BM_LevelUpdate/50); u500=$(value bench_level BM_LevelUpdate/500); u5000=$(value bench_level BM_LevelUpdate/5000)
    row "level update: 4 soldiers + 50 enemies" "$u50" ms "-" "-" "-" "-" "-"
    row "level update: 4 soldiers + 500 enemies" "$u500" ms "-" "-" "-" "< 1 ms" "$(check "$u500" '<=' 1)"
    r=$(ratio "$u5000" "$u500")
    row "level update: 4 soldiers + 5000 enemies" "$u5000" ms "500 enemies" "$u500" "$r" "<= 10 (linear)" "$(check "$r" '<=' 10.5)"
fi

# The game itself, in a scratch copy of the data folder (it writes its log
# and model caches there).
WORK="$TMP/data"
mkdir -p "$WORK/models"
for folder in maps textures graphics shaders sounds; do ln -s "$ROOT/data/$folder" "$WORK/$folder"; done
cp "$ROOT"/data/models/*.ASE "$WORK/models/"
game() { "$B/quops" --datadir "$WORK" --seed 1 --fixed-step 16 "$@" > /dev/null 2>&1; }
logged() { grep -o "$1.*" "$WORK/quops-log.txt" | tail -n 1; }
startup() { logged 'Start-up: ' | awk '{ print $2 }'; }

rm -f "$WORK"/models/*.m
game --level 1 --frames 1
cold=$(startup)
game --level 1 --frames 1
warm=$(startup)
r=$(ratio "$cold" "$warm")
row "start to first frame: level 1 warm caches" "$warm" ms "cold (no caches)" "$cold" "$r" "< 500 ms" "$(check "$warm" '<=' 500)"
levels=$(ls "$ROOT"/data/maps/map*h.bmp | wc -l)
floor=$("$B/frame_floor" --frames 300 | awk '{ print $6 }')
row "clear and swap only at 800x600 (the floor)" "$floor" ms "-" "-" "-" "-" "-"

# Other views come from short recorded runs: the wheel turned all the way in
# or out in the first frame, or the terrain's dynamic level of detail
# switched on (key C), then 300 frames as before.
VERSION=$("$B/quops" --version | sed -n 's/.*v\.\([0-9.]*\).*/\1/p')
view() {  # level; the event lines come on standard input
    {
        printf 'quops-replay 1\ngame %s\nseed 1\nstep 16\nlevel %s\nwindow 800 600\n0 focus 1\n' "$VERSION" "$1"
        cat
        echo "end 300"
    } > "$TMP/view.replay"
    "$B/quops" --datadir "$WORK" --replay "$TMP/view.replay" > /dev/null 2>&1
}
wheel() { i=0; while [ $i -lt 100 ]; do echo "1 wheel $1"; i=$((i + 1)); done; }
frames_row() {  # what, reference column
    line=$(logged 'Frame timing: ')
    median=$(echo "$line" | sed -n 's/.* \([0-9.]*\) ms median.*/\1/p')
    p95=$(echo "$line" | sed -n 's/.* \([0-9.]*\) ms 95th percentile.*/\1/p')
    tris=$(echo "$line" | sed -n 's/.* \([0-9]*\) triangles per frame.*/\1/p')
    r=$(ratio "$median" "$floor")
    row "level $n frame: $1 median ($tris triangles)" "$median" ms "clear and swap" "$floor" "$r" "< 16.7 ms" "$(check "$median" '<=' 16.7)"
    row "level $n frame: $1 95th percentile" "$p95" ms "-" "-" "-" "-" "-"
}
n=1
while [ "$n" -le "$levels" ]; do
    game --level "$n" --frames 1
    w=$(startup)
    [ "$n" -gt 1 ] && row "start to first frame: level $n warm caches" "$w" ms "-" "-" "-" "< 500 ms" "$(check "$w" '<=' 500)"
    game --level "$n" --frames 300
    frames_row "start view"
    wheel 1 | view "$n"
    frames_row "zoomed in"
    wheel -1 | view "$n"
    frames_row "zoomed out"
    printf '1 keydown Other 6\n1 char 99 6\n2 keyup 6\n' | view "$n"
    frames_row "start view with dynamic LOD (C)"
    n=$((n + 1))
done

awk -F, 'NR == 1 { printf "%-52s %12s %-4s  %-26s %12s %12s  %-14s %s\n", $1, $2, $3, $4, $5, $6, $7, $8; next }
         { printf "%-52s %12s %-4s  %-26s %12s %12s  %-14s %s\n", $1, $2, $3, $4, $5, $6, $7, $8 }' "$RESULTS"
echo "written to $RESULTS"
