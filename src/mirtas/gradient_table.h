// MIRTAS's quantities, its input screen and its two table actions.
#pragma once

#include <cstdint>

#include "screen_kit/calc_screen.h"

namespace veldor::gradient_table {

// The five inputs of the input screen, then the working values of the
// tables, overwritten row by row.
enum class Quantity : std::uint8_t {
    D,      // pipe inner diameter (m)
    I0,     // first gradient h/L
    k,      // number of gradients: the rows of a table
    p,      // pitch from one gradient to the next
    n,      // roughness coefficient
    limit,  // k, taken once when the row loop starts
    j,      // row number 1, 2, 3, ...
    I,      // gradient of the row
    V,      // velocity of the row (m/s)
    Q,      // flow of the row (m3/s)
    Num,    // Kutter: 23 + 1/n + 0.00155/I
    Root,   // Kutter: (R x I)^0.5
    Den,    // Kutter: 1 + (23 + 0.00155/I) x n / R^0.5
};

// The series the input screen starts with: the pitch and the count (the
// first gradient starts at 0 like the pipe).
inline constexpr float kStartPitch = 0.0005f;
inline constexpr float kStartCount = 10.0f;

// The input screen: keys 7 and 9 run the tables, key 10 leaves the loop.
const CalcScreen& input_screen();

// Key 7: the table on the screen. Key 9: the table on the printer. Both
// ask for the method, guard, write the rows and wait for a key.
void screen_table(Console& con, const CalcScreen& screen, Values& v);
void printed_table(Console& con, const CalcScreen& screen, Values& v);

}  // namespace veldor::gradient_table
