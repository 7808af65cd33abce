// The shortest form built from printf's digits (the browser edition's, whose
// C++ library lacks floating-point to_chars) against std::to_chars itself.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "cli/shortest_chars.h"

namespace veldor::cli {
namespace {

template <typename T>
void expect_same(T v, bool scientific) {
    // to_chars writes no terminating zero, so each text ends at its returned pointer.
    char a[64], b[64];
    const auto ra = printf_shortest(a, a + sizeof a, v, scientific);
    // Without a format, to_chars takes the shorter of fixed and scientific, fixed on a tie: 100
    // stays "100", while 1e6 becomes "1e+06".
    const auto rb = scientific ? std::to_chars(b, b + sizeof b, v, std::chars_format::scientific) : std::to_chars(b, b + sizeof b, v);
    EXPECT_EQ(std::string(a, ra.ptr), std::string(b, rb.ptr)) << (scientific ? "scientific " : "plain ") << v;
}

TEST(ShortestChars, EdgeValuesAsToChars) {
    // Includes both zeros, since -0 must keep its sign, and the smallest subnormal, 1.4e-45.
    const float floats[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.0005f, 0.013f, 0.2f, 0.80868423f, 0.025405627f, 1e-7f, 1.5e-7f,
                            123456.0f, 1234567.0f, 16777216.0f, 123456792.0f, 1e10f, 3.4028235e38f, 1.17549435e-38f,
                            1.4e-45f, 100.0f, 1e6f, 1e7f, 0.001f, 0.0001f, 12345.678f};
    for (const float v : floats) {
        expect_same(v, false);
        expect_same(v, true);
    }
    const double doubles[] = {0.0, 1.0, 0.1, 1.0 / 3.0, 60.0 * 0.025405627, 86400.0 * 0.0005, 1e21, 1e22, 123456789012.0, 5e-324};
    for (const double v : doubles) expect_same(v, false);
}

TEST(ShortestChars, ManyFloatsAsToChars) {
    // The fixed seed gives the same bit patterns on every run, so a failure repeats.
    std::mt19937 random(20);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        const float v = std::bit_cast<float>(bits(random));
        // An exponent field of all ones is infinity or NaN: 1 pattern in 256, so about 78 of the
        // 20000 are skipped.
        if (!std::isfinite(v)) continue;
        expect_same(v, false);
        expect_same(v, true);
    }
}

}  // namespace
}  // namespace veldor::cli
