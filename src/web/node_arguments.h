// The headless programs' own arguments under Node, by the native rules:
// --help/-h and --version/-V answer and end, anything else is a usage error.
#pragma once

#include <string>
#include <string_view>

namespace veldor::web {

// The --help text of the native program `prog` ("veldor" or "mirtas").
std::string usage_text(std::string_view prog);

struct ArgumentAnswer {
    int status;          // -1: no answer, the program runs
    std::string out;     // for standard output
    std::string err;     // for standard error
};

// args: the user's arguments (the wrapper's own taken off).
ArgumentAnswer answer_arguments(std::string_view prog, int count, char** args);

}  // namespace veldor::web
