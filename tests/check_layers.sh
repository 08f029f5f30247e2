#!/bin/sh
# Fails when a source file includes a header from a folder above its own.
# The folders stack one way: platform -> utils -> openGL -> assets -> map ->
# level -> game -> system; a file may include headers of its own folder and
# of the folders below it. SDL, SDL_mixer, FreeType and fontconfig headers
# belong to the platform folder alone.
# Usage: check_layers.sh [SRC_DIR]   (default: the src folder beside tests/)
set -u
src=${1:-$(dirname "$0")/../src}
order="platform utils openGL assets map level game system"

rank() {
    i=0
    for f in $order; do
        [ "$f" = "$1" ] && { echo $i; return; }
        i=$((i + 1))
    done
    echo -1
}

bad=0
for dir in $order; do
    [ -d "$src/$dir" ] || continue
    mine=$(rank "$dir")
    for file in "$src/$dir"/*.h "$src/$dir"/*.cpp; do
        [ -f "$file" ] || continue
        # Project headers: "folder/Name.h", also written <folder/Name.h> or
        # reached through "../folder/Name.h" or "../../src/folder/Name.h".
        for inc in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\(\.\.\/\)*\(src\/\)\{0,1\}\([A-Za-z]*\)\/.*[>"].*/\3/p' "$file"); do
            theirs=$(rank "$inc")
            if [ "$theirs" -gt "$mine" ]; then
                echo "$file includes a header of '$inc', a folder above '$dir'"
                bad=1
            fi
        done
        # Library headers only the platform layer may see.
        if [ "$dir" != platform ] &&
            grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL|SDL2/|ft2build|freetype|fontconfig)' "$file" >/dev/null; then
            echo "$file includes a platform library header; use a header of src/platform instead"
            bad=1
        fi
    done
done
if [ $bad -ne 0 ]; then
    echo "upward includes found"
    exit 1
fi
echo "layers: every include points down"
