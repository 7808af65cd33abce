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

// The same line as the decimal text the number is rounded from: an optional
// sign, the digits with their point, and "e" and the exponent where one was
// given ("" for a line that reads as 0 without digits). Status Overflow is
// never given here: the text has not been rounded yet.
struct DecimalText {
    NumberStatus status;
    std::string text;
};
DecimalText number_text(std::string_view sjis);

}  // namespace veldor
