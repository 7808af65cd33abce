#include "console/single.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/error.h"

namespace veldor {

namespace {

// x^0.5 for a positive float x, rounded to binary32 exactly as the double
// pow(x, 0.5) would be, from the correctly rounded double square root (one
// instruction, where pow is a long routine). The two doubles never round to
// different floats: a binary32 rounding boundary M is a 25-bit number, M^2
// has 49 or more significant bits, so x - M^2 is a nonzero multiple of
// 2^(2e-48) for sqrt(x) in [2^e, 2^(e+1)), and sqrt(x) lies at least
// 2^(2e-48) / 2^(e+2) = 2^(e-50), four units of the double's last place,
// from M; pow is within one unit and the square root within half.
double square_root(float x) { return std::sqrt(static_cast<double>(x)); }

Single checked(float r) {
    if (std::isinf(r) || std::isnan(r)) throw Error{err::kOverflow, NamedStep::cause()};
    return Single(r);
}

}  // namespace

namespace {

// A value in a cause: the fewest digits that read back to it, plain
// unless it is very large or small, a minus as the screens write it.
std::string cause_value(Single v) {
    const double x = std::fabs(static_cast<double>(v.value()));
    char digits[48];
    int precision = 1;
    for (; precision <= 9; ++precision) {
        std::snprintf(digits, sizeof digits, "%.*g", precision, x);
        if (std::strtof(digits, nullptr) == static_cast<float>(x)) break;
    }
    const int exponent = x > 0.0 ? static_cast<int>(std::floor(std::log10(x))) : 0;
    if (std::strchr(digits, 'e') != nullptr && exponent >= -5 && exponent < 9)
        std::snprintf(digits, sizeof digits, "%.*f", precision - 1 - exponent > 0 ? precision - 1 - exponent : 0, x);
    return (v.value() < 0.0f ? "－" : "") + std::string(digits);
}

}  // namespace

std::string NamedStep::cause() {
    const NamedStep* s = current_;
    if (s == nullptr) return {};
    std::string out = s->step_;
    const char* sep = "：";
    for (const StepValue& v : {s->a_, s->b_}) {
        if (v.symbol == nullptr) continue;
        out += sep;
        out += v.symbol;
        out += "＝";
        out += cause_value(v.value);
        sep = "、";
    }
    return out;
}

void Single::overflow() { throw Error{err::kOverflow, NamedStep::cause()}; }
void Single::division_by_zero() { throw Error{err::kDivisionByZero, NamedStep::cause()}; }

Single power_of(Single base, Single exponent) {
    const float x = base.value();
    const float y = exponent.value();
    if (y == 0.0f) return Single(1.0f);
    if (x == 0.0f) {
        if (y < 0.0f) throw Error{err::kBadArgument, NamedStep::cause()};
        return Single(0.0f);
    }
    if (x < 0.0f && std::trunc(y) != y) throw Error{err::kBadArgument, NamedStep::cause()};
    // The power is one step: computed in double, whose result is far more
    // accurate than binary32, then rounded once to the nearest binary32.
    // A table row asks for the same power of its pipe's radius each time,
    // between powers of its own gradient: the last two are kept, the one
    // used less recently giving way (the same operands give the same
    // result).
    struct Kept {
        std::uint32_t x = 0, y = 0;
        float r = 0.0f;
        bool valid = false;
    };
    VELDOR_SINGLE_PER_THREAD Kept kept[2];
    VELDOR_SINGLE_PER_THREAD int older = 0;
    const auto xb = __builtin_bit_cast(std::uint32_t, x);
    const auto yb = __builtin_bit_cast(std::uint32_t, y);
    for (int i = 0; i < 2; ++i) {
        if (kept[i].valid && kept[i].x == xb && kept[i].y == yb) {
            older = 1 - i;
            return Single(kept[i].r);
        }
    }
    const auto r =
        static_cast<float>(y == 0.5f ? square_root(x) : std::pow(static_cast<double>(x), static_cast<double>(y)));
    const Single result = checked(r);
    kept[older] = {xb, yb, r, true};
    older = 1 - older;
    return result;
}

}  // namespace veldor
