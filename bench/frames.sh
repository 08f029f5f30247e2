#!/bin/sh
# Whole frames, as the player gets them: every shipped level from its start
# view at 800 x 600, 300 frames with a fixed step of 16 ms, and the game's
# own timing line for each. Build a Release game first, for example
#   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build --target quops
# then run: sh bench/frames.sh [build folder]
# The runs use a scratch copy of the data folder (the game writes its log and
# model caches there); without a display they go to a virtual one (Xvfb).
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${1:-build}
GAME="$ROOT/$BUILD/quops"
[ -x "$GAME" ] || { echo "no game at $GAME: build it first" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
for folder in maps textures graphics shaders sounds; do ln -s "$ROOT/data/$folder" "$WORK/$folder"; done
mkdir "$WORK/models"
cp "$ROOT"/data/models/*.[Aa][Ss][Ee] "$WORK/models/"
count=$(ls "$ROOT"/data/maps/map*h.bmp | wc -l)
n=1
while [ "$n" -le "$count" ]; do
    set -- "$GAME" --datadir "$WORK" --level "$n" --seed 1 --frames 300 --fixed-step 16
    if [ -z "$DISPLAY" ]; then
        xvfb-run -a -s "-screen 0 1024x768x24" "$@" > /dev/null 2>&1
    else
        "$@" > /dev/null 2>&1
    fi
    printf 'level %d: %s\n' "$n" "$(grep -o 'Frame timing:.*' "$WORK/quops-log.txt" | tail -1)"
    n=$((n + 1))
done
