// The Shift-JIS (code page 932) code tables, generated from the C library's
// converter by tools/gen_cp932_tables.cpp and kept in the tree, so that no
// converter is needed at run time. Every character of page 932 is in the
// Basic Multilingual Plane.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veldor::sjis::tables {

struct CodePair {
    std::uint16_t key;    // kPairs: the two-byte code; kReverse: the code point
    std::uint16_t value;  // kPairs: the code point; kReverse: the code
};

// Code point of each single byte; 0 for a byte without a character.
extern const char16_t kSingle[256];
// Every two-byte character, by code (lead << 8 | trail), ascending.
extern const CodePair kPairs[9605];
// Code of every code point that has one, ascending by code point: the
// lowest code where page 932 repeats a character, the bar for U+2500.
extern const CodePair kReverse[9397];

}  // namespace veldor::sjis::tables
