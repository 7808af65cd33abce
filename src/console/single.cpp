#include "console/single.h"

#include <cmath>

#include "console/error.h"

namespace veldor {

namespace {

Single checked(float r) {
    if (std::isinf(r) || std::isnan(r)) throw Error{err::kOverflow};
    return Single(r);
}

}  // namespace

// The operands are finite by construction, so an infinite result is an
// overflow and NaN cannot arise (0/0 is caught as a division by 0 first).
Single operator+(Single a, Single b) { return checked(a.v_ + b.v_); }
Single operator-(Single a, Single b) { return checked(a.v_ - b.v_); }
Single operator*(Single a, Single b) { return checked(a.v_ * b.v_); }

Single operator/(Single a, Single b) {
    if (b.v_ == 0.0f) throw Error{err::kDivisionByZero};
    return checked(a.v_ / b.v_);
}

Single power(Single base, Single exponent) {
    const float x = base.value();
    const float y = exponent.value();
    if (y == 0.0f) return Single(1.0f);
    if (x == 0.0f) {
        if (y < 0.0f) throw Error{err::kBadArgument};
        return Single(0.0f);
    }
    if (x < 0.0f && std::trunc(y) != y) throw Error{err::kBadArgument};
    // The power is one step: computed in double, whose result is far more
    // accurate than binary32, then rounded once to the nearest binary32.
    const double r = std::pow(static_cast<double>(x), static_cast<double>(y));
    return checked(static_cast<float>(r));
}

}  // namespace veldor
