#include "console/screen_text.h"

#include "console/sjis.h"

namespace veldor {

char32_t control_symbol(unsigned char code) {
    if (code == '\r') return U'\u21B5';
    if (code == 0x7F) return U'\u2421';
    return static_cast<char32_t>(0x2400 + code);
}

std::string line_text(const Screen& screen, int row) {
    const Cell* cells = screen.row(row);
    // Blanks at the end are dropped: the line is taken up to its last cell
    // that is not a plain blank.
    int end = Screen::kColumns;
    while (end > 0 && cells[end - 1].kind == CellKind::Half && cells[end - 1].b0 == ' ') --end;
    std::string out;
    out.reserve(static_cast<std::size_t>(end) * 3);  // every cell's character at most three bytes
    for (int i = 0; i < end; ++i) {
        const Cell& c = cells[i];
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
            case CellKind::WideRight: break;
            case CellKind::Symbol: sjis::append_utf8(out, control_symbol(c.b0)); break;
        }
    }
    // A byte shown as a blank may end the line too.
    while (!out.empty() && out.back() == ' ') out.pop_back();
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
