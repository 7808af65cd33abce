// The equivalent-conversion menu of VELDOR and its ten conversion screens.
#pragma once

#include "console/console.h"

namespace veldor {

// Entered from the main menu; returns when the user leaves for the main
// menu (the screen cleared and every variable reset).
void enter_conversion_menu(Console& con);

}  // namespace veldor
