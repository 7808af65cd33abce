// A small emulation of an xterm-like terminal, and the oracle that says
// whether what it shows is the model's grid. Shared by the terminal
// backend's tests and the renderer's fuzz target, so that both judge the
// bytes the same way.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/screen_text.h"
#include "console/sjis.h"
#include "terminal/terminal_render.h"

namespace veldor::testing {

// The renderer's width table, asked once per code point of the Basic
// Multilingual Plane: the oracle looks at every cell of every frame.
inline int width_of(char32_t cp) {
    if (cp >= 0x10000) return terminal_width(cp);
    static std::vector<signed char> known(0x10000, -1);
    signed char& w = known[cp];
    if (w < 0) w = static_cast<signed char>(terminal_width(cp));
    return w;
}

// ===== Terminal emulation =====
// Understands what an xterm description makes the backend send: cursor
// address, clear, clear to end of line, repeat, SGR, private modes (ignored),
// charset selection (ignored), UTF-8 text with auto-margin and the delayed
// wrap, and the rule that writing over either half of a two-column
// character erases all of it.

struct EmuCell {
    std::string glyph = " ";  // "" for the second column of a two-column character
    int fg = 39;
    int bg = 49;
    bool rev = false;
    bool blink = false;
};

class Emu {
public:
    Emu(int height, int width) : h_(height), w_(width), cells_(static_cast<std::size_t>(height * width)) {}

    int row = 0;
    int col = 0;

    EmuCell& at(int r, int c) { return cells_[static_cast<std::size_t>(r * w_ + c)]; }

    void feed(const std::string& s) {
        for (std::size_t i = 0; i < s.size();) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b == 0x1B) {
                i = escape(s, i + 1);
            } else if (b == '\r') {
                col = 0;
                pending_ = false;
                ++i;
            } else if (b == '\n') {
                row = std::min(row + 1, h_ - 1);
                pending_ = false;
                ++i;
            } else if (b < 0x20) {
                ++i;  // SI/SO and the like
            } else {
                char32_t cp = b;
                int len = 1;
                if (b >= 0xF8 || (b >= 0x80 && b < 0xC0)) {
                    note("a byte that starts no UTF-8 character");
                    ++i;
                    continue;
                }
                if (b >= 0xF0)
                    cp = b & 0x07, len = 4;
                else if (b >= 0xE0)
                    cp = b & 0x0F, len = 3;
                else if (b >= 0xC0)
                    cp = b & 0x1F, len = 2;
                if (i + static_cast<std::size_t>(len) > s.size()) {
                    note("a UTF-8 character cut at the end of the output");
                    break;
                }
                for (int k = 1; k < len; ++k) {
                    const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
                    if ((t & 0xC0) != 0x80) note("a UTF-8 character with a bad continuation byte");
                    cp = cp << 6 | (t & 0x3F);
                }
                put(s.substr(i, static_cast<std::size_t>(len)), width_of(cp));
                i += static_cast<std::size_t>(len);
            }
        }
    }

private:
    void erase_at(int r, int c) {
        EmuCell& e = at(r, c);
        e = EmuCell{};
        e.bg = bg_;
    }

    // Writing into part of a two-column character blanks both its columns.
    void break_wide(int r, int c) {
        if (at(r, c).glyph.empty() && c > 0) erase_at(r, c - 1);
        if (c + 1 < w_ && at(r, c + 1).glyph.empty()) erase_at(r, c + 1);
    }

    void put(const std::string& glyph, int width) {
        if (width <= 0) return;
        if (pending_ || col + width > w_) {
            col = 0;
            ++row;
            if (row >= h_) {
                ++scrolled;
                row = h_ - 1;
            }
            pending_ = false;
        }
        for (int k = 0; k < width; ++k) break_wide(row, col + k);
        last_glyph_ = glyph;
        last_width_ = width;
        EmuCell c{glyph, fg_, bg_, rev_, blink_};
        at(row, col) = c;
        if (width == 2) {
            c.glyph.clear();
            at(row, col + 1) = c;
        }
        col += width;
        if (col >= w_) {
            col = w_ - 1;
            pending_ = true;
        }
    }

    std::size_t escape(const std::string& s, std::size_t i) {
        if (i >= s.size()) return i;
        if (s[i] == '(') return i + 2;
        if (s[i] != '[') return i + 1;
        ++i;
        bool priv = false;
        if (i < s.size() && s[i] == '?') priv = true, ++i;
        std::vector<int> p;
        int n = -1;
        for (; i < s.size(); ++i) {
            const char ch = s[i];
            if (ch >= '0' && ch <= '9') {
                n = (n < 0 ? 0 : n * 10) + (ch - '0');
            } else if (ch == ';') {
                p.push_back(n);
                n = -1;
            } else {
                break;
            }
        }
        p.push_back(n);
        const char f = s[i];
        auto arg = [&](std::size_t k, int dflt) { return k < p.size() && p[k] >= 0 ? p[k] : dflt; };
        if (priv) return i + 1;
        if (f == 'H') {
            row = std::min(arg(0, 1), h_) - 1;
            col = std::min(arg(1, 1), w_) - 1;
            pending_ = false;
        } else if (f == 'J' && arg(0, 0) == 2) {
            for (int r = 0; r < h_; ++r)
                for (int c = 0; c < w_; ++c) erase_at(r, c);
        } else if (f == 'K' && arg(0, 0) == 0) {
            break_wide(row, col);
            for (int c = col; c < w_; ++c) erase_at(row, c);
        } else if (f == 'b') {
            // the last character written, n times more
            if (last_width_ == 0) note("a repeat with no character before it");
            const std::string glyph = last_glyph_;
            const int width = last_width_;
            for (int k = 0; k < arg(0, 1); ++k) put(glyph, width);
        } else if (f == 'm') {
            for (std::size_t k = 0; k < p.size(); ++k) {
                const int v = p[k] < 0 ? 0 : p[k];
                if (v == 0)
                    fg_ = 39, bg_ = 49, rev_ = false, blink_ = false;
                else if (v == 7)
                    rev_ = true;
                else if (v == 5)
                    blink_ = true;
                else if ((v >= 30 && v <= 37) || v == 39)
                    fg_ = v;
                else if ((v >= 40 && v <= 47) || v == 49)
                    bg_ = v;
                else
                    note("unexpected SGR " + std::to_string(v));
            }
        } else if (f != 'h' && f != 'l') {
            note(std::string("unexpected control sequence ending in ") + f);
        }
        return i + 1;
    }

    int h_;
    int w_;
    std::vector<EmuCell> cells_;
    bool pending_ = false;
    std::string last_glyph_;
    int last_width_ = 0;
    int fg_ = 39, bg_ = 49;
    bool rev_ = false, blink_ = false;

    // The first sequence the emulation does not understand.
    void note(const std::string& what) {
        if (unexpected.empty()) unexpected = what;
    }

public:
    int scrolled = 0;
    std::string unexpected;
};

// ===== The oracle =====

inline std::string utf8(char32_t cp) {
    std::string s;
    sjis::append_utf8(s, cp);
    return s;
}

inline constexpr int kAnsiFg[8] = {30, 34, 32, 36, 31, 35, 33, 37};

inline bool pair_at(const Screen& m, int r, int c) {
    if (c >= Screen::kColumns) return false;
    const Cell& a = m.cell(r, c);
    const Cell& b = m.cell(r, c + 1);
    return a.kind == CellKind::WideLeft && b.kind == CellKind::WideRight && a.b0 == b.b0 && a.b1 == b.b1;
}

// A one-column glyph as the terminal shows it: a code point that the
// character set does not map, or that is not one column wide, shows as a
// blank.
inline std::string one_column(char32_t cp) {
    if (cp == 0 || cp == U'\uFFFD' || width_of(cp) != 1) return " ";
    return utf8(cp);
}

// The bars a pad repeats, so that a fraction bar stays one unbroken line.
inline bool bar(char32_t cp) { return cp == U'─' || cp == U'━' || cp == U'―' || cp == U'═'; }

// What the terminal must show in one cell of the model: "" for the second
// column of a two-column glyph; after a one-column glyph of a full-width
// character its pad (a blank, or the bar again); blanks for both columns of
// a character the terminal cannot show.
inline std::string expected_glyph(const Screen& m, int r, int c) {
    const Cell& cell = m.cell(r, c);
    switch (cell.kind) {
        case CellKind::Half: return one_column(cell.b0 < 0x80 ? cell.b0 : sjis::to_unicode(cell.b0, 0));
        case CellKind::Symbol: return one_column(control_symbol(cell.b0));
        case CellKind::WideLeft: {
            if (!pair_at(m, r, c)) return " ";
            const char32_t cp = sjis::to_unicode(cell.b0, cell.b1);
            if (cp == 0 || cp == U'\uFFFD') return " ";
            const int w = width_of(cp);
            return w == 1 || w == 2 ? utf8(cp) : " ";
        }
        case CellKind::WideRight: {
            if (c == 1 || !pair_at(m, r, c - 1)) return " ";  // half a character shows as a blank
            const char32_t cp = sjis::to_unicode(cell.b0, cell.b1);
            if (cp == 0 || cp == U'\uFFFD') return " ";
            const int w = width_of(cp);
            if (w == 2) return "";
            return w == 1 && bar(cp) ? utf8(cp) : " ";
        }
    }
    return "?";
}

// Empty when the emulated terminal shows the model (and understood all it
// was sent): every visible cell with
// its character and colour, the cursor at the model's cursor.
inline std::string mismatch(Emu& e, const Screen& m, int height = 25, int width = 80) {
    if (!e.unexpected.empty()) return e.unexpected;
    const int rows = std::min(m.rows(), height);
    const int cols = std::min(Screen::kColumns, width);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const Cell& cell = m.cell(r, c);
            EmuCell& t = e.at(r - 1, c - 1);
            auto where = [&] { return "row " + std::to_string(r) + " col " + std::to_string(c) + ": "; };
            if (cell.kind == CellKind::WideLeft && c == cols) {
                // cut by the terminal's edge: not drawn at all, never half
                if (t.glyph != " ") return where() + "half a character at the edge: '" + t.glyph + "'";
                continue;
            }
            const std::string want = expected_glyph(m, r, c);
            if (t.glyph != want) return where() + "expected '" + want + "', terminal shows '" + t.glyph + "'";
            // A character takes one colour on a terminal: the second column
            // of a pair shows the first one's, whatever the model gave it.
            const int colour = cell.kind == CellKind::WideRight && c > 1 && pair_at(m, r, c - 1)
                                   ? m.cell(r, c - 1).colour
                                   : cell.colour;
            const ColourParts p = colour_parts(colour);
            // the foreground of a blank is not seen unless it is reversed
            const bool fg_seen = want != " " || p.reverse;
            if ((fg_seen && t.fg != kAnsiFg[p.base]) || t.bg != 40 || t.rev != p.reverse ||
                (fg_seen && t.blink != p.blink))
                return where() + "colour " + std::to_string(colour) + " shown as fg " + std::to_string(t.fg) + " bg " +
                       std::to_string(t.bg) + (t.rev ? " rev" : "") + (t.blink ? " blink" : "");
        }
    }
    if (e.row != std::min(m.cursor_row(), height) - 1 || e.col != std::min(m.cursor_col(), cols) - 1)
        return "cursor at " + std::to_string(e.row + 1) + "," + std::to_string(e.col + 1) + ", model's at " +
               std::to_string(m.cursor_row()) + "," + std::to_string(m.cursor_col());
    if (e.scrolled != 0) return "the terminal scrolled";
    return {};
}

}  // namespace veldor::testing
