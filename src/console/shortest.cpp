#include "console/shortest.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/using_format.h"

// libc++ has floating-point to_chars from version 14 on; libstdc++ from 11.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define VELDOR_FLOAT_TO_CHARS 0
#else
#define VELDOR_FLOAT_TO_CHARS 1
#endif

namespace veldor {

namespace {

template <typename T>
T read_back(const char* text) {
    if constexpr (sizeof(T) == sizeof(float)) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}

// The digits and exponent of "%.*e" text: d.ddde±x.
ShortestDigits parse_scientific(const char* text) {
    ShortestDigits s;
    const char* p = text;
    if (*p == '-') {
        s.negative = true;
        ++p;
    }
    for (; *p != '\0' && *p != 'e'; ++p)
        if (*p != '.') s.digits[s.count++] = *p;
    if (*p == 'e') s.exponent = std::atoi(p + 1);
    while (s.count > 1 && s.digits[s.count - 1] == '0') --s.count;
    return s;
}

void write_scientific(const ShortestDigits& s, char* text) {
    char* p = text;
    if (s.negative) *p++ = '-';
    *p++ = s.digits[0];
    if (s.count > 1) {
        *p++ = '.';
        std::memcpy(p, s.digits + 1, static_cast<std::size_t>(s.count - 1));
        p += s.count - 1;
    }
    std::snprintf(p, 16, "e%d", s.exponent);
}

// The p-digit decimal one unit in the last place away, up or down.
bool step_last_digit(ShortestDigits& s, int p, int direction) {
    // Pad to p digits, then add or take one in the last place.
    while (s.count < p) s.digits[s.count++] = '0';
    int i = p - 1;
    if (direction > 0) {
        while (i >= 0 && s.digits[i] == '9') s.digits[i--] = '0';
        if (i < 0) {
            // 9.99 + 0.01 = 10.0: one more place to the left.
            std::memmove(s.digits + 1, s.digits, static_cast<std::size_t>(p - 1));
            s.digits[0] = '1';
            ++s.exponent;
            return true;
        }
        ++s.digits[i];
    } else {
        while (i >= 0 && s.digits[i] == '0') s.digits[i--] = '9';
        if (i < 0) return false;
        --s.digits[i];
        if (s.digits[0] == '0') {
            // 1.00 - 0.01 = 0.999: the digits start one place to the right.
            std::memmove(s.digits, s.digits + 1, static_cast<std::size_t>(p - 1));
            s.digits[p - 1] = '9';
            --s.exponent;
        }
    }
    while (s.count > 1 && s.digits[s.count - 1] == '0') --s.count;
    return true;
}

template <typename T>
ShortestDigits shortest_of(T v) {
    constexpr int kMost = sizeof(T) == sizeof(float) ? 9 : 17;
    if (v == T(0)) {
        ShortestDigits zero;
        zero.negative = std::signbit(v);
        zero.digits[0] = '0';
        zero.count = 1;
        return zero;
    }
    char text[48];
    // The fewest digits that read back: if p digits do, p + 1 do, so the
    // least p is found by halving.
    auto fits = [&](int p, ShortestDigits& found) {
        std::snprintf(text, sizeof text, "%.*e", p - 1, static_cast<double>(v));
        const ShortestDigits nearest = parse_scientific(text);
        found = nearest;
        if (read_back<T>(text) == v) return true;
        // Beside a power of two the nearest p-digit decimal may miss while
        // its neighbour, on the wider side, reads back.
        for (const int direction : {1, -1}) {
            ShortestDigits other = nearest;
            if (!step_last_digit(other, p, direction)) continue;
            write_scientific(other, text);
            if (read_back<T>(text) == v) {
                found = other;
                return true;
            }
        }
        return false;
    };
    int lo = 1, hi = kMost;
    ShortestDigits best;
    fits(kMost, best);
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        ShortestDigits found;
        if (fits(mid, found)) {
            hi = mid;
            best = found;
        } else {
            lo = mid + 1;
        }
    }
    return best;
}

// The text of the digits; `value`, where given, is the value they stand
// for: a plain integer longer than its digits is written exactly, as
// to_chars writes it (33628088, not 33628090).
void render(std::string& out, const ShortestDigits& s, const double* value) {
    // Scientific: d[.ddd]e±XX.
    std::string sci;
    if (s.negative) sci += '-';
    sci += s.digits[0];
    if (s.count > 1) {
        sci += '.';
        sci.append(s.digits + 1, static_cast<std::size_t>(s.count - 1));
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", s.exponent < 0 ? '-' : '+', std::abs(s.exponent));
    sci += exp;
    // Plain.
    std::string plain;
    if (s.negative) plain += '-';
    const int n = s.count;
    const int e = s.exponent;
    if (e >= 0) {
        if (e + 1 > n && value != nullptr) {
            char exact[400];
            std::snprintf(exact, sizeof exact, "%.0f", std::fabs(*value));
            plain += exact;
        } else if (e + 1 >= n) {
            plain.append(s.digits, static_cast<std::size_t>(n));
            plain.append(static_cast<std::size_t>(e + 1 - n), '0');
        } else {
            plain.append(s.digits, static_cast<std::size_t>(e + 1));
            plain += '.';
            plain.append(s.digits + e + 1, static_cast<std::size_t>(n - e - 1));
        }
    } else {
        plain += "0.";
        plain.append(static_cast<std::size_t>(-e - 1), '0');
        plain.append(s.digits, static_cast<std::size_t>(n));
    }
    out += plain.size() <= sci.size() ? plain : sci;
}

}  // namespace

void append_digits(std::string& out, const ShortestDigits& s) { render(out, s, nullptr); }

namespace {

// ----- the float's shortest digits without reading a decimal back -----
//
// Reading back (strtof) is what makes the search above slow where the C
// library reads decimals in long double (the browser edition's: about 2 us
// each). A float's decimals are checked instead against the two midpoints
// between it and its neighbours, which are exact doubles; a decimal within
// a few units of the last place of a midpoint is read back after all.

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// D x 10^k in double, within a few units in the last place.
double scaled(double D, int k) {
    while (k > 22) {
        D *= 1e22;
        k -= 22;
    }
    while (k < -22) {
        D /= 1e22;
        k += 22;
    }
    return k >= 0 ? D * kPowers[k] : D / kPowers[-k];
}

enum class Fit { In, Out, Unsure };

// Whether the decimal digits (as an integer D, value D x 10^k) read back
// to the float whose midpoints are lo and hi.
Fit fits_between(double D, int k, double lo, double hi) {
    const double x = scaled(D, k);
    const double margin = x * 0x1p-48;  // well beyond the error of scaled()
    if (x > lo + margin && x < hi - margin) return Fit::In;
    if (x < lo - margin || x > hi + margin) return Fit::Out;
    return Fit::Unsure;
}

// The shortest digits of a positive finite float, or false where a
// decision was too close to call (the caller then reads back).
bool shortest_fast(float v, ShortestDigits& out) {
    const double x = v;
    const double below = std::nextafter(v, 0.0f);
    const double above = std::isinf(std::nextafter(v, INFINITY)) ? x + (x - below) : std::nextafter(v, INFINITY);
    // Below a power of two the gap below is half the gap above.
    const double lo = (x + below) / 2.0;
    const double hi = (x + above) / 2.0;
    // 16 digits, correctly rounded (the field formatter's).
    const DecimalDigits exact = decimal_digits(v);
    char digits[16];
    for (int i = 0; i < 16; ++i) digits[i] = i < exact.count ? exact.digits[i] : '0';
    const int exponent = exact.exponent - 1;
    for (int p = 1; p <= 9; ++p) {
        // The nearest p-digit decimal, rounded from the 16 digits; a tail of
        // exactly one half there is too close to call.
        double D = 0.0;
        for (int i = 0; i < p; ++i) D = D * 10.0 + (digits[i] - '0');
        bool half = digits[p] == '5';
        for (int i = p + 1; i < 16 && half; ++i) half = digits[i] == '0';
        if (half) return false;
        if (digits[p] >= '5') D += 1.0;
        const int k = exponent - (p - 1);
        for (const double candidate : {D, D - 1.0, D + 1.0}) {
            if (candidate <= 0.0) continue;
            const Fit f = fits_between(candidate, k, lo, hi);
            if (f == Fit::Unsure) return false;
            if (f == Fit::Out) continue;
            // The digits of the candidate.
            char buf[24] = {};
            const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(candidate));
            const int n = static_cast<int>(r.ptr - buf);
            out = ShortestDigits{};
            std::memcpy(out.digits, buf, static_cast<std::size_t>(n));
            out.count = n;
            out.exponent = k + n - 1;
            while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
            return true;
        }
    }
    return false;
}

ShortestDigits shortest_float(float v) {
    ShortestDigits s;
    if (v != 0.0f && std::isfinite(v) && shortest_fast(std::fabs(v), s)) {
        s.negative = std::signbit(v);
        return s;
    }
    return shortest_of(v);
}

}  // namespace

ShortestDigits shortest_digits(float v) { return shortest_float(v); }
ShortestDigits shortest_digits(double v) { return shortest_of(v); }

void append_shortest_portable(std::string& out, float v) {
    const double exact = v;
    render(out, shortest_float(v), &exact);
}
void append_shortest_portable(std::string& out, double v) { render(out, shortest_of(v), &v); }

namespace {

template <typename T>
void append_shortest_of(std::string& out, T v) {
#if VELDOR_FLOAT_TO_CHARS
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
#else
    append_shortest_portable(out, v);
#endif
}

}  // namespace

void append_shortest(std::string& out, float v) { append_shortest_of(out, v); }
void append_shortest(std::string& out, double v) { append_shortest_of(out, v); }

}  // namespace veldor
