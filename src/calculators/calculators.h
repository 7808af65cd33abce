// The nine formula screens of the main menu, by their menu number 1-9.
#pragma once

#include "calc_screen/calc_screen.h"

namespace veldor::calculators {

const CalcScreen& hw_flow();           // 1: Hazen-Williams flow Q

// The screen of main-menu choice k (1-9), or nullptr while it is not built.
const CalcScreen* by_menu_number(int k);

}  // namespace veldor::calculators
