#include "terminal/terminal_encoding.h"

#include <algorithm>
#include <iterator>

#include "terminal/terminal_render.h"

namespace veldor {

// ===== Ambiguous widths =====

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

constexpr Range kAmbiguous[] = {
#include "terminal/ambiguous_width_table.inc"
};

}  // namespace

bool east_asian_ambiguous(char32_t cp) {
    const auto* it = std::lower_bound(std::begin(kAmbiguous), std::end(kAmbiguous), cp,
                                      [](const Range& r, char32_t c) { return r.last < c; });
    return it != std::end(kAmbiguous) && cp >= it->first;
}

int terminal_columns(char32_t cp, bool ambiguous_wide) {
    const int w = terminal_width(cp);
    return (w == 1 && ambiguous_wide && east_asian_ambiguous(cp)) ? 2 : w;
}

// ===== Shift-JIS and EUC-JP terminals =====

void append_encoded(std::string& out, TextEncoding encoding, const Cell& first, bool pair) {
    if (pair) {
        const std::uint16_t code = text_encoding::terminal_code(encoding, static_cast<std::uint16_t>(first.b0 << 8 | first.b1));
        if (code == 0) {
            out += "  ";
            return;
        }
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
        return;
    }
    const unsigned char b = first.b0;
    // A control shown as a symbol (the key labels' return arrow) has no
    // one-column glyph in either set.
    if (first.kind == CellKind::Symbol || b < 0x20 || b == 0x7F) {
        out += ' ';
    } else if (b < 0x80) {
        out += static_cast<char>(b);
    } else if (b >= 0xA1 && b <= 0xDF) {  // half-width katakana
        if (encoding == TextEncoding::EucJp) out += static_cast<char>(text_encoding::kSingleShift2);
        out += static_cast<char>(b);
    } else {
        out += ' ';
    }
}

}  // namespace veldor
