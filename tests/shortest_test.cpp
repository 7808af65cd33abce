// The shortest decimals (the command line's and the digits view's), made
// without floating-point to_chars (the browser edition's library lacks it),
// are the text to_chars gives. bench/shortest_check runs the same
// comparison over every float.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "console/shortest.h"

namespace {

template <typename T>
std::string by_to_chars(T v) {
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <typename T>
std::string portable(T v) {
    std::string s;
    veldor::append_shortest(s, v);
    return s;
}

TEST(Shortest, FloatsAsToCharsWritesThem) {
    // A spread over every exponent and sign, the powers of two (where the
    // gap below is half the gap above), the ends of the range.
    int checked = 0;
    for (std::uint64_t bits = 0; bits < 0x100000000ull; bits += 40009) {
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(portable(v), by_to_chars(v)) << "bits " << bits;
        ++checked;
    }
    EXPECT_GT(checked, 100000);
    for (int e = -149; e <= 127; ++e) {
        const float v = std::ldexp(1.0f, e);
        ASSERT_EQ(portable(v), by_to_chars(v)) << "2^" << e;
        ASSERT_EQ(portable(-std::nextafter(v, 0.0f)), by_to_chars(-std::nextafter(v, 0.0f))) << "2^" << e;
    }
    for (const float v : {0.0f, -0.0f, 0.3f, 0.0005f, 1e-6f, 16777216.0f, 1e10f, 3.4028235e38f, 1.17549435e-38f})
        EXPECT_EQ(portable(v), by_to_chars(v));
}

TEST(Shortest, DoublesAsToCharsWritesThem) {
    std::uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 50000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const double v = std::bit_cast<double>(x);
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(portable(v), by_to_chars(v)) << "bits " << x;
    }
    for (const double v : {0.0, 60.0 * 0.0005, 1.0 / 3.0, 1e23, 5e-324, 1.7976931348623157e308})
        EXPECT_EQ(portable(v), by_to_chars(v));
}

}  // namespace
