// Field images: how every number is written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "console/error.h"
#include "console/sjis.h"
#include "console/using_format.h"

namespace veldor {
namespace {

std::string fmt(const char* image_utf8, std::initializer_list<Single> v) {
    return sjis::to_utf8(using_format(sjis::from_utf8(image_utf8), v));
}

TEST(UsingFormat, OneValueInOneField) {
    struct Case {
        const char* image;
        float value;
        const char* out;
    } cases[] = {
        {"##.####", 0.5f, " 0.5000"},
        {"##.####", -0.5f, "-0.5000"},
        {"##.####", 0.05f, " 0.0500"},
        {"##.####", 0.0f, " 0.0000"},
        {"##.####", -0.00001f, "-0.0000"},
        {"##.####", 0.00001f, " 0.0000"},
        // 0.00005 is stored a little below 0.00005, so it rounds down.
        {"##.####", 0.00005f, " 0.0000"},
        {"##.####", 0.00007f, " 0.0001"},
        {"##.####", 99.99996f, "%100.0000"},
        {"##.####", -12.5f, "%-12.5000"},
        {"##.####", 123.456f, "%123.4560"},
        {"##.####", 12345678.0f, "% 1.2346E+07"},
        {"##.####", -1234567.0f, "%-1.2346E+06"},
        {"##.##", 2.675f, " 2.67"},
        {"####", 0.4f, "   0"},
        {"####", 0.5f, "   1"},
        {"####", -123.0f, "-123"},
        {"####", 12345.0f, "%12345"},
        {"####", 123456789.0f, "% 123E+06"},
        {"#####.###", 12345.678f, "12345.678"},
        {"####", 99.6f, " 100"},
        {"##.", 3.0f, " 3."},
        {"##.####", 3.4028235e38f, "% 3.4028E+38"},
        {"##.####", 1e-30f, " 0.0000"},
        {"##.####", -0.0f, " 0.0000"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt(c.image, {c.value}), c.out) << c.image << " " << c.value;
}

TEST(UsingFormat, LiteralTextAndSeveralFields) {
    // Digits, a point not followed by "#", and full-width text are literal.
    EXPECT_EQ(fmt("        ｈ ＝#####.### × 0.8037 × 10   × ######.##     × ####.##  ", {100.0f, 1000.0f, 5.0f}),
              "        ｈ ＝  100.000 × 0.8037 × 10   ×   1000.00     ×    5.00  ");
    EXPECT_EQ(fmt("    損失水頭 ｈ ＝ Ｉ × Ｌ ＝ ##.#### × #####.### ＝ ###.### ", {0.00507f, 1000.0f, 5.07f}),
              "    損失水頭 ｈ ＝ Ｉ × Ｌ ＝  0.0051 ×  1000.000 ＝   5.070 ");
    // A value that does not fit pushes the text after it to the right.
    EXPECT_EQ(fmt("[##.##]", {-12.5f}), "[%-12.50]");
    // After the last value only the text up to the next field is written.
    EXPECT_EQ(fmt("a ## b ## c", {1.0f}), "a  1 b ");
    // Past the end of the image, it starts again at its beginning.
    EXPECT_EQ(fmt("<##>", {1.0f, 2.0f}), "< 1>< 2>");
}

TEST(UsingFormat, BadImagesAreError5) {
    for (const char* image : {"no field here", "", "#########################"}) {
        try {
            (void)using_format(image, {Single(1.0f)});
            ADD_FAILURE() << image;
        } catch (const Error& e) {
            EXPECT_EQ(e.code, err::kBadArgument) << image;
        }
    }
    // 24 characters is still a field.
    EXPECT_EQ(using_format("###################.####", {Single(1.0f)}).size(), 24u);
}

// An image taken apart beforehand writes what the image itself writes,
// through one kept buffer for images of any length, and refuses the same
// images with error 5.
TEST(UsingFormat, ImageTakenApartBeforehand) {
    struct Case {
        const char* image;
        std::vector<Single> values;
    } cases[] = {
        {"       ##.####   ##.####    ##.####       ##.####       ##.####", {0.2f, 0.013f, 0.0011f, 0.0f, -7.25f}},
        {"        ｈ ＝#####.### × 0.8037 × 10   × ######.##     × ####.##  ", {100.0f, 1000.0f, 5.0f}},
        {"[##.##]", {-12.5f}},
        {"a ## b ## c", {1.0f}},
        {"<##>", {1.0f, 2.0f, 3.0f}},
        {"#.#", {1e30f}},
    };
    std::string scratch;
    for (const Case& c : cases) {
        const std::string image = sjis::from_utf8(c.image);
        const UsingImage taken_apart(image);
        EXPECT_EQ(taken_apart.text(), image);
        EXPECT_EQ(std::string(using_format_into(scratch, taken_apart, c.values)), using_format(image, c.values))
            << c.image;
    }
    // Line after line, a field keeps what it showed only for the very same
    // value: 0.00005 is stored just below 0.00005, the next float just
    // above it, and the two round apart.
    const UsingImage field("##.####");
    const float below = 0.00005f, above = std::nextafter(0.00005f, 1.0f);
    const std::pair<float, const char*> lines[] = {
        {below, " 0.0000"}, {below, " 0.0000"}, {above, " 0.0001"},
        {below, " 0.0000"}, {-0.0f, " 0.0000"}, {-below, "-0.0000"},
    };
    for (const auto& [value, shown] : lines) {
        const Single v[] = {value};
        EXPECT_EQ(std::string(using_format_into(scratch, field, v)), shown) << value;
    }
    for (const char* image : {"no field here", "#########################"}) {
        const UsingImage taken_apart(image);
        const Single one[] = {1.0f};
        try {
            (void)using_format_into(scratch, taken_apart, one);
            ADD_FAILURE() << image;
        } catch (const Error& e) {
            EXPECT_EQ(e.code, err::kBadArgument) << image;
        }
    }
}

TEST(ImageFields, TheFieldsTheFormatterFills) {
    // Each field as using_format takes it: a lone "." is text, ".##" has no
    // integer positions, "#." a point and no decimals; a full-width
    // character is text whatever its bytes.
    const std::string image = sjis::from_utf8("Ｄ＝##.#### m.  ### ．.##%#. x");
    const std::vector<FieldImage> fields = image_fields(image);
    const std::vector<std::tuple<int, int, bool>> want = {{2, 4, true}, {3, 0, false}, {0, 2, true}, {1, 0, true}};
    ASSERT_EQ(fields.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(std::tuple(fields[i].P, fields[i].F, fields[i].point), want[i]) << "field " << i;
    }
    // The fields filled agree with them: a value per field and nothing left.
    EXPECT_EQ(fmt("Ｄ＝##.#### m.  ### ．.##%#. x", {1.5f, 12.0f, 0.25f, 3.0f}), "Ｄ＝ 1.5000 m.   12 ．.25%3. x");
    EXPECT_TRUE(image_fields(sjis::from_utf8("項目 . 番号")).empty());
}

}  // namespace
}  // namespace veldor
