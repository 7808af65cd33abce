// MIRTAS: its start-up, its input screen and the way back to VELDOR.
#pragma once

#include "console/console.h"

namespace veldor {

class Mirtas {
public:
    [[noreturn]] static void run(Console& con);
};

}  // namespace veldor
