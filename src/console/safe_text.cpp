#include "console/safe_text.h"

#include <cstdio>

namespace veldor {

namespace {

// The length of the UTF-8 character at the start of `s` and its code point,
// or 0 when the bytes there are not one (bad lead, missing or bad trail,
// overlong form, surrogate, beyond U+10FFFF).
std::size_t utf8_char(std::string_view s, char32_t& cp) {
    const auto b = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    char32_t least = 0;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, cp = b & 0x1F, least = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, cp = b & 0x0F, least = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, cp = b & 0x07, least = 0x10000;
    else
        return 0;
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto t = static_cast<unsigned char>(s[i]);
        if ((t & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Line and paragraph separators and the bidirectional controls: they move
// or reorder what a terminal shows after them.
bool invisible_control(char32_t cp) {
    return cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

std::string escaped(const char* form, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, form, value);
    return buf;
}

}  // namespace

std::string shown_safely(std::string_view bytes, std::size_t longest) {
    std::string out;
    while (!bytes.empty()) {
        char32_t cp = 0;
        const std::size_t n = utf8_char(bytes, cp);
        std::string piece;
        if (n == 0)
            piece = escaped("\\x%02x", static_cast<unsigned char>(bytes[0]));
        else if (cp < 0x20 || cp == 0x7F)
            piece = escaped("\\x%02x", static_cast<unsigned>(cp));
        else if ((cp >= 0x80 && cp < 0xA0) || invisible_control(cp))
            piece = escaped("\\u%04x", static_cast<unsigned>(cp));
        else
            piece = bytes.substr(0, n);
        if (out.size() + piece.size() > longest) break;
        out += piece;
        bytes.remove_prefix(n == 0 ? 1 : n);
    }
    return out;
}

}  // namespace veldor
