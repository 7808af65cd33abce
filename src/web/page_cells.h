// The grid as the page draws it: a cell a 32-bit word.
#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace veldor::web {

// One grid cell as the page reads it: the character's code point in bits
// 0-20, its kind in bits 21-22 (0 one column, 1 the first of two, 2 the
// second of two) and its colour index 0-31 in bits 24-28.
std::uint32_t packed_cell(const Cell& cell);

// The screen as a script that sets self.veldorFirstScreen to its cells,
// rows and cursor: the page draws it while the module is still loading.
std::string first_screen_script(const Screen& screen);

}  // namespace veldor::web
