// The field formatter against a plain reference: the formatter as it was
// first written (the C library's "%.15e" for every value, the output built
// piece by piece in strings), kept here unchanged. The faster formatter must
// give the same bytes for every value, field shape and image.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/error.h"
#include "console/sjis.h"
#include "console/using_format.h"

namespace veldor {
namespace {

// ===== The reference =====
namespace reference {

// Counts every position of a field, the point included, so 19 "#", a point and 4 "#" make 24 and
// still pass.
constexpr int kLongestField = 24;

// Stands for 0.DIGITS x 10^exponent: 2.5 is digits "25" with exponent 1, and 0.05 would be "5"
// with exponent -1. The first digit is not 0 and trailing zeros are dropped, so the number of
// digits says nothing about the precision asked for.
struct Decimal {
    std::string digits;  // empty for 0
    int exponent = 0;
};

// Takes the 16 significant digits that "%.15e" prints. The magnitude must be finite and not
// negative, because the code relies on the layout "d.ddde+xx" and scans for the 'e'.
Decimal expand(double magnitude) {
    Decimal d;
    if (magnitude == 0.0) return d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15e", magnitude);
    d.digits += buf[0];
    const char* p = buf + 2;
    while (*p != 'e') d.digits += *p++;
    // The printed exponent belongs to d.ddd. Moving the point in front of the first digit adds
    // one, so 1.5e+02 becomes "15" with exponent 3.
    d.exponent = std::atoi(p + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Rounds half up on the decimal digits, where keep counts from the first significant digit and may
// be zero or negative. The argument is a copy, so the caller's full expansion stays available for
// a second rounding.
Decimal round_to(Decimal d, int keep) {
    if (d.digits.empty()) return d;
    if (keep <= 0) {
        // With keep 0 the first digit is itself the one that decides. 0.5 with no decimals is "5"
        // with exponent 0 and becomes "1" with exponent 1, that is 1. With a negative keep a zero
        // stands in the deciding place, so the result is 0.
        if (keep == 0 && d.digits[0] >= '5') return {"1", d.exponent + 1};
        return {};
    }
    if (static_cast<int>(d.digits.size()) <= keep) return d;
    // The first dropped digit alone decides. 2.675f expands to 2.67499..., so keeping three digits
    // meets a 4 and gives 2.67.
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            // Every kept digit was 9 and has turned to 0. 99.99996f at four decimals keeps 999999,
            // and the carry makes it "1" with exponent 3 once the zeros are stripped, which is
            // 100.
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
    return d;
}

// Positions outside the stored digits are zeros of the number: a negative k lies between the point
// and the first digit of a small value, and a k past the end is a stripped trailing zero.
char digit_at(const Decimal& d, int k) {
    if (k < 0 || k >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[static_cast<std::size_t>(k)];
}

// Writes at least two digits, and a third from 100 on. x must not be negative; the caller writes
// the sign itself.
std::string two_digits(int x) {
    std::string s;
    if (x >= 100) s += static_cast<char>('0' + x / 100);
    s += static_cast<char>('0' + (x / 10) % 10);
    s += static_cast<char>('0' + x % 10);
    return s;
}

// Rounds to F decimals first and then picks one of three forms by the number of integer digits
// left: padded to the field, "%" with all digits, or "%" with an exponent. Rounding has to come
// first, since a carry can add the digit that no longer fits.
std::string format_field(float value, int P, int F, bool has_point) {
    // Taken from the value before rounding, so -0.00001 still shows as "-0.0000", while -0.0
    // compares equal to zero and gets no sign.
    const bool negative = value < 0.0f;
    const Decimal exact = expand(std::fabs(static_cast<double>(value)));
    // The digits to keep are those before the point, which the exponent counts, plus F behind it.
    // A small value has a negative exponent, and the sum may then be zero or less.
    const Decimal r = round_to(exact, exact.exponent + F);
    const int n = r.digits.empty() ? 0 : std::max(0, r.exponent);
    const int sign = negative ? 1 : 0;

    std::string integer;
    for (int k = 0; k < n; ++k) integer += digit_at(r, k);
    std::string fraction;
    if (has_point) {
        fraction += '.';
        for (int j = 0; j < F; ++j) fraction += digit_at(r, r.exponent + j);
    }

    if (n + sign <= P) {
        int blanks = P - n - sign;
        bool zero = false;
        // A value below 1 gets its leading 0 only if a position is free after the sign. In "##.##"
        // -0.5 shows as "-0.50", in "#.##" as "-.50".
        if (n == 0 && blanks >= 1) {
            --blanks;
            zero = true;
        }
        std::string out(static_cast<std::size_t>(blanks), ' ');
        if (negative) out += '-';
        out += zero ? std::string("0") : integer;
        return out + fraction;
    }
    // Up to four positions too many are still written out in full: 123456 in "##" has six digits
    // and stays "%123456", while a seventh digit moves it to the exponential form.
    if (n + sign - P <= 4) {
        return std::string("%") + (negative ? "-" : "") + integer + fraction;
    }
    // One integer position is set aside for the sign, and the rest hold digits.
    int m = P - 1;
    // For "#" and ".#" no digit at all would be left, so one is kept in front of the point.
    if (m + F == 0) m = 1;
    // Starts again from the unrounded expansion. Rounding r a second time could carry twice.
    const Decimal e = round_to(exact, m + F);
    // Uses the exponent after rounding, because a carry raises it. 123456789 in "####" keeps "123"
    // with exponent 9 and m 3, which gives "% 123E+06".
    const int x = e.exponent - m;
    std::string out = "%";
    out.append(static_cast<std::size_t>(std::max(0, P - m - sign)), ' ');
    if (negative) out += '-';
    for (int k = 0; k < m; ++k) out += digit_at(e, k);
    if (has_point) {
        out += '.';
        for (int j = 0; j < F; ++j) out += digit_at(e, m + j);
    }
    out += 'E';
    out += x < 0 ? '-' : '+';
    out += two_digits(std::abs(x));
    return out;
}

// The field covers the bytes from start up to, but not including, end.
struct Field {
    std::size_t start;
    std::size_t end;
    int P;
    int F;
    bool point;
};

// Tests for a field that begins exactly at i, which must lie inside the image. f is written only
// when the answer is true.
bool field_at(std::string_view image, std::size_t i, Field& f) {
    auto hashes = [&](std::size_t j) {
        std::size_t k = j;
        while (k < image.size() && image[k] == '#') ++k;
        return k;
    };
    if (image[i] == '#') {
        const std::size_t a = hashes(i);
        f = {i, a, static_cast<int>(a - i), 0, false};
        // A point straight after "#" belongs to the field even with no "#" behind it, so "##." has
        // a point and F 0.
        if (a < image.size() && image[a] == '.') {
            const std::size_t b = hashes(a + 1);
            f.point = true;
            f.F = static_cast<int>(b - a - 1);
            f.end = b;
        }
        return true;
    }
    // A point without "#" before it opens a field only when "#" follows. The point in "0.8037"
    // therefore stays text.
    if (image[i] == '.' && i + 1 < image.size() && image[i + 1] == '#') {
        const std::size_t b = hashes(i + 1);
        f = {i, b, 0, static_cast<int>(b - i - 1), true};
        return true;
    }
    return false;
}

// On true, pos stands at the start of the field and the caller must move it to f.end. On false,
// the image is used up and f is unchanged.
bool copy_literal(std::string_view image, std::size_t& pos, std::string& out, Field& f) {
    while (pos < image.size()) {
        const auto b = static_cast<unsigned char>(image[pos]);
        // A lead byte takes the next byte with it unexamined, so the "#" in "\x81#" is text and
        // not a field. A lone lead byte at the end is copied by itself.
        if (sjis::is_lead(b)) {
            out += image.substr(pos, std::min<std::size_t>(2, image.size() - pos));
            pos += 2;
            continue;
        }
        if (field_at(image, pos, f)) return true;
        out += image[pos++];
    }
    // The two-byte step can overshoot the end by one when the image ends in a lead byte.
    pos = image.size();
    return false;
}

std::string using_format(std::string_view image, std::span<const Single> values) {
    std::string out;
    std::size_t pos = 0;
    Field f{};
    for (const Single v : values) {
        if (!copy_literal(image, pos, out, f)) {
            // The rest of the image has been copied, so the next value starts over at the
            // beginning. If that pass finds no field either, the image has none, and stopping here
            // prevents an endless search.
            pos = 0;
            if (!copy_literal(image, pos, out, f)) throw Error{err::kBadArgument};
        }
        // Checked only when a value reaches the field, so an overlong field that no value reaches
        // raises nothing.
        if (f.P + f.F + (f.point ? 1 : 0) > kLongestField) throw Error{err::kBadArgument};
        out += format_field(v.value(), f.P, f.F, f.point);
        pos = f.end;
    }
    // Writes the text after the last value and stops before the next field: "a ## b ## c" with 1
    // gives "a  1 b ".
    copy_literal(image, pos, out, f);
    return out;
}

}  // namespace reference

// ===== Values =====

// Values of every kind a field meets: any bit pattern, every decade from
// 1e-6 to 1e10 with either sign, short decimals that lie next to a rounding
// boundary (2.675, 0.00005), and the values just around the largest number
// each width holds, where a field tips into its "%" forms.
std::vector<float> test_values() {
    // The fixed seed makes a failure repeatable from run to run.
    std::mt19937 rng(20240607);
    std::vector<float> v = {0.0f,     -0.0f,     1.0f,     -1.0f,         0.5f,           2.675f,
                            0.00005f, 99.99996f, 9.99995f, 3.4028235e38f, -3.4028235e38f, 1.17549435e-38f,
                            1.4e-45f, 1e-30f,    1e16f,    1e17f,         123456789.0f};
    std::uniform_int_distribution<std::uint32_t> bits(0, 0xFFFFFFFFu);
    for (int i = 0; i < 4000; ++i) {
        const float x = std::bit_cast<float>(bits(rng));
        // Infinities and NaN are left out, as the expansion needs a printed exponent.
        if (std::isfinite(x)) v.push_back(x);
    }
    std::uniform_real_distribution<double> decade(-6.0, 10.0);
    std::bernoulli_distribution negative(0.3);
    for (int i = 0; i < 6000; ++i) {
        const auto x = static_cast<float>(std::pow(10.0, decade(rng)));
        v.push_back(negative(rng) ? -x : x);
    }
    std::uniform_int_distribution<int> mantissa(0, 999999);
    std::uniform_int_distribution<int> places(0, 8);
    for (int i = 0; i < 6000; ++i) {
        const auto x = static_cast<float>(mantissa(rng) / std::pow(10.0, places(rng)));
        v.push_back(negative(rng) ? -x : x);
    }
    for (int P = 1; P <= 10; ++P) {
        for (int F = 0; F <= 4; ++F) {
            // The half-way point where rounding to F decimals carries into one more digit, 99.95
            // for P 2 and F 1. The same with P - 1 serves negative values, whose sign takes a
            // position. Times 1e4 and 1e5 it gives 999500 and 9995000, four and five digits too
            // many, on either side of the switch to the exponential form.
            const double edge = std::pow(10.0, P) - 0.5 * std::pow(10.0, -F);
            for (const double x : {edge, std::pow(10.0, P - 1) - 0.5 * std::pow(10.0, -F), edge * 1e4, edge * 1e5}) {
                const auto f = static_cast<float>(x);
                // The cast to float may land on either side of the edge, so both neighbours are
                // tried too.
                for (const float y : {f, std::nextafter(f, 0.0f), std::nextafter(f, HUGE_VALF)}) {
                    v.push_back(y);
                    v.push_back(-y);
                }
            }
        }
    }
    return v;
}

// ===== The expansion =====

// The expansion read from "%.15e" of the widened double.
std::string by_printf(float x) {
    // Zero has to leave early: all its digits are 0, and the loop that strips them would empty the
    // string.
    if (x == 0.0f) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15e", std::fabs(static_cast<double>(x)));
    std::string digits(1, buf[0]);
    // Fixed offsets of "%.15e": the 15 decimals start at 2, the 'e' is at 17, and the signed
    // exponent starts at 18.
    digits.append(buf + 2, 15);
    while (digits.back() == '0') digits.pop_back();
    return "0." + digits + "e" + std::to_string(std::atoi(buf + 18) + 1);
}

std::string text_of(const DecimalDigits& d) {
    if (d.count == 0) return "0";
    return "0." + std::string(d.digits, static_cast<std::size_t>(d.count)) + "e" + std::to_string(d.exponent);
}

// Floats whose exact value has 17 significant digits ending in 5: m / 2^k
// with m odd and m x 5^k of 17 digits. At 16 digits they lie exactly half
// way, where "%.15e" rounds to even; rounding half up would differ.
std::vector<float> ties() {
    // 5^40 needs 93 bits, more than a 64-bit integer holds.
    __extension__ typedef unsigned __int128 Wide;
    std::vector<float> t;
    std::mt19937 rng(7);
    Wide five = 1;
    for (int k = 1; k <= 40; ++k) {
        five *= 5;
        const Wide lo = (static_cast<Wide>(10000000000000000ULL) + five - 1) / five;  // 10^16 / 5^k, up
        const Wide hi = static_cast<Wide>(10000000000000000ULL) * 10 / five;          // 10^17 / 5^k
        // Integers below 2^24 are exact in binary32, so the later cast and the scaling by a power
        // of two lose nothing.
        const Wide top = std::min<Wide>(hi, Wide{1} << 24);
        // No m fits this k. The distribution must not be built with its lower bound above its
        // upper one.
        if (lo >= top) continue;
        std::uniform_int_distribution<std::uint64_t> pick(static_cast<std::uint64_t>(lo),
                                                          static_cast<std::uint64_t>(top - 1));
        for (int i = 0; i < 40; ++i) {
            // An odd m times 5^k ends in 5, while an even one would end in 0 and be no tie.
            // Setting the low bit can push m past the range, which the next line filters out.
            const std::uint64_t m = pick(rng) | 1;
            if (m >= top || static_cast<Wide>(m) * five >= static_cast<Wide>(10000000000000000ULL) * 10) continue;
            // m / 2^k equals m x 5^k / 10^k, so the value has exactly the digits of m x 5^k.
            t.push_back(std::ldexp(static_cast<float>(m), -k));
        }
    }
    return t;
}

TEST(UsingFormatReference, ExpansionIsTheCLibrarysIncludingExactTies) {
    const std::vector<float> tie = ties();
    // Keeps the loop below from passing on a list that the filters have left nearly empty.
    ASSERT_GT(tie.size(), 200u);
    int rounded_down_to_even = 0;
    for (const float x : tie) {
        const std::string want = by_printf(x);
        ASSERT_EQ(text_of(decimal_digits(x)), want) << std::hexfloat << x;
        // The expansion carries no sign, so the negated value must give the same text.
        ASSERT_EQ(text_of(decimal_digits(-x)), want) << std::hexfloat << -x;
        // a tie rounded half up would end in an odd digit
        if ((want[want.find('e') - 1] - '0') % 2 == 0) ++rounded_down_to_even;
    }
    EXPECT_GT(rounded_down_to_even, 0);
    for (const float x : test_values()) ASSERT_EQ(text_of(decimal_digits(x)), by_printf(x)) << std::hexfloat << x;
    // 13109 / 2^17 = 0.10001373291015625: the tie keeps its even 2.
    EXPECT_EQ(text_of(decimal_digits(13109.0f / 131072.0f)), "0.1000137329101562e0");
}

// ===== Fields and images =====

struct Shape {
    int P;
    int F;
    bool point;
};

// The shapes of the programs' images, and the rare ones an image may hold.
std::vector<Shape> shapes() {
    std::vector<Shape> s;
    for (const char* f : {"##.####",
                          "##.###",
                          "##.##",
                          "###.####",
                          "###.###",
                          "###.##",
                          "####.####",
                          "####.###",
                          "####.##",
                          "####",
                          "#####.###",
                          "######.###",
                          "######.##",
                          "######",
                          "#",
                          "##.",
                          ".#",
                          ".##",
                          ".####",
                          "###################.####",
                          "#######################"}) {
        const char* dot = std::strchr(f, '.');
        const auto len = static_cast<int>(std::strlen(f));
        // "##.####" has its point at 2 and length 7, which gives P 2 and F 7 - 2 - 1 = 4.
        s.push_back(dot ? Shape{static_cast<int>(dot - f), len - static_cast<int>(dot - f) - 1, true}
                        : Shape{len, 0, false});
    }
    return s;
}

TEST(UsingFormatReference, EveryShapeAndValueGivesTheReferenceBytes) {
    // These count the forms by the reference's text, so that a change to the values or shapes
    // cannot quietly leave one form untested.
    int normal = 0;
    int wide = 0;
    int exponential = 0;
    int failures = 0;
    const std::vector<float> values = test_values();
    for (const Shape& s : shapes()) {
        for (const float x : values) {
            const std::string want = reference::format_field(x, s.P, s.F, s.point);
            const std::string got = format_field(x, s.P, s.F, s.point);
            // the formatter's own yardstick, digit by digit, agrees as well
            const std::string kept = format_field_reference(x, s.P, s.F, s.point);
            if (got != want || kept != want) {
                ADD_FAILURE() << "P " << s.P << " F " << s.F << " point " << s.point << " value " << std::hexfloat << x
                              << ": \"" << got << "\" and \"" << kept << "\", reference \"" << want << "\"";
                // Ten mismatches are enough to show a pattern; a broken rule would otherwise
                // report thousands.
                if (++failures == 10) return;
            }
            if (want[0] != '%')
                ++normal;
            else if (want.find('E') == std::string::npos)
                ++wide;
            else
                ++exponential;
        }
    }
    // every form was met many times over
    EXPECT_GT(normal, 10000);
    EXPECT_GT(wide, 1000);
    EXPECT_GT(exponential, 10000);
}

TEST(UsingFormatReference, ImagesGiveTheReferenceBytes) {
    // Images of the programs, and images that end in a lone lead byte, hold
    // a point that is not a field, or have fewer fields than values.
    const std::vector<std::string> images = {
        sjis::from_utf8("       ##.####   ##.####    ##.####       ##.####       ##.####"),
        sjis::from_utf8("        ｈ ＝#####.### × 0.8037 × 10   × ######.##     × ####.##  "),
        sjis::from_utf8("    損失水頭 ｈ ＝ Ｉ × Ｌ ＝ ##.#### × #####.### ＝ ###.### "),
        sjis::from_utf8("        Ｑ ＝ 0.27853 × ####  × ##.###    × ##.####"),
        sjis::from_utf8("＃##.##．.# end. ") + "\x81",
        "a ## b ## c",
        "<##>",
        "x.#y##.z",
    };
    std::mt19937 rng(99);
    const std::vector<float> pool = test_values();
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    // One to six values per line, so some lines stop before the last field and others run through
    // the image more than once.
    std::uniform_int_distribution<int> count(1, 6);
    // Shared by all images and lines, so anything left over from a longer line would show up in a
    // shorter one.
    std::string scratch;
    for (const std::string& image : images) {
        // Line after line, also through the image taken apart beforehand,
        // about half the values as on the line before (a table's rows
        // repeat their pipe's D and n).
        const UsingImage taken_apart(image);
        // Empty at first, so the first line of each image draws all its values anew.
        std::vector<Single> last;
        for (int i = 0; i < 2000; ++i) {
            std::vector<Single> v(static_cast<std::size_t>(count(rng)));
            for (std::size_t j = 0; j < v.size(); ++j)
                v[j] = j < last.size() && (rng() & 1) ? last[j] : Single(pool[pick(rng)]);
            const std::string want = reference::using_format(image, v);
            ASSERT_EQ(using_format(image, v), want) << sjis::to_utf8(image);
            // The same taken_apart object serves all 2000 lines, so a result wrongly kept from an
            // earlier line would differ here.
            ASSERT_EQ(std::string(using_format_into(scratch, taken_apart, v)), want) << sjis::to_utf8(image);
            last = v;
        }
    }
    // Error 5 in the same places.
    for (const char* image : {"no field", "", "#########################", "\x81#"}) {
        const std::vector<Single> one = {Single(1.0f)};
        auto code = [&](auto&& f) {
            try {
                (void)f(image, one);
            } catch (const Error& e) {
                return e.code;
            }
            // 0 stands for no error, so a formatter that accepts an image the reference refuses
            // fails the comparison as well.
            return 0;
        };
        EXPECT_EQ(code([](std::string_view i, std::span<const Single> v) { return using_format(i, v); }),
                  code([](std::string_view i, std::span<const Single> v) { return reference::using_format(i, v); }))
            << image;
    }
}

}  // namespace
}  // namespace veldor
