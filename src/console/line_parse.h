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

// A number given as UTF-8 outside the console (an argument, a CSV cell, a
// program's NAME=VALUE) as the line the prompt would read: ASCII, with the
// full-width forms and the ideographic space as their half-width forms.
// nullopt when it holds a byte that is no UTF-8 (an overlong form too) or a
// character the number prompt does not know: nothing is dropped unseen.
std::optional<std::string> number_line_from_utf8(std::string_view utf8);

}  // namespace veldor
