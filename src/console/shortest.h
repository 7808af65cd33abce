// The shortest decimal that reads back to the same binary32 (or binary64)
// value, in the text std::to_chars gives it: plain or scientific, whichever
// is shorter (plain on a tie), a scientific exponent of at least two
// digits ("5e-04", "1.5e+20").
//
// The digits are {fmt}'s (Dragonbox), the same in every build: the browser
// edition's C++ library has no floating-point to_chars, and the text is
// checked against to_chars where it has (bench/shortest_check: every float).
#pragma once

#include <string>

namespace veldor {

// d1.d2d3...dn x 10^exponent, the fewest digits that read back to the value
// (the nearest to it of those); "0" with exponent 0 for a zero.
struct ShortestDigits {
    bool negative = false;
    char digits[20] = {};
    int count = 0;
    int exponent = 0;
};
ShortestDigits shortest_digits(float v);
ShortestDigits shortest_digits(double v);

// Those digits in the text to_chars would give a value of them.
void append_digits(std::string& out, const ShortestDigits& s);

void append_shortest(std::string& out, float v);
void append_shortest(std::string& out, double v);

}  // namespace veldor
