// Shift-JIS text: byte rules and conversion at the edges.
//
// Inside the console model every text is Shift-JIS (code page 932), as the
// screens, key strings and printer of the programs count it: a byte in
// 0x81-0x9F or 0xE0-0xFC starts a two-byte full-width character, two columns
// wide; every other byte is one half-width column. Texts are converted only
// where they meet the outside: the source's UTF-8 literals, typed keys, the
// terminal, the headless dump and the printer.
//
// The full-width bar that draws fraction bars (0x86 0xA2) has no code in
// page 932; it is U+2500 outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veldor::sjis {

inline constexpr unsigned char kBarLead = 0x86;
inline constexpr unsigned char kBarTrail = 0xA2;

constexpr bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The step from one character to the next: the bytes of the character that
// starts at s[i], 2 for a lead byte and its trail byte, otherwise 1 (a lead
// byte alone at the very end is a step of 1).
constexpr std::size_t char_size(std::string_view s, std::size_t i) {
    return is_lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Width in screen columns, counting a full-width character as two. A lead
// byte at the very end counts as one column.
int width(std::string_view s);

// UTF-8 to Shift-JIS. Characters with no Shift-JIS code are dropped.
std::string from_utf8(std::string_view utf8);

// Shift-JIS to UTF-8. A byte pair with no character becomes U+FFFD.
std::string to_utf8(std::string_view sjis);
// The same, appended to out: no string of its own.
void append_as_utf8(std::string& out, std::string_view sjis);

// The Unicode code point of one character: a single byte or a lead and a
// trail byte (trail is ignored for single bytes). 0 when there is none.
char32_t to_unicode(unsigned char lead, unsigned char trail);

// The Shift-JIS code of one code point: 0 when there is none; below 0x100 a
// single byte, otherwise lead << 8 | trail.
std::uint16_t from_unicode(char32_t cp);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// A UTF-8 literal of the source, converted once and kept: screen tables hold
// their texts as written in UTF-8 and hand the console the Shift-JIS form.
const std::string& lit(const char* utf8);

}  // namespace veldor::sjis
