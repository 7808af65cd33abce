#include "console/shortest.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// {fmt}'s shortest round-trip digits (its "{}" for a float or double),
// header-only: the same code in the native build and the browser edition,
// whose C++ library has no floating-point to_chars, and no printf or
// read-back per value (the C library there reads decimals in long double,
// about 2 us each).
#define FMT_HEADER_ONLY
#ifdef __EMSCRIPTEN__
// WebAssembly has no 64 x 64 -> 128-bit multiply: with __int128 each product
// is a call to a library routine that multiplies all 128 bits; {fmt}'s own
// 64-bit halves are inline and cheaper.
#define FMT_USE_INT128 0
#endif
#include <fmt/format.h>

namespace veldor {

namespace {

// Dragonbox, the algorithm behind {fmt}'s "{}" for a float or double,
// called directly: the digits as an integer and a power of ten, the fewest
// that read back, the nearest of those. (Through format_to the same digits
// cost a format string's parse and a text to read again: the native sweep
// took twice as long.)
template <typename T>
ShortestDigits shortest_of(T v) {
    ShortestDigits s;
    s.negative = std::signbit(v);
    if (v == T(0) || !std::isfinite(v)) {
        // No digits to find: a zero (the callers never hand over a value
        // that is not finite; it is written as 0 rather than as garbage).
        s.digits[0] = '0';
        s.count = 1;
        return s;
    }
    const auto d = fmt::detail::dragonbox::to_decimal(v < T(0) ? -v : v);
    auto m = d.significand;
    int exponent = d.exponent;
    // Dragonbox leaves trailing zeros on some paths.
    while (m % 10 == 0) {
        m /= 10;
        ++exponent;
    }
    const int n = fmt::detail::count_digits(m);
    fmt::detail::format_decimal(s.digits, m, n);
    s.count = n;
    s.exponent = exponent + n - 1;
    return s;
}

__extension__ typedef unsigned __int128 Wide;

// The decimal digits of an integer below 10^38 at p; past their end.
// 64-bit division where it will do: 128-bit division is a library call in
// WebAssembly.
char* integer_digits(Wide n, char* p) {
    char rev[40];
    int k = 0;
    while (n > ~std::uint64_t{0}) {
        rev[k++] = static_cast<char>('0' + static_cast<int>(n % 10));
        n /= 10;
    }
    for (auto m = static_cast<std::uint64_t>(n); k == 0 || m != 0; m /= 10)
        rev[k++] = static_cast<char>('0' + static_cast<int>(m % 10));
    while (k > 0) *p++ = rev[--k];
    return p;
}

// The text of the digits, plain or scientific, whichever is shorter (plain
// on a tie), as to_chars writes it; `value`, where given, is the value they
// stand for: a plain integer longer than its digits is written exactly, as
// to_chars writes it (33628088, not 33628090). Made in a buffer and
// appended once: appended a character at a time it cost as much again as
// finding the digits.
void render(std::string& out, const ShortestDigits& s, const double* value) {
    const int n = s.count;
    const int e = s.exponent;
    const int ae = e < 0 ? -e : e;
    const int exp_width = ae >= 100 ? 3 : 2;
    const int sci_size = n + (n > 1 ? 1 : 0) + 2 + exp_width;
    const int plain_size = e >= 0 ? (e + 1 > n ? e + 1 : n + 1) : n + 1 - e;
    // The longest is 24: a plain form is written only where it is no longer
    // than the scientific one.
    char text[32];
    char* p = text;
    if (s.negative) *p++ = '-';
    // Loops, not memcpy and memset: a few characters each, where
    // WebAssembly's memory.copy and memory.fill are calls into the engine.
    auto put = [&p, &s](int from, int count) {
        for (int i = 0; i < count; ++i) *p++ = s.digits[from + i];
    };
    auto zeros = [&p](int count) {
        for (int i = 0; i < count; ++i) *p++ = '0';
    };
    if (plain_size <= sci_size) {
        if (e >= 0) {
            if (e + 1 > n && value != nullptr) {
                // At most 22 digits here (a longer one is written scientific).
                p = integer_digits(static_cast<Wide>(std::fabs(*value)), p);
            } else if (e + 1 >= n) {
                put(0, n);
                zeros(e + 1 - n);
            } else {
                put(0, e + 1);
                *p++ = '.';
                put(e + 1, n - e - 1);
            }
        } else {
            *p++ = '0';
            *p++ = '.';
            zeros(-e - 1);
            put(0, n);
        }
    } else {
        // Scientific: d[.ddd]e±XX.
        *p++ = s.digits[0];
        if (n > 1) {
            *p++ = '.';
            put(1, n - 1);
        }
        *p++ = 'e';
        *p++ = e < 0 ? '-' : '+';
        if (exp_width == 3) *p++ = static_cast<char>('0' + ae / 100);
        *p++ = static_cast<char>('0' + ae / 10 % 10);
        *p++ = static_cast<char>('0' + ae % 10);
    }
    out.append(text, p);
}

}  // namespace

void append_digits(std::string& out, const ShortestDigits& s) { render(out, s, nullptr); }

ShortestDigits shortest_digits(float v) { return shortest_of(v); }
ShortestDigits shortest_digits(double v) { return shortest_of(v); }

void append_shortest(std::string& out, float v) {
    const double exact = v;
    render(out, shortest_of(v), &exact);
}
void append_shortest(std::string& out, double v) { render(out, shortest_of(v), &v); }

// One routine for every build now; the name stays for its callers.

}  // namespace veldor
