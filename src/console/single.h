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
#include <string>

// The browser edition has one thread (and its WebAssembly target no
// thread-local storage).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define VELDOR_SINGLE_PER_THREAD static
#define VELDOR_SINGLE_PER_THREAD_MEMBER
#else
#define VELDOR_SINGLE_PER_THREAD thread_local
#define VELDOR_SINGLE_PER_THREAD_MEMBER thread_local
#endif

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

inline std::span<const Single> as_span(std::initializer_list<Single> values) { return {values.begin(), values.size()}; }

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

// ----- named steps -----
//
// A step of a formula as the screen writes it ("Ｉ^0.54") and the values
// that can make it fail, each with its symbol: while the step runs, the
// error of an operation names them in its cause, the line under the error
// report ("Ｉ^0.54：Ｉ＝－0.005"). Steps nest; the innermost one names. A
// pointer set and put back, nothing more: a table row takes several.
struct StepValue {
    const char* symbol = nullptr;  // nullptr: not named
    Single value;
};

class NamedStep {
public:
    NamedStep(const char* step, StepValue a, StepValue b = {}) : step_(step), a_(a), b_(b), outer_(current_) {
        current_ = this;
    }
    ~NamedStep() { current_ = outer_; }
    NamedStep(const NamedStep&) = delete;
    NamedStep& operator=(const NamedStep&) = delete;

    // The cause of an error raised now (UTF-8), "" outside every step.
    static std::string cause();

private:
    const char* step_;
    StepValue a_, b_;
    NamedStep* outer_;
    static inline VELDOR_SINGLE_PER_THREAD_MEMBER NamedStep* current_ = nullptr;
};

// A power and a quotient of a formula, named for the error report.
inline Single power(Single base, Single exponent, const char* step, const char* symbol) {
    const NamedStep named(step, {symbol, base});
    return power(base, exponent);
}
inline Single quotient(StepValue a, StepValue b, const char* step) {
    const NamedStep named(step, a, b);
    return a.value / b.value;
}

}  // namespace veldor
