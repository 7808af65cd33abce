// Typed lines as read_line and read_number read them, over arbitrary bytes.
//
// Both readers are checked against small readers written here from the
// rules of line input: a text is the run of whole characters after the
// leading blanks (up to a comma, or between double quotes); a number is the
// half-width form of the line, blanks removed, matching
//   [+-] (digit | at most one ".")* [ (E|e|D|d) [+-] digit* ]
// and converted to the nearest float, too large a value being an overflow.
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "console/line_parse.h"
#include "fuzz_check.h"

namespace {

// The characters of a line: a lead byte with the byte after it, or one byte.
std::vector<std::string_view> characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = fuzz::lead_byte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool blank(std::string_view c) { return c == " " || c == "\t" || c == "\x81\x40"; }

std::string join(const std::vector<std::string_view>& chars, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t k = from; k < to; ++k) s += chars[k];
    return s;
}

// ----- read_line -----

void check_text(std::string_view line) {
    const std::vector<std::string_view> chars = characters(line);
    const std::size_t n = chars.size();
    std::size_t i = 0;
    while (i < n && blank(chars[i])) ++i;

    std::optional<std::string> expected;
    std::size_t from = i;
    std::size_t to = i;
    if (i < n && chars[i] == "\"") {
        from = i + 1;
        to = from;
        while (to < n && chars[to] != "\"") ++to;
        std::size_t after = to < n ? to + 1 : n;
        while (after < n && blank(chars[after])) ++after;
        if (after == n) expected = join(chars, from, to);
    } else {
        std::size_t end = i;
        while (end < n && chars[end] != ",") ++end;
        to = end;
        while (to > from && blank(chars[to - 1])) --to;
        if (end == n) expected = join(chars, from, to);
    }

    const std::optional<std::string> got = veldor::parse_text_line(line);
    FUZZ_CHECK(got.has_value() == expected.has_value(),
               "read_line accepts exactly the lines without anything after the text");
    if (!got) return;
    FUZZ_CHECK(*got == *expected, "read_line returns the text between the blanks, or between the quotes");
    // The text is a run of whole characters of the line: splitting it alone
    // gives the same characters, so no full-width character lost a half.
    const std::vector<std::string_view> again = characters(*got);
    FUZZ_CHECK(again.size() == to - from, "the text splits no full-width character");
    for (std::size_t k = 0; k < again.size(); ++k)
        FUZZ_CHECK(again[k] == chars[from + k], "the text splits no full-width character");
}

// ----- read_number -----

// The half-width form of one character as far as numbers care: a digit,
// sign, point, exponent letter or blank, else 0.
char number_form(std::string_view c) {
    if (c.size() == 1) {
        const char b = c[0];
        if (b == '\t') return ' ';
        return static_cast<unsigned char>(b) < 0x80 ? b : 0;
    }
    const auto lead = static_cast<unsigned char>(c[0]);
    const auto trail = static_cast<unsigned char>(c[1]);
    if (lead == 0x81) {
        switch (trail) {
            case 0x40: return ' ';  // full-width space
            case 0x44: return '.';  // ．
            case 0x7B: return '+';  // ＋
            case 0x7C: return '-';  // －
            default: return 0;
        }
    }
    if (lead == 0x82) {
        if (trail >= 0x4F && trail <= 0x58) return static_cast<char>('0' + (trail - 0x4F));
        if (trail == 0x63) return 'D';
        if (trail == 0x64) return 'E';
        if (trail == 0x84) return 'd';
        if (trail == 0x85) return 'e';
    }
    return 0;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

void check_number(std::string_view line) {
    std::string s;
    bool foreign = false;  // a character that is no part of any number
    for (std::string_view c : characters(line)) {
        const char h = number_form(c);
        if (h == ' ') continue;
        if (h == 0) foreign = true;
        s += h;
    }

    // Match the grammar.
    std::size_t i = 0;
    std::string mantissa;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') mantissa += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    while (i < s.size() && (digit(s[i]) || (s[i] == '.' && !point))) {
        digits = digits || digit(s[i]);
        point = point || s[i] == '.';
        mantissa += s[i++];
    }
    std::string exponent;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ++i;
        std::string sign;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++];
        while (i < s.size() && digit(s[i])) exponent += s[i++];
        if (!exponent.empty()) exponent = sign + exponent;
    }
    const bool fits = !foreign && i == s.size();

    const veldor::NumberResult r = veldor::parse_number_line(line);
    if (!fits) {
        FUZZ_CHECK(r.status == veldor::NumberStatus::Rejected, "a line outside the number grammar is rejected");
        return;
    }
    FUZZ_CHECK(r.status != veldor::NumberStatus::Rejected, "a line of the number grammar is never rejected");
    if (r.status == veldor::NumberStatus::Ok) FUZZ_CHECK(std::isfinite(r.value), "an accepted number is finite");
    if (!digits) {
        FUZZ_CHECK(r.status == veldor::NumberStatus::Ok && r.value == 0.0f && !std::signbit(r.value),
                   "an empty line, a sign or a point alone reads as 0");
        return;
    }

    const std::string text = mantissa + (exponent.empty() ? "" : "e" + exponent);
    float nearest = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), nearest);
    FUZZ_CHECK(end == text.data() + text.size(), "the checker's own conversion took the whole number");
    if (ec == std::errc()) {
        FUZZ_CHECK(r.status == veldor::NumberStatus::Ok, "a number within the float range is accepted");
        if (nearest == 0.0f) nearest = 0.0f;  // a zero of either sign reads as 0
        FUZZ_CHECK(std::memcmp(&r.value, &nearest, sizeof nearest) == 0, "a number reads as the nearest float");
        return;
    }
    // Out of range: too large, or so small that it rounds to 0.
    const double magnitude = std::fabs(std::strtod(text.c_str(), nullptr));
    if (magnitude >= 1.0) {
        FUZZ_CHECK(r.status == veldor::NumberStatus::Overflow, "a number beyond the float range is an overflow");
    } else {
        FUZZ_CHECK(r.status == veldor::NumberStatus::Ok && r.value == 0.0f && !std::signbit(r.value),
                   "a number too small for a float reads as 0");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    check_text(line);
    check_number(line);
    return 0;
}
