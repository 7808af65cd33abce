#include "terminal/terminal_encoding.h"

namespace veldor {

// ===== Shift-JIS and EUC-JP terminals =====

void append_encoded(std::string& out, TextEncoding encoding, const Cell& first, bool pair) {
    if (pair) {
        const std::uint16_t code =
            text_encoding::terminal_code(encoding, static_cast<std::uint16_t>(first.b0 << 8 | first.b1));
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
