// Field images over arbitrary float values and images.
//
// The first byte chooses one of two runs:
// - field: one value (any finite float) in one field of P integer positions
//   and F decimals. The result is the reference formatter's, byte for byte;
//   it is exactly the field's width, or starts with
//   "%"; it is made only of blanks, digits, "-", ".", "%", "E" and "+", and
//   so never shows NaN or infinity; read back as a number it is the value
//   within half a unit of its last digit; the "%" forms have the shapes and
//   are used exactly where the rules for a value too wide put them;
// - image: one to four values in an image built from pieces (runs of "#",
//   points, digits, blanks, full-width characters, a lone lead byte). The
//   result must be the literal text and the fields in the order the rules
//   give (the image started again when the values outlast it; after the last
//   value, the text up to the next field), or error 5 where the image has no
//   field or a field wider than 24.
#include <cmath>
#include <optional>
#include <vector>

#include "console/error.h"
#include "console/using_format.h"
#include "fuzz_check.h"

namespace {

// ===== One field =====

long double ten_to(int e) { return std::pow(10.0L, static_cast<long double>(e)); }

bool all_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Half a unit of the last digit, and what the 16-digit expansion may add
// (half a unit of its 16th digit: up to 5e-16 of the value).
bool close_enough(long double shown, float value, int last_place) {
    const long double v = static_cast<long double>(value);
    const long double slack = 0.5L * ten_to(last_place) + std::fabs(v) * 1e-15L + 1e-300L;
    return std::fabs(shown - v) <= slack;
}

// "[-]digits[.decimals]" with exactly F decimals when the field has a point.
struct Number {
    bool negative = false;
    std::string integer;
    std::string decimals;
};
std::optional<Number> read_number(std::string_view s, int F, bool point) {
    Number n;
    if (!s.empty() && s[0] == '-') {
        n.negative = true;
        s.remove_prefix(1);
    }
    const std::size_t dot = s.find('.');
    n.integer = std::string(s.substr(0, dot));
    if (!all_digits(n.integer)) return std::nullopt;
    if (dot == std::string_view::npos) {
        if (point) return std::nullopt;
        return n;
    }
    if (!point) return std::nullopt;
    n.decimals = std::string(s.substr(dot + 1));
    if (!all_digits(n.decimals) || static_cast<int>(n.decimals.size()) != F) return std::nullopt;
    return n;
}
long double value_of(const Number& n) {
    const std::string text = (n.integer.empty() ? "0" : n.integer) + "." + n.decimals + "0";
    const long double m = std::strtold(text.c_str(), nullptr);
    return n.negative ? -m : m;
}

void one_field(fuzz::Input& in) {
    const bool point = in.byte() & 1;
    const int P = in.byte() % 25;
    const int F = point ? in.byte() % 25 : 0;
    if (P + F + (point ? 1 : 0) > 24) return;  // not a field of any image
    if (P + F == 0) return;                    // a field has at least one "#"
    const float v = in.f32();
    if (!std::isfinite(v)) return;  // no NaN or infinity ever leaves arithmetic

    const std::string out = veldor::format_field(v, P, F, point);
    FUZZ_CHECK(out == veldor::format_field_reference(v, P, F, point),
               "the fast formatter writes what the reference writes");
    const int width = P + (point ? 1 + F : 0);
    const bool negative = v < 0.0f;
    for (char c : out)
        FUZZ_CHECK(c == ' ' || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '%' || c == 'E' || c == '+',
                   "a field holds only blanks, digits, sign, point, % and exponent");
    FUZZ_CHECK(static_cast<int>(out.size()) == width || (!out.empty() && out[0] == '%'),
               "a field is exactly its width or starts with %");

    if (out[0] != '%') {
        const std::size_t first = out.find_first_not_of(' ');
        FUZZ_CHECK(first != std::string::npos, "a field shows a number");
        const auto n = read_number(std::string_view(out).substr(first), F, point);
        FUZZ_CHECK(n.has_value(), "a field is blanks, a sign, digits, point and F decimals");
        FUZZ_CHECK(n->negative == negative, "a field shows the sign of a value below 0, and only then");
        if (n->integer.empty())
            FUZZ_CHECK(P - (negative ? 1 : 0) == 0, "a value below 1 shows a 0 where there is room");
        FUZZ_CHECK(n->integer.size() <= 1 || n->integer[0] != '0', "no leading zeros");
        FUZZ_CHECK(close_enough(value_of(*n), v, -F), "a field shows the value rounded to its decimals");
        return;
    }

    const std::string_view body = std::string_view(out).substr(1);
    const std::size_t e = body.find('E');
    if (e == std::string_view::npos) {
        // Too wide by 1 to 4 positions: the number without blanks.
        const int extra = static_cast<int>(out.size()) - 1 - width;
        FUZZ_CHECK(extra >= 1 && extra <= 4, "the % form without exponent is 1 to 4 positions too wide");
        const auto n = read_number(body, F, point);
        FUZZ_CHECK(n.has_value(), "the % form is a sign, digits, point and F decimals");
        FUZZ_CHECK(n->negative == negative, "the % form shows the sign of a value below 0");
        // Integer digits only for a value of 1 or more (there is no blank
        // to give way to a 0), and no leading zero.
        FUZZ_CHECK(n->integer.empty() || n->integer[0] != '0', "the % form has no leading zero");
        FUZZ_CHECK(close_enough(value_of(*n), v, -F), "the % form shows the value rounded to its decimals");
        return;
    }

    // Too wide by more than 4: exponential form.
    const std::string_view mant = body.substr(0, e);
    const std::string_view expo = body.substr(e + 1);
    FUZZ_CHECK(expo.size() >= 3 && expo.size() <= 4 && (expo[0] == '+' || expo[0] == '-') && all_digits(expo.substr(1)),
               "the exponent is a sign and two or three digits");
    const int x = std::atoi(std::string(expo.substr(1)).c_str()) * (expo[0] == '-' ? -1 : 1);
    const std::size_t first = mant.find_first_not_of(' ');
    FUZZ_CHECK(first != std::string_view::npos, "the exponential form shows a number");
    const auto n = read_number(mant.substr(first), F, point);
    FUZZ_CHECK(n.has_value(), "the exponential form is blanks, a sign, digits, point and F decimals");
    FUZZ_CHECK(n->negative == negative, "the exponential form shows the sign of a value below 0");
    if (P >= 2) {
        FUZZ_CHECK(first == (negative ? 0u : 1u), "one blank stands for the sign of a positive value");
        FUZZ_CHECK(static_cast<int>(n->integer.size()) == P - 1 && n->integer[0] != '0',
                   "P - 1 significant digits before the point");
    }
    FUZZ_CHECK(close_enough(value_of(*n) * ten_to(x), v, x - F), "the exponential form shows the value");
    // Used only when the rounded value has more than P + 4 integer
    // positions, counting the sign.
    const long double threshold = ten_to(P + 4 - (negative ? 1 : 0));
    FUZZ_CHECK(std::fabs(static_cast<long double>(v)) * (1 + 1e-15L) + 0.5L * ten_to(-F) >= threshold,
               "the exponential form only for a value more than 4 positions too wide");
}

// ===== Whole images =====

struct Field {
    std::size_t end;
    int P;
    int F;
    bool point;
};

std::size_t hashes(std::string_view img, std::size_t i) {
    while (i < img.size() && img[i] == '#') ++i;
    return i;
}

// The field that starts at i: "#..." with an optional "." and more "#", or
// ".#...".
std::optional<Field> field_at(std::string_view img, std::size_t i) {
    if (img[i] == '#') {
        const std::size_t a = hashes(img, i);
        if (a < img.size() && img[a] == '.') {
            const std::size_t b = hashes(img, a + 1);
            return Field{b, static_cast<int>(a - i), static_cast<int>(b - a - 1), true};
        }
        return Field{a, static_cast<int>(a - i), 0, false};
    }
    if (img[i] == '.' && i + 1 < img.size() && img[i + 1] == '#') {
        const std::size_t b = hashes(img, i + 1);
        return Field{b, 0, static_cast<int>(b - i - 1), true};
    }
    return std::nullopt;
}

// Literal text from pos up to the next field, which it returns; a
// full-width character is copied whole and never looked into.
std::optional<Field> literal(std::string_view img, std::size_t& pos, std::string& out) {
    while (pos < img.size()) {
        if (fuzz::lead_byte(static_cast<unsigned char>(img[pos]))) {
            out += img.substr(pos, 2);
            pos = std::min(pos + 2, img.size());
            continue;
        }
        if (auto f = field_at(img, pos)) return f;
        out += img[pos++];
    }
    return std::nullopt;
}

// The expected result, or nothing for error 5.
std::optional<std::string> expected_image(std::string_view img, const std::vector<float>& values) {
    std::string out;
    std::size_t pos = 0;
    for (float v : values) {
        std::optional<Field> f = literal(img, pos, out);
        if (!f) {
            pos = 0;
            f = literal(img, pos, out);
            if (!f) return std::nullopt;
        }
        if (f->P + f->F + (f->point ? 1 : 0) > 24) return std::nullopt;
        out += veldor::format_field(v, f->P, f->F, f->point);
        pos = f->end;
    }
    literal(img, pos, out);
    return out;
}

void image(fuzz::Input& in) {
    const int count = in.byte() % 4 + 1;
    std::vector<float> values;
    std::vector<veldor::Single> singles;
    for (int i = 0; i < count; ++i) {
        float v = in.f32();
        if (!std::isfinite(v)) v = 0.0f;
        values.push_back(v);
        singles.emplace_back(v);
    }
    static const char* const pieces[] = {"#", "##", "####", ".",        ".",        " ",    "0", "5",
                                         "x", "-",  "%",    "\x81\x7e", "\x82\x60", "\x81", "E", "#########"};
    std::string img;
    while (!in.empty()) img += pieces[in.byte() % 16];

    const std::optional<std::string> want = expected_image(img, values);
    std::string got;
    try {
        got = veldor::using_format(img, singles);
    } catch (const veldor::Error& e) {
        FUZZ_CHECK(e.code == 5, "a bad image is error 5");
        FUZZ_CHECK(!want.has_value(), "error 5 only for an image without a field or with a field wider than 24");
        return;
    }
    FUZZ_CHECK(want.has_value(), "an image without a field, or with a field wider than 24, is error 5");
    FUZZ_CHECK(got == *want, "the image gives its literal text and fields in order");
    std::string lower;
    for (char c : got) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    FUZZ_CHECK(lower.find("nan") == std::string::npos && lower.find("inf") == std::string::npos,
               "no NaN or infinity text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    if (in.byte() & 1)
        image(in);
    else
        one_field(in);
    return 0;
}
