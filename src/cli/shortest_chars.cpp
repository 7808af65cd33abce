/*
 * Writes a float or double with the fewest printf digits that read back to the same value,
 * reporting the end and any error as std::to_chars does. The shared template tries growing digit
 * counts in scientific form, then, unless the caller asked for scientific, sets the same value in
 * fixed form and keeps the shorter text. The result is built aside and copied to the caller's
 * range only if it fits.
 */
#include "cli/shortest_chars.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace veldor::cli {

namespace {

// The unnamed argument just picks the overload; strtof rounds the text once, straight to float.
float read_back(const char* s, float) { return std::strtof(s, nullptr); }
double read_back(const char* s, double) { return std::strtod(s, nullptr); }

template <typename T>
std::to_chars_result shortest(char* first, char* last, T v, bool scientific, int most) {
    char sci[48];
    if (v == 0) {
        std::snprintf(sci, sizeof sci, "%se+00", std::signbit(v) ? "-0" : "0");
    } else {
        for (int p = 1; p <= most; ++p) {
            std::snprintf(sci, sizeof sci, "%.*e", p - 1, static_cast<double>(v));
            if (read_back(sci, v) == v) break;
        }
    }
    std::string out = sci;
    if (!scientific) {
        // The same digits in fixed notation; the shorter of the two, fixed
        // when they are as long.
        const char* e = std::strchr(sci, 'e');
        const int exponent = std::atoi(e + 1);
        const bool negative = sci[0] == '-';
        std::string digits;
        for (const char* c = sci + (negative ? 1 : 0); c < e; ++c)
            if (*c != '.') digits += *c;
        std::string fixed = negative ? "-" : "";
        const int n = static_cast<int>(digits.size());
        if (v == 0) {
            fixed += "0";
        } else if (exponent < 0) {
            // 0.0015 has digits 15 and exponent -3, so two zeros go after the point.
            fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else if (exponent + 1 >= n) {
            // An integer: its exact value, as printf's %f gives it.
            char whole[400];
            std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(v));
            // The printed number brings its own minus sign, so it replaces fixed instead of being
            // appended.
            fixed = whole;
        } else {
            fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                     digits.substr(static_cast<std::size_t>(exponent + 1));
        }
        // 0.001 ties with 1e-03 and stays fixed; 100000 is longer than 1e+05 and gives way.
        if (fixed.size() <= out.size()) out = fixed;
    }
    // When the text does not fit, nothing is written; when it does, no terminating null is added.
    if (out.size() > static_cast<std::size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc{}};
}

}  // namespace

// Nine significant digits are enough to read back any finite binary32 value, and 17 any binary64
// one.
std::to_chars_result printf_shortest(char* first, char* last, float v, bool scientific) {
    return shortest(first, last, v, scientific, 9);
}
std::to_chars_result printf_shortest(char* first, char* last, double v, bool scientific) {
    return shortest(first, last, v, scientific, 17);
}

}  // namespace veldor::cli
