// The top of VELDOR: its main menu, the dispatch to the calculators and the
// conversion menu, and the program's error handler.
#pragma once

#include "console/console.h"

namespace veldor {

// The whole of VELDOR, from its start; does not return (it ends through
// end_program, a hand-over to the other program or the error report).
[[noreturn]] void veldor_program(Console& con);

}  // namespace veldor
