// Single: the one numeric type of both programs.
//
// Every quantity is an IEEE binary32 value and every arithmetic step is
// rounded to binary32 on its own, in the order written. The build forbids
// contraction (-ffp-contract=off) so that a * b + c is two roundings, never
// one fused multiply-add; the results on screen depend on it.
//
// Each operation checks its result: a value beyond the binary32 range is
// error 6, a division by 0 error 11, an undefined power error 5. No NaN or
// infinity ever leaves an operation.
#pragma once

#include <initializer_list>
#include <span>

namespace veldor {

class Single {
public:
    constexpr Single() = default;
    // Implicit from float so that constants read as in the formulas:
    // 0.27853f is the binary32 value nearest to 0.27853.
    constexpr Single(float v) : v_(v) {}  // NOLINT(google-explicit-constructor)

    constexpr float value() const { return v_; }

    // Inline, the result's check and all: a table row is a dozen of them,
    // and the throw itself is out of line.
    friend Single operator+(Single a, Single b) { return checked(a.v_ + b.v_); }
    friend Single operator-(Single a, Single b) { return checked(a.v_ - b.v_); }
    friend Single operator*(Single a, Single b) { return checked(a.v_ * b.v_); }
    friend Single operator/(Single a, Single b) {
        if (b.v_ == 0.0f) division_by_zero();
        return checked(a.v_ / b.v_);
    }
    friend Single operator-(Single a) { return Single(-a.v_); }

    friend constexpr bool operator==(Single a, Single b) { return a.v_ == b.v_; }
    friend constexpr bool operator<(Single a, Single b) { return a.v_ < b.v_; }
    friend constexpr bool operator<=(Single a, Single b) { return a.v_ <= b.v_; }
    friend constexpr bool operator>(Single a, Single b) { return a.v_ > b.v_; }
    friend constexpr bool operator>=(Single a, Single b) { return a.v_ >= b.v_; }

    Single& operator+=(Single b) { return *this = *this + b; }

private:
    // The operands are finite by construction, so an infinite result is an
    // overflow and NaN cannot arise (0/0 is caught as a division by 0 first).
    static Single checked(float r) {
        if (!__builtin_isfinite(r)) overflow();
        return Single(r);
    }
    [[noreturn]] static void overflow();
    [[noreturn]] static void division_by_zero();

    float v_ = 0.0f;
};

inline std::span<const Single> as_span(std::initializer_list<Single> values) {
    return {values.begin(), values.size()};
}

// base raised to exponent: x^0 = 1; 0^y = 0 for y > 0; 0^y for y < 0 and a
// negative base to a fractional exponent are error 5.
Single power_of(Single base, Single exponent);

// The same. The square root of a positive base is in line (a table row
// takes one): the double square root rounded once, which gives the float
// the double pow(x, 0.5) would (single.cpp says why), and is never beyond
// the float range.
inline Single power(Single base, Single exponent) {
    const float x = base.value();
    if (exponent.value() == 0.5f && x > 0.0f) return Single(static_cast<float>(__builtin_sqrt(static_cast<double>(x))));
    return power_of(base, exponent);
}

}  // namespace veldor
