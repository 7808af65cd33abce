/*
 * Turns one typed Shift-JIS line into either a text or a single-precision number. Both readings
 * first cut the line into whole characters, so that no test ever lands on half of a full-width
 * one. A number then takes two steps: number_text checks the grammar and builds a canonical
 * decimal string, and parse_number_line rounds that string. UTF-8 input from elsewhere goes
 * through number_line_from_utf8 first, whose result is a line that these two can read.
 */
#include "console/line_parse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "console/sjis.h"
#include "console/utf8.h"

namespace veldor {

namespace {

// One character of a line: one byte, or a lead and a trail byte.
struct Char {
    std::string_view bytes;
    bool is(char c) const { return bytes.size() == 1 && bytes[0] == c; }
    bool full_space() const { return bytes == "\x81\x40"; }
    bool blank() const { return is(' ') || is('\t') || full_space(); }
};

// The pieces are views into s, so its bytes must outlive the result. Searching the raw bytes
// instead could go wrong: in 0x83 0x81 0x40 the last two bytes look like a full-width space, but
// 0x81 is a trail byte there and 0x40 is a plain @.
std::vector<Char> split(std::string_view s) {
    std::vector<Char> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sjis::char_size(s, i);
        out.push_back({s.substr(i, n)});
        i += n;
    }
    return out;
}

// The half-width form of a full-width character, or 0 when it has none.
char half_form(const Char& c) {
    // Single bytes pass unchecked, since the grammar in number_text refuses those it does not
    // know.
    if (c.bytes.size() == 1) return c.bytes[0];
    const char32_t cp =
        sjis::to_unicode(static_cast<unsigned char>(c.bytes[0]), static_cast<unsigned char>(c.bytes[1]));
    if (cp == U'\u3000') return ' ';
    // Full-width A, U+FF21, gives 0xFF21 - 0xFF01 + 0x21 = 0x41.
    if (cp >= U'\uFF01' && cp <= U'\uFF5E') return static_cast<char>(cp - 0xFF01 + 0x21);
    return 0;
}

}  // namespace

std::optional<std::string> parse_text_line(std::string_view line) {
    const std::vector<Char> chars = split(line);
    std::size_t i = 0;
    while (i < chars.size() && chars[i].blank()) ++i;
    std::string text;
    // Within quotes, commas and outer blanks belong to the text, and a missing closing quote lets
    // it run to the end of the line.
    if (i < chars.size() && chars[i].is('"')) {
        ++i;
        while (i < chars.size() && !chars[i].is('"')) text += chars[i++].bytes;
        if (i < chars.size()) ++i;  // the closing quote
        while (i < chars.size() && chars[i].blank()) ++i;
        if (i < chars.size()) return std::nullopt;
        return text;
    }
    std::size_t end = i;
    while (end < chars.size() && !chars[end].is(',')) ++end;
    if (end < chars.size()) return std::nullopt;  // a comma and more
    std::size_t last = end;
    while (last > i && chars[last - 1].blank()) --last;
    for (std::size_t k = i; k < last; ++k) text += chars[k].bytes;
    return text;
}

DecimalText number_text(std::string_view line) {
    // Half-width forms, blanks dropped.
    std::string s;
    for (const Char& c : split(line)) {
        const char h = half_form(c);
        if (h == ' ' || h == '\t') continue;
        if (h == 0) return {NumberStatus::Rejected, {}};
        s += h;
    }
    // The grammar, written out so that nothing beyond it is taken.
    std::string number;  // the canonical form handed to the converter
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    bool digits = false;
    bool point = false;
    std::string mantissa;
    while (i < s.size()) {
        if (s[i] >= '0' && s[i] <= '9') {
            mantissa += s[i++];
            digits = true;
        } else if (s[i] == '.' && !point) {
            mantissa += s[i++];
            point = true;
        } else {
            break;
        }
    }
    std::string exponent;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent += s[i++];
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') exponent += s[i++];
    }
    // This test comes before the one for digits, so that a line such as "x" is rejected and does
    // not read as 0.
    if (i != s.size()) return {NumberStatus::Rejected, {}};
    if (!digits) return {NumberStatus::Ok, {}};  // empty, a sign or a point alone
    number += mantissa;
    // An exponent without digits is dropped, so "1E+" gives "1", while "-1.5D+3" gives "-1.5e+3".
    if (!exponent.empty() && exponent != "+" && exponent != "-") number += "e" + exponent;
    return {NumberStatus::Ok, number};
}

std::optional<std::string> number_line_from_utf8(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t at = i + 1;
        const utf8::Decoded d = utf8::read(static_cast<unsigned char>(utf8[i]), [&]() -> int {
            return at < utf8.size() ? static_cast<unsigned char>(utf8[at++]) : -1;
        });
        if (!d.ok) return std::nullopt;
        const std::size_t size = at - i;
        // The size tests admit only the shortest encoding of each character.
        if (d.cp < 0x80 && size == 1)
            out += static_cast<char>(d.cp);
        else if (d.cp == U'\u3000' && size == 3)
            out += ' ';
        else if (d.cp >= U'\uFF01' && d.cp <= U'\uFF5E' && size == 3)
            out += static_cast<char>(d.cp - 0xFF01 + 0x21);
        else
            return std::nullopt;
        i = at;
    }
    return out;
}

NumberResult parse_number_line(std::string_view line) {
    const DecimalText t = number_text(line);
    if (t.status != NumberStatus::Ok) return {t.status, 0.0f};
    if (t.text.empty()) return {NumberStatus::Ok, 0.0f};
    errno = 0;
    const float v = std::strtof(t.text.c_str(), nullptr);
    // The grammar lets no "inf" through, so an infinity here means a value too large for a float,
    // such as 1e39.
    if (std::isinf(v)) return {NumberStatus::Overflow, 0.0f};
    // A zero of either sign reads as 0.
    return {NumberStatus::Ok, v == 0.0f ? 0.0f : v};
}

}  // namespace veldor
