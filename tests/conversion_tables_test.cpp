// The widths of the conversion screens' lines, from their tables.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/screen_registry.h"
#include "console/sjis.h"
#include "screen_kit/block.h"

namespace {

using veldor::literal_width;
using veldor::Op;
using veldor::Step;

const veldor::CalcScreen& conversion(int k) {
    return veldor::registry::screen_on(veldor::registry::MenuPlace::Conversions, k);
}

bool writes_text(const Step& o) { return o.op == Op::Line || o.op == Op::Text; }

TEST(ConversionTables, OnlyTwoTitlesRunPastTheScreen) {
    // Conversion 3's title is 83 columns and 6's is 81; every other drawn
    // text fits the 80 columns.
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE("conversion " + std::to_string(k));
        int overlong = 0;
        for (const Step& o : conversion(k).body) {
            if (!writes_text(o) || literal_width(o) <= 80) continue;
            ++overlong;
            const std::string marker = "    [ " + std::to_string(k) + " ]";
            EXPECT_EQ(std::string(o.text).rfind(marker, 0), 0u) << o.text;
            EXPECT_EQ(literal_width(o), k == 3 ? 83 : 81);
        }
        EXPECT_EQ(overlong, k == 3 || k == 6 ? 1 : 0);
    }
}

TEST(ConversionTables, PrintedTextsStayWithinTheLine) {
    // A printed text of 80 columns would bring an extra empty line on
    // paper: the long titles are broken in two for the printer.
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE("conversion " + std::to_string(k));
        for (const Step& o : conversion(k).printed) {
            if (!writes_text(o)) continue;
            EXPECT_LT(literal_width(o), 80) << o.text;
        }
    }
}

TEST(ConversionTables, EveryTextHasAShiftJisForm) {
    // A character without a Shift-JIS code would silently vanish from the
    // screen and the paper.
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE("conversion " + std::to_string(k));
        const veldor::CalcScreen& s = conversion(k);
        for (const veldor::Block block : {s.body, s.printed}) {
            for (const Step& o : block) {
                for (const char* t : {o.text, o.image, o.unit}) {
                    if (t == nullptr) continue;
                    EXPECT_EQ(veldor::sjis::to_utf8(veldor::sjis::from_utf8(t)), t);
                }
            }
        }
        for (const veldor::CalcKey& key : s.keys) {
            if (key.prompt == nullptr) continue;
            EXPECT_EQ(veldor::sjis::to_utf8(veldor::sjis::from_utf8(key.prompt)), key.prompt);
        }
    }
}

}  // namespace
