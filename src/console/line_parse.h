// Reading a typed line as a text or as a number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veldor {

// The text of a line as read_line returns it, or nothing when the line is
// rejected (something after the text, such as a comma and more).
std::optional<std::string> parse_text_line(std::string_view sjis);

enum class NumberStatus { Ok, Rejected, Overflow };

struct NumberResult {
    NumberStatus status;
    float value;
};

// A line read as a number: optional sign, digits with at most one point,
// optional exponent (E or D, either case, optional sign, digits). Full-width
// forms count as their half-width forms and blanks anywhere are ignored.
// Nothing else is accepted: no "inf", "nan" or hexadecimal forms.
NumberResult parse_number_line(std::string_view sjis);

}  // namespace veldor
