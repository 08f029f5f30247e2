/*
 * Hands out squad first names from a fixed table of count entries, either by index or in turn
 * through one shared counter that wraps to the first entry after the last.
 */
#include "level/FirstNames.h"

namespace firstnames {
namespace {

constexpr const char* table[count] = {
    "Abe",  "Bix",  "Cato", "Dov",  "Edda", "Finn", "Gus",  "Hal",  "Ivo",  "Jot",
    "Kip",  "Lum",  "Mo",   "Nell", "Odo",  "Pim",  "Quin", "Rolf", "Sid",  "Tam",
    "Ugo",  "Vik",  "Wren", "Xan",  "Yul",  "Zed",  "Ansel", "Bo",  "Cid",  "Dot",
    "Elm",  "Fay",  "Gil",  "Hob",  "Ike",  "Jem",  "Kai",  "Lop",  "Mab",  "Nib",
};

int turn = 0;  // the entry the next soldier takes

} // namespace

const char* at(int i) { return i >= 0 && i < count ? table[i] : ""; }

const char* next() {
    const char* name = table[turn];
    turn = turn + 1 < count ? turn + 1 : 0;
    return name;
}

} // namespace firstnames
