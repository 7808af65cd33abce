// MIRTAS: its start-up, its input screen and the way back to VELDOR.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "console/console.h"

namespace veldor {

// What MIRTAS starts with besides its own start values: any of the input
// screen's five values, given as D=, I0=, k=, p=, n= on its command line
// (by the hand-over of the Manning and Kutter screens, or by the user).
struct MirtasStart {
    static constexpr std::array<const char*, 5> kNames = {"D", "I0", "k", "p", "n"};
    std::array<std::optional<Single>, 5> values;  // in the order of kNames

    // Takes the arguments; false at the first that is not NAME=value of
    // one of the five names with a value that the screen's number prompt
    // reads, or that names a value already given (what is wrong with it is
    // then in `why`, as a fault's line says it, the argument shown safely).
    bool read(std::span<const std::string> args, std::string* why = nullptr);
};

// The whole of MIRTAS, from its start; does not return (it ends through
// end_program, the way back to VELDOR or the error report).
[[noreturn]] void mirtas_program(Console& con, const MirtasStart& start = {});

}  // namespace veldor
