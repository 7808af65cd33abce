// The equivalent-conversion menu of VELDOR and its ten conversion screens.
#pragma once

#include "console/console.h"

namespace veldor {

class ConversionMenu {
public:
    // Entered from the main menu; returns when the user leaves for the main
    // menu (the screen cleared and every variable reset).
    static void run(Console& con);
};

}  // namespace veldor
