// The checked-in code tables agree with the C library's CP932 converter,
// character by character, wherever that converter is installed.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>

#include "../tools/cp932_converter.h"
#include "console/sjis.h"

namespace veldor {
namespace {

TEST(Cp932Tables, AgreeWithTheCLibrarysConverter) {
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP932 converter on this machine";
    int checked = 0;
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<unsigned char>(b);
        if (sjis::is_lead(u)) continue;
        const char c = static_cast<char>(b);
        EXPECT_EQ(sjis::to_unicode(u, 0), cp932_by_converter(cd, &c, 1)) << "byte " << b;
        ++checked;
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!sjis::is_lead(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F || (lead == sjis::kBarLead && trail == sjis::kBarTrail)) continue;
            const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const char32_t want = cp932_by_converter(cd, two, 2);
            ASSERT_EQ(sjis::to_unicode(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)), want)
                << std::hex << "code " << (lead << 8 | trail);
            // Back again: to this code or to the lowest code of the same character.
            if (want != 0 && want != U'\u2500') {
                const std::uint16_t back = sjis::from_unicode(want);
                EXPECT_LE(back, lead << 8 | trail);
                EXPECT_EQ(
                    sjis::to_unicode(static_cast<unsigned char>(back >> 8), static_cast<unsigned char>(back & 0xFF)),
                    want);
            }
            ++checked;
        }
    }
    iconv_close(cd);
    EXPECT_GT(checked, 10000);
}

// Every code point the reverse table gives a code comes back from that code:
// no stray entry in a block, whatever the code point.
TEST(Cp932Tables, EveryCodeGoesBackToItsCodePoint) {
    int codes = 0;
    for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        const std::uint16_t code = sjis::from_unicode(cp);
        if (code == 0) continue;
        ++codes;
        const auto lead = static_cast<unsigned char>(code < 0x100 ? code : code >> 8);
        const auto trail = static_cast<unsigned char>(code < 0x100 ? 0 : code & 0xFF);
        ASSERT_EQ(code < 0x100, !sjis::is_lead(lead)) << std::hex << "U+" << static_cast<unsigned>(cp);
        ASSERT_EQ(sjis::to_unicode(lead, trail), cp) << std::hex << "U+" << static_cast<unsigned>(cp);
    }
    EXPECT_EQ(codes, 9396);  // every character of page 932 and the bar, once (code point 0 has none)
}

TEST(Cp932Tables, TheBarIsOurs) {
    EXPECT_EQ(sjis::to_unicode(sjis::kBarLead, sjis::kBarTrail), U'\u2500');
    EXPECT_EQ(sjis::from_unicode(U'\u2500'), sjis::kBarLead << 8 | sjis::kBarTrail);
    // A character outside the tables gives 0.
    EXPECT_EQ(sjis::from_unicode(U'\U0001F600'), 0);
    EXPECT_EQ(sjis::to_utf8(sjis::from_utf8("管径（ｍ）")), "管径（ｍ）");
}

}  // namespace
}  // namespace veldor
