// The view of every digit (Ctrl-E) over a calculator or conversion screen:
// each condition and result with its name in the screen's words, the
// shortest decimal of its single-precision value in the screen's unit, and
// the same value in the other units of its kind.
#pragma once

#include <string>
#include <vector>

#include "catalogue/screen_registry.h"
#include "screen_kit/calc_screen.h"

namespace veldor {

// The view's lines (UTF-8, without trailing blanks) for a screen of the
// catalogue with its values.
std::vector<std::string> digits_view_lines(const registry::ScreenEntry& entry, const Values& v);

// The view drawn over the screen, as CalcScreen's loop calls it; a screen
// that is not in the catalogue shows nothing.
void digits_view(Console& con, const CalcScreen& screen, const Values& v);

}  // namespace veldor
