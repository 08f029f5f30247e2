#pragma once
// The first names squad soldiers are given, in turn: each new soldier takes
// the next of the table, after the last one the first again.

namespace firstnames {

constexpr int count = 40;

// Entry i of the table (0 <= i < count).
const char* at(int i);
// The next name of the program-wide turn.
const char* next();

} // namespace firstnames
