// The terminal renderer: the bytes that make a terminal show the model's
// grid, given the strings of its description. Pure: it talks to nothing.

#include "terminal/terminal_render.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "console/screen_text.h"
#include "console/sjis.h"
#include "terminal/terminal_encoding.h"

namespace veldor {

// ===== Terminal description =====

void TermCaps::set_addresses(std::function<std::string(int, int)> cup) {
    cup_ = std::move(cup);
    addresses_.assign(static_cast<std::size_t>(kGridRows * kGridColumns), std::nullopt);
}

void TermCaps::set_addresses(std::vector<std::string> cup) {
    cup.resize(static_cast<std::size_t>(kGridRows * kGridColumns));
    set_addresses(
        [all = std::move(cup)](int row, int col) { return all[static_cast<std::size_t>(row * kGridColumns + col)]; });
}

const std::string& TermCaps::move(int row, int col) const {
    static const std::string kNone;  // a description without addresses moves nowhere
    if (addresses_.empty()) return kNone;
    std::optional<std::string>& a = addresses_[static_cast<std::size_t>(row * kGridColumns + col)];
    if (!a) a = cup_(row, col);
    return *a;
}

// ===== Drawing =====

namespace {

// Never equal to a cell of the model (colours are 0-31): marks a terminal
// cell whose content is not known.
constexpr Cell kUnknown{0, 0, 0xFF, CellKind::Symbol};

constexpr int kCols = Screen::kColumns;

// Frames larger than this hide the cursor while they are drawn: well below
// what a terminal takes in one read (4 KB and more).
constexpr std::size_t kHiddenCursorBytes = 512;

Pen pen_for(int colour, const TermCaps& caps) {
    const ColourParts p = colour_parts(colour);
    if (!p.reverse || !caps.rev.empty()) return {p.base, 0, p.reverse, p.blink};
    return {0, p.base, false, p.blink};  // reverse by hand
}

// What one drawn glyph covers: one cell, or the two cells of a full-width
// character. stored is what front records for it: an orphaned half of a
// full-width character is drawn, and recorded, as a blank. So front holds a
// WideLeft only together with its WideRight, exactly where the terminal shows
// a two-column character, and a glyph that writes over one half of such a
// character always finds the other half changed too: it is drawn in the same
// pass, and the terminal's erasing of that half does no harm.
struct Glyph {
    int cells;
    Cell stored[2];
};

Glyph glyph_at(const Screen& m, int r, int c) {
    const Cell& a = m.cell(r + 1, c + 1);
    if (a.kind == CellKind::WideLeft && c + 1 < kCols) {
        const Cell& b = m.cell(r + 1, c + 2);
        if (b.kind == CellKind::WideRight && b.b0 == a.b0 && b.b1 == a.b1) return {2, {a, b}};
    }
    if (a.kind == CellKind::WideLeft || a.kind == CellKind::WideRight)
        return {1, {Cell{' ', 0, a.colour, CellKind::Half}, {}}};
    return {1, {a, {}}};
}

// Bars joined by the pad: a fraction bar must stay one unbroken line.
bool joins_horizontally(char32_t cp) {
    return cp == U'\u2500' || cp == U'\u2501' || cp == U'\u2015' || cp == U'\u2550';
}

void append_text(std::string& out, const Glyph& u, const TermCaps& caps) {
    const Cell& a = u.stored[0];
    if (caps.encoding != TextEncoding::Utf8) return append_encoded(out, caps.encoding, a, u.cells == 2);
    if (u.cells == 2) {
        const char32_t cp = sjis::to_unicode(a.b0, a.b1);
        const int w = (cp == 0 || cp == U'\uFFFD') ? 0 : terminal_columns(cp, caps.ambiguous_wide);
        if (w == 2) {
            sjis::append_utf8(out, cp);
        } else if (w == 1) {
            // Two columns on the screen, one on most terminals: the pad keeps
            // everything to the right of it in its column.
            sjis::append_utf8(out, cp);
            if (joins_horizontally(cp))
                sjis::append_utf8(out, cp);
            else
                out += ' ';
        } else {
            out += "  ";
        }
        return;
    }
    char32_t cp = 0;
    if (a.kind == CellKind::Symbol)
        cp = control_symbol(a.b0);
    else if (a.b0 < 0x80)
        cp = a.b0;
    else
        cp = sjis::to_unicode(a.b0, 0);
    if (cp != 0 && terminal_columns(cp, caps.ambiguous_wide) == 1)
        sjis::append_utf8(out, cp);
    else
        out += ' ';
}

// Builds one frame: tracks the terminal's cursor and attributes, from the
// frame before, so that only what changes is sent.
class Painter {
public:
    Painter(const TermCaps& caps, TermSize size, Front& front)
        : caps_(caps), size_(size), front_(front), row_(front.cursor_row), col_(front.cursor_col), pen_(front.pen) {}

    std::string out;
    int first_row = -1;  // the rows with changed cells
    int last_row = -1;

    void start(int r) {
        if (first_row < 0) first_row = r;
        last_row = r;
    }

    void go(int r, int c) {
        if (row_ == r && col_ == c) return;
        const std::string& address = caps_.move(r, c);
        // A few unchanged characters in the pen in force are cheaper to
        // send again than a cursor address.
        if (row_ == r && col_ >= 0 && col_ < c && static_cast<std::size_t>(c - col_) < address.size() && pen_) {
            std::string again;
            for (int i = col_; i < c; ++i) {
                const Cell& f = front_.cells[static_cast<std::size_t>(r * kCols + i)];
                if (f.kind != CellKind::Half || f.b0 < 0x20 || f.b0 >= 0x7F || f.colour > 31 ||
                    pen_for(f.colour, caps_) != *pen_) {
                    again.clear();
                    break;
                }
                again += static_cast<char>(f.b0);
            }
            if (!again.empty()) {
                out += again;
                col_ = c;
                return;
            }
        }
        out += address;
        row_ = r;
        col_ = c;
    }

    void pen(int colour) {
        const Pen want = pen_for(colour, caps_);
        if (pen_ && *pen_ == want) return;
        if (!pen_ || (pen_->rev && !want.rev) || (pen_->blink && !want.blink)) {
            // Reverse and blinking have no off switch of their own.
            out += caps_.sgr0;
            out += caps_.fg[static_cast<std::size_t>(want.fg)];
            out += caps_.bg[static_cast<std::size_t>(want.bg)];
            if (want.rev) out += caps_.rev;
            if (want.blink) out += caps_.blink;
        } else {
            if (want.fg != pen_->fg) out += caps_.fg[static_cast<std::size_t>(want.fg)];
            if (want.bg != pen_->bg) out += caps_.bg[static_cast<std::size_t>(want.bg)];
            if (want.rev && !pen_->rev) out += caps_.rev;
            if (want.blink && !pen_->blink) out += caps_.blink;
        }
        pen_ = want;
    }

    // A clear to end of line paints only the background: a pen with the
    // background of colour, not reversed, does, whatever its foreground.
    void erase_pen(int colour) {
        const Pen want = pen_for(colour, caps_);
        if (pen_ && !pen_->rev && !want.rev && pen_->bg == want.bg) return;
        pen(colour);
    }

    // The cursor moved on by n columns after text.
    void advance(int n) {
        col_ += n;
        // On the last column the terminal's cursor waits to wrap: where it
        // is depends on the terminal, so the next write addresses it.
        if (col_ >= size_.width) row_ = col_ = -1;
    }

    // Only the bytes of the move to where the cursor rests, for comparing
    // orders of drawing.
    void rest_bytes(int r, int c) {
        if (row_ != r || col_ != c) out += caps_.move(r, c);
    }

    void rest(int r, int c) {
        if (row_ != r || col_ != c) {
            out += caps_.move(r, c);
            row_ = r;
            col_ = c;
        }
        front_.cursor_row = r;
        front_.cursor_col = c;
        front_.pen = pen_;
        // A frame goes out in one write, and a small one reaches the
        // terminal in one read: it never shows the cursor on its way. A
        // large frame over several lines (a repaint, long output) may be
        // shown in parts, with the cursor running across the screen: it
        // is hidden while that frame is drawn.
        if (first_row >= 0 && last_row != first_row && out.size() > kHiddenCursorBytes && !caps_.civis.empty() &&
            !caps_.cnorm.empty())
            out = caps_.civis + out + caps_.cnorm;
    }

private:
    const TermCaps& caps_;
    TermSize size_;
    Front& front_;
    int row_;
    int col_;
    std::optional<Pen> pen_;  // not known at the start of a frame
};

}  // namespace

void Front::invalidate(int rows) {
    cells.assign(static_cast<std::size_t>(rows) * kCols, kUnknown);
    cursor_row = -1;
    cursor_col = -1;
    pen.reset();
}

std::string render_diff(const Screen& model, Front& front, const TermCaps& caps, TermSize size) {
    const int rows = model.rows();
    if (front.cells.size() != static_cast<std::size_t>(rows) * kCols) front.invalidate(rows);
    if (size.height < 1 || size.width < 1) return {};
    const int shown_rows = std::min(rows, size.height);
    const int shown_cols = std::min(kCols, size.width);
    auto at = [&front](int r, int c) -> Cell& { return front.cells[static_cast<std::size_t>(r * kCols + c)]; };

    // One line's changed cells. A line reads and writes only its own cells
    // of front, so lines can be drawn in any order.
    auto draw_row = [&](Painter& p, int r) {
        for (int c = 0; c < kCols;) {
            const Glyph u = glyph_at(model, r, c);
            bool same = true;
            for (int i = 0; i < u.cells; ++i) same = same && at(r, c + i) == u.stored[i];
            if (same) {
                c += u.cells;
                continue;
            }
            const Cell& first = u.stored[0];
            if (c + u.cells > shown_cols) {
                // Beyond a narrowed terminal the cells stay pending. A
                // two-column character cut by its edge shows as a blank in
                // the last column, never as what stood there before.
                const Cell blank{' ', 0, first.colour, CellKind::Half};
                const bool scrolls =
                    caps.auto_margin && !caps.newline_glitch && r == size.height - 1 && c + 1 == size.width;
                if (c < shown_cols && at(r, c) != blank && !scrolls) {
                    p.start(r);
                    p.go(r, c);
                    p.pen(first.colour);
                    p.out += ' ';
                    at(r, c) = blank;
                    p.advance(1);
                }
                break;
            }
            // A blank rest of the line is one clear to end of line.
            if (u.cells == 1 && first.kind == CellKind::Half && first.b0 == ' ' && (first.colour & 24) == 0 &&
                !caps.el.empty() && caps.erase_in_colour && size.width <= kCols) {
                bool blank_rest = true;
                int differing = 0;
                for (int i = c; i < kCols && blank_rest; ++i) {
                    blank_rest = model.cell(r + 1, i + 1) == first;
                    if (i < shown_cols && at(r, i) != first) ++differing;
                }
                if (blank_rest && differing > static_cast<int>(caps.el.size())) {
                    p.start(r);
                    p.go(r, c);
                    p.erase_pen(first.colour);
                    p.out += caps.el;
                    for (int i = c; i < shown_cols; ++i) at(r, i) = first;
                    break;
                }
            }
            // A terminal that wraps at once scrolls when its bottom right
            // cell is written: leave that cell alone.
            if (caps.auto_margin && !caps.newline_glitch && r == size.height - 1 && c + u.cells == size.width) break;

            p.start(r);
            p.go(r, c);
            p.pen(first.colour);
            // A run of one plain character is sent once with its count where
            // that is shorter; never up to the last column, where terminals
            // differ on the wrap.
            if (!caps.repeat.empty() && u.cells == 1 && first.kind == CellKind::Half && first.b0 >= 0x20 &&
                first.b0 < 0x7F) {
                int n = 1;
                while (c + n + 1 < shown_cols && c + n + 1 < size.width && model.cell(r + 1, c + n + 1) == first) ++n;
                const std::string& after = caps.repeat[static_cast<std::size_t>(n)];
                if (n > 1 && !after.empty() && 1 + after.size() < static_cast<std::size_t>(n)) {
                    p.out += static_cast<char>(first.b0);
                    p.out += after;
                    for (int i = 0; i < n; ++i) at(r, c + i) = first;
                    p.advance(n);
                    c += n;
                    continue;
                }
            }
            append_text(p.out, u, caps);
            for (int i = 0; i < u.cells; ++i) at(r, c + i) = u.stored[i];
            p.advance(u.cells);
            c += u.cells;
        }
    };
    const int cursor_row = std::clamp(model.cursor_row() - 1, 0, shown_rows - 1);
    const int cursor_col = std::clamp(model.cursor_col() - 1, 0, shown_cols - 1);

    // The lines with changes, found by drawing each on a copy of the painter
    // and putting its cells of front back; past a few of them the order is
    // top to bottom anyway, and the rest are simply drawn.
    constexpr std::size_t kOrderedLines = 5;
    std::vector<int> changed;
    std::array<Cell, kCols> saved{};
    auto save = [&](int r) { std::copy_n(front.cells.begin() + r * kCols, kCols, saved.begin()); };
    auto put_back = [&](int r) { std::copy_n(saved.begin(), kCols, front.cells.begin() + r * kCols); };
    Painter p(caps, size, front);
    for (int r = 0; r < shown_rows; ++r) {
        if (changed.size() > kOrderedLines) {
            changed.push_back(r);
            continue;
        }
        Painter trial = p;
        save(r);
        draw_row(trial, r);
        put_back(r);
        if (trial.first_row >= 0) changed.push_back(r);
    }

    // A few changed lines are drawn in the order that sends the fewest bytes
    // (cursor addresses and colour changes between them, and the move to
    // where the cursor rests); more go top to bottom.
    if (changed.size() > 1 && changed.size() <= kOrderedLines) {
        std::vector<int> order = changed;
        std::vector<int> best = changed;
        std::size_t best_size = SIZE_MAX;
        std::array<std::array<Cell, kCols>, kOrderedLines> kept{};
        for (std::size_t i = 0; i < changed.size(); ++i)
            std::copy_n(front.cells.begin() + changed[i] * kCols, kCols, kept[i].begin());
        do {
            Painter trial = p;
            for (const int r : order) draw_row(trial, r);
            trial.rest_bytes(cursor_row, cursor_col);
            if (trial.out.size() < best_size) {
                best_size = trial.out.size();
                best = order;
            }
            for (std::size_t i = 0; i < changed.size(); ++i)
                std::copy_n(kept[i].begin(), kCols, front.cells.begin() + changed[i] * kCols);
        } while (std::next_permutation(order.begin(), order.end()));
        changed = best;
    }
    for (const int r : changed) draw_row(p, r);
    p.rest(cursor_row, cursor_col);
    return std::move(p.out);
}

std::string render_repaint(const Screen& model, Front& front, const TermCaps& caps, TermSize size) {
    const int rows = model.rows();
    front.invalidate(rows);
    std::string out = caps.sgr0;
    if (!caps.erase_in_colour || size.height < 1 || size.width < 1)
        return out + caps.clear + render_diff(model, front, caps, size);
    const Pen blank_pen = pen_for(Cell{}.colour, caps);
    out += caps.fg[static_cast<std::size_t>(blank_pen.fg)];
    out += caps.bg[static_cast<std::size_t>(blank_pen.bg)];
    out += caps.clear;
    // The clear leaves every cell a blank of colour 7 and the cursor home.
    for (int r = 0; r < std::min(rows, size.height); ++r)
        for (int c = 0; c < std::min(kCols, size.width); ++c)
            front.cells[static_cast<std::size_t>(r * kCols + c)] = Cell{};
    front.pen = blank_pen;
    front.cursor_row = 0;
    front.cursor_col = 0;
    return out + render_diff(model, front, caps, size);
}

}  // namespace veldor
