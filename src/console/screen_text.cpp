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

namespace {

// The UTF-8 form of a code point of the Basic Multilingual Plane (every
// character a screen can hold), written at o; returns the end.
char* put_utf8(char* o, char32_t cp) {
    if (cp < 0x80) {
        *o++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *o++ = static_cast<char>(0xC0 | (cp >> 6));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *o++ = static_cast<char>(0xE0 | (cp >> 12));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return o;
}

// Appends one line's text to out. Every dump builds 25 of them: written
// through a pointer into room made once, not a character at a time.
void append_line_text(std::string& out, const Screen& screen, int row) {
    const Cell* cells = screen.row(row);
    // Blanks at the end are dropped: the line is taken up to its last cell
    // that is not a plain blank.
    int end = Screen::kColumns;
    while (end > 0 && cells[end - 1].kind == CellKind::Half && cells[end - 1].b0 == ' ') --end;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(end) * 3);  // every cell's character at most three bytes
    char* const first = out.data() + start;
    char* o = first;
    for (int i = 0; i < end; ++i) {
        const Cell& c = cells[i];
        switch (c.kind) {
            case CellKind::Half:
                if (c.b0 < 0x80) {
                    *o++ = static_cast<char>(c.b0);
                } else {
                    // A byte with no character of its own shows as a blank,
                    // as the terminal shows it.
                    const char32_t cp = sjis::to_unicode(c.b0, 0);
                    o = put_utf8(o, cp == 0 ? U' ' : cp);
                }
                break;
            case CellKind::WideLeft: {
                const char32_t cp = sjis::to_unicode(c.b0, c.b1);
                o = put_utf8(o, cp == 0 ? U'\uFFFD' : cp);
                break;
            }
            case CellKind::WideRight: break;
            case CellKind::Symbol: o = put_utf8(o, control_symbol(c.b0)); break;
        }
    }
    // A byte shown as a blank may end the line too.
    while (o != first && o[-1] == ' ') --o;
    out.resize(static_cast<std::size_t>(o - out.data()));
}

}  // namespace

std::string line_text(const Screen& screen, int row) {
    std::string out;
    append_line_text(out, screen, row);
    return out;
}

void append_screen_text(std::string& out, const Screen& screen) {
    out.reserve(out.size() + static_cast<std::size_t>(screen.rows()) * (Screen::kColumns * 3 + 1));
    for (int row = 1; row <= screen.rows(); ++row) {
        append_line_text(out, screen, row);
        out += '\n';
    }
}

std::string screen_text(const Screen& screen) {
    std::string out;
    append_screen_text(out, screen);
    return out;
}

}  // namespace veldor
