// What both programs do around their own code: pick the console backend,
// open the printer setting, run, and end with the right exit status.
#pragma once

#include "console/console.h"

namespace veldor {

// Runs body with a console for the program `name` ("VELDOR", "MIRTAS") and
// returns the exit status: 0 at the end of the program, 1 after the error
// report, 2 when the terminal cannot be used. argc and argv are main's:
// --help and --version answer on standard output (status 0) without
// starting the program; anything else is the usage on standard error,
// status 2; argv[0] tells where the other program is when the system
// cannot.
int program_main(const char* name, int argc, char** argv, void (*body)(Console&));

}  // namespace veldor
