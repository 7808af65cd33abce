// Values given to a program on its command line as NAME=value: the pipe
// that the Manning and Kutter screens hand to MIRTAS, or what a user types
// to start MIRTAS directly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/single.h"

namespace veldor {

// "NAME=value", the value in the shortest decimal form that reads back as
// the same Single: the value arrives exactly.
std::string handed_value(std::string_view name, Single value);

// The value part of a NAME=value argument (UTF-8) read as a number prompt
// reads a typed line; nothing when the prompt would ask again, and nothing
// for a value without a digit or with a character the prompt does not know
// (an argument is read whole or refused).
std::optional<Single> read_handed_value(std::string_view text);

}  // namespace veldor
