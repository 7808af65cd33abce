/*
 * Turns the cell grid into UTF-8, line by line from the top, the key label line included. Cells
 * are read through the screen's ring, so scrolling does not disturb the order.
 */
#include "console/screen_text.h"

#include "console/sjis.h"

namespace veldor {

char32_t control_symbol(unsigned char code) {
    if (code == '\r') return U'\u21B5';
    if (code == 0x7F) return U'\u2421';
    // Code 0x09 gives U+2409; 0x7F would land on U+247F, outside the control pictures, hence its
    // own case above.
    return static_cast<char32_t>(0x2400 + code);
}

std::string line_text(const Screen& screen, int row) {
    std::string out;
    for (int col = 1; col <= Screen::kColumns; ++col) {
        const Cell& c = screen.cell(row, col);
        switch (c.kind) {
            case CellKind::Half:
                if (c.b0 < 0x80) {
                    out += static_cast<char>(c.b0);
                } else {
                    // A byte with no character of its own shows as a blank,
                    // as the terminal shows it.
                    const char32_t cp = sjis::to_unicode(c.b0, 0);
                    sjis::append_utf8(out, cp == 0 ? U' ' : cp);
                }
                break;
            case CellKind::WideLeft: {
                const char32_t cp = sjis::to_unicode(c.b0, c.b1);
                sjis::append_utf8(out, cp == 0 ? U'\uFFFD' : cp);
                break;
            }
            // The left cell has already given the whole character from its two bytes.
            case CellKind::WideRight: break;
            case CellKind::Symbol: sjis::append_utf8(out, control_symbol(c.b0)); break;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // A full-width blank at the end stays, as its last UTF-8 byte is not 0x20.
    return out;
}

std::string screen_text(const Screen& screen) {
    std::string out;
    for (int row = 1; row <= screen.rows(); ++row) {
        out += line_text(screen, row);
        out += '\n';
    }
    return out;
}

}  // namespace veldor
