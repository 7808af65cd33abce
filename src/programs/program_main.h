// What both programs do around their own code: pick the console backend,
// open the printer setting, run, and end with the right exit status.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "console/console.h"
#include "program_kit/usage.h"

namespace veldor {

using Body = std::function<void(Console&)>;

// Runs body with a console for the program `name` ("VELDOR", "MIRTAS") and
// returns the exit status: 0 at the end of the program, 1 when the program
// ends at an error report, 2 when the terminal cannot be used. argc and
// argv are main's: -h/--help and -V/--version answer on standard output
// (status 0) without starting the program; other arguments go to `read`
// (none are taken without one), and one it refuses is the usage on
// standard error, status 2; argv[0] tells where the other program is when
// the system cannot.
int program_main(const char* name, int argc, char** argv, const Body& body, const ArgumentReader& read = {});

}  // namespace veldor
