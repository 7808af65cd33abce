/*
 * Writes a number as name=value text, and reads a number from UTF-8 text, giving nothing when it
 * does not parse.
 */
#include "calc_screen/handed_values.h"

#include <charconv>

#include "console/line_parse.h"
#include "console/sjis.h"

namespace veldor {

std::string handed_value(std::string_view name, Single value) {
    char digits[32];
    // Without a precision, to_chars writes the shortest digits that read back exactly.
    const auto r = std::to_chars(digits, digits + sizeof digits, value.value());
    return std::string(name) + "=" + std::string(digits, r.ptr);
}

std::optional<Single> read_handed_value(std::string_view text) {
    const NumberResult r = parse_number_line(sjis::from_utf8(text));
    if (r.status != NumberStatus::Ok) return std::nullopt;
    return Single(r.value);
}

}  // namespace veldor
