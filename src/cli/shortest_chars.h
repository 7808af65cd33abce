// The shortest form of a binary32 or binary64 value, as std::to_chars writes
// it (plain, or scientific). Emscripten's C++ library has no floating-point
// to_chars: there the same text is built from printf's digits, the fewest
// that read back to the same value.
#pragma once

#include <charconv>

namespace veldor::cli {

std::to_chars_result printf_shortest(char* first, char* last, float v, bool scientific);
std::to_chars_result printf_shortest(char* first, char* last, double v, bool scientific);

#if defined(__EMSCRIPTEN__)
inline std::to_chars_result shortest_chars(char* first, char* last, float v) { return printf_shortest(first, last, v, false); }
inline std::to_chars_result shortest_chars(char* first, char* last, double v) { return printf_shortest(first, last, v, false); }
inline std::to_chars_result shortest_chars(char* first, char* last, float v, std::chars_format) {
    return printf_shortest(first, last, v, true);
}
#else
inline std::to_chars_result shortest_chars(char* first, char* last, float v) { return std::to_chars(first, last, v); }
inline std::to_chars_result shortest_chars(char* first, char* last, double v) { return std::to_chars(first, last, v); }
inline std::to_chars_result shortest_chars(char* first, char* last, float v, std::chars_format f) {
    return std::to_chars(first, last, v, f);
}
#endif

}  // namespace veldor::cli
