// Single: binary32 arithmetic with every step rounded on its own, and the
// numbered errors of overflow, division by zero and undefined powers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/error.h"
#include "console/single.h"

namespace veldor {
namespace {

int error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.code;
    }
    return 0;
}

TEST(Single, MultiplyThenAddIsTwoRoundings) {
    // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24: the last bit is lost when the
    // product is rounded on its own, so the sum is exactly 0. A fused
    // multiply-add keeps it and gives 2^-24.
    volatile float x = 1.0f + std::ldexp(1.0f, -12);
    volatile float y = -(1.0f + std::ldexp(1.0f, -11));
    const Single a(x);
    const Single c(y);
    EXPECT_EQ((a * a + c).value(), 0.0f);
    const float p = x * x;  // the same in plain float, under the build's flags
    EXPECT_EQ(p + y, 0.0f);
    EXPECT_EQ(x * x + y, 0.0f);
}

TEST(Single, ErrorsOfEachOperation) {
    const Single big(FLT_MAX);
    struct Case {
        const char* what;
        std::function<void()> op;
        int error;
    } cases[] = {
        {"sum beyond range", [&] { (void)(big + big); }, err::kOverflow},
        {"difference beyond range", [&] { (void)(-big - big); }, err::kOverflow},
        {"product beyond range", [&] { (void)(big * Single(2.0f)); }, err::kOverflow},
        {"quotient beyond range", [&] { (void)(big / Single(0.5f)); }, err::kOverflow},
        {"division by 0", [] { (void)(Single(1.0f) / Single(0.0f)); }, err::kDivisionByZero},
        {"0 divided by 0", [] { (void)(Single(0.0f) / Single(0.0f)); }, err::kDivisionByZero},
        {"0 to a negative power", [] { (void)power(0.0f, -0.38f); }, err::kBadArgument},
        {"negative to a fractional power", [] { (void)power(-2.0f, 0.5f); }, err::kBadArgument},
        {"power beyond range", [] { (void)power(10.0f, 39.0f); }, err::kOverflow},
        {"largest value is fine", [&] { (void)(big * Single(1.0f)); }, 0},
        {"underflow to 0 is fine", [] { (void)(Single(1e-30f) * Single(1e-30f)); }, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.op), c.error) << c.what;
}

TEST(Single, PowerRules) {
    struct Case {
        float base, exponent, result;
    } cases[] = {
        {0.0f, 0.0f, 1.0f},   {-3.0f, 0.0f, 1.0f},   {0.0f, 2.63f, 0.0f}, {0.0f, 0.54f, 0.0f},
        {-2.0f, 3.0f, -8.0f}, {-2.0f, -1.0f, -0.5f}, {4.0f, 0.5f, 2.0f},  {10.0f, -4.0f, 1e-4f},
    };
    for (const Case& c : cases) EXPECT_EQ(power(c.base, c.exponent).value(), c.result) << c.base << "^" << c.exponent;
    // Rounded once from the exact power: 0.3^2.63 to the nearest binary32.
    EXPECT_EQ(power(0.3f, 2.63f).value(),
              static_cast<float>(std::pow(static_cast<double>(0.3f), static_cast<double>(2.63f))));
}

// Powers asked in turn, as a table's rows ask them (the same radius power
// between changing gradient powers), with operands swapped, repeated and
// overflowing between them: each answer is its own operands' power.
TEST(Single, PowersInTurnEachTheirOwn) {
    auto exact = [](float x, float y) {
        return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
    };
    struct Case {
        float base, exponent;
    } cases[] = {
        {0.05f, 0.6666667f}, {0.001f, 0.5f}, {0.05f, 0.6666667f}, {0.002f, 0.5f},      {0.05f, 0.6666667f},
        {2.0f, 3.0f},        {3.0f, 2.0f},   {2.0f, 3.0f},        {0.6666667f, 0.05f}, {0.05f, 0.6666667f},
        {0.5f, 0.002f},      {0.002f, 0.5f}, {0.003f, 0.5f},      {0.002f, 0.5f},      {0.003f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(power(c.base, c.exponent).value(), exact(c.base, c.exponent)) << c.base << "^" << c.exponent;
        // an overflow in between is thrown each time and displaces nothing
        EXPECT_EQ(error_of([] { (void)power(10.0f, 39.0f); }), err::kOverflow);
    }
}

// The square root taken for the power 0.5 rounds to the same binary32 as
// the double pow(x, 0.5): every 1021st positive float, the smallest and
// largest ones, and squares and their neighbours.
TEST(Single, PowerOneHalfAsPow) {
    auto as_pow = [](float x) { return static_cast<float>(std::pow(static_cast<double>(x), 0.5)); };
    std::vector<float> xs = {FLT_TRUE_MIN, FLT_MIN, FLT_MAX, 1.0f, 4.0f, 0.25f, 2.0f};
    for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 1021) xs.push_back(__builtin_bit_cast(float, bits));
    for (float r = 1.0f; r < 5000.0f; r += 1.0f) {
        xs.push_back(r * r);
        xs.push_back(std::nextafter(r * r, 0.0f));
        xs.push_back(std::nextafter(r * r, FLT_MAX));
    }
    int differ = 0;
    for (const float x : xs)
        if (power(x, 0.5f).value() != as_pow(x) && ++differ <= 5)
            ADD_FAILURE() << x << ": " << power(x, 0.5f).value() << " against " << as_pow(x);
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace veldor
