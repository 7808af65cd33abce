#include "screen_kit/handed_values.h"

#include <cstdio>
#include <cstdlib>

#include "console/line_parse.h"

namespace veldor {

// The fewest significant digits that read back as the value; 9 always do
// for a single. (By printf: not every standard library has a float
// to_chars.)
std::string handed_value(std::string_view name, Single value) {
    const float f = value.value();
    char digits[32];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(digits, sizeof digits, "%.*g", precision, static_cast<double>(f));
        if (std::strtof(digits, nullptr) == f) break;
    }
    return std::string(name) + "=" + digits;
}

std::optional<Single> read_handed_value(std::string_view text) {
    // Read whole or refused: no character dropped, no empty value as 0.
    const std::optional<std::string> line = number_line_from_utf8(text);
    if (!line || number_text(*line).text.empty()) return std::nullopt;
    const NumberResult r = parse_number_line(*line);
    if (r.status != NumberStatus::Ok) return std::nullopt;
    return Single(r.value);
}

}  // namespace veldor
