// The terminal renderer: model cells to terminal bytes.
//
// Pure: given the strings of a terminal description (TermCaps), what the
// terminal shows now (Front) and the model, it computes the bytes that
// make the terminal show the model, sending only the cells that differ.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "console/text_encoding.h"
#include "terminal/char_width.h"

namespace veldor {

// ===== Terminal description =====

// The strings the renderer sends, expanded once from the terminal
// description so that drawing needs no terminfo calls. What the terminal
// sends back (its keys, mouse reports, position answers) is the machine
// side's TermInput.
struct TermCaps {
    std::string clear;  // clear the screen, cursor home
    std::string sgr0;   // all attributes off
    std::string rev;    // reverse video; empty when the terminal has none
    std::string blink;  // may be empty
    std::string civis;  // cursor invisible; may be empty
    std::string cnorm;  // cursor normal; may be empty
    std::string el;     // clear to end of line; may be empty
    // rep: repeat[n] follows a character to make n of it in all (n from 2 to
    // kGridColumns); empty when the terminal has no repeat.
    std::vector<std::string> repeat;
    // Foreground and background by the model's base colour (0 black, 1 blue,
    // 2 green, 3 cyan, 4 red, 5 magenta, 6 yellow, 7 white); empty strings
    // when the terminal has no colour.
    std::array<std::string, 8> fg;
    std::array<std::string, 8> bg;
    bool auto_margin = false;      // am: writing the last column wraps
    bool newline_glitch = false;   // xenl: the wrap waits for the next character
    bool erase_in_colour = false;  // bce: el clears in the current background
    int height = 0;                // lines and columns the description gives, 0 if none
    int width = 0;
    // Found at start, not in the description: the terminal's character set,
    // and whether it draws ambiguous-width characters two columns wide.
    TextEncoding encoding = TextEncoding::Utf8;
    bool ambiguous_wide = false;

    // Cursor address, 0-based, within the 25 x 80 grid; expanded the first
    // time it is needed and kept.
    const std::string& move(int row, int col) const;

    // How a cursor address is made, 0-based row and column.
    void set_addresses(std::function<std::string(int, int)> cup);
    // The addresses made beforehand: kGridRows * kGridColumns, row by row.
    void set_addresses(std::vector<std::string> cup);

    static constexpr int kGridRows = 25;
    static constexpr int kGridColumns = 80;

private:
    std::function<std::string(int, int)> cup_;
    // kGridRows * kGridColumns addresses, each made on its first use: a
    // session sends only a few hundred of the 2,000.
    mutable std::vector<std::optional<std::string>> addresses_;
};

// ===== Drawing =====

struct TermSize {
    int height;
    int width;
};

// The attributes in force on the terminal: a base colour for foreground and
// background (0-7 in the screen's order), reverse video and blinking.
struct Pen {
    int fg = 0;
    int bg = 0;
    bool rev = false;
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// What the terminal shows of the grid, as the backend last drew it, where
// its cursor rests (-1: not known) and the pen it was left with. Kept from
// frame to frame, so that a frame sends only what changed.
struct Front {
    std::vector<Cell> cells;
    int cursor_row = -1;
    int cursor_col = -1;
    std::optional<Pen> pen;  // not known: the next cell sets it in full

    // Forgets everything: the next render draws every cell.
    void invalidate(int rows);
};

// The bytes that make a terminal of the given size show model, starting from
// front, which is updated. Cells beyond the terminal are left out and stay
// pending in front. The cursor ends at the model's cursor.
std::string render_diff(const Screen& model, Front& front, const TermCaps& caps, TermSize size);

// A full repaint: attributes off, the screen cleared, then every cell that
// is not blank. Where the terminal clears in the current background (bce)
// it clears in colour 7 first, so the blanks need not be sent at all.
std::string render_repaint(const Screen& model, Front& front, const TermCaps& caps, TermSize size);

}  // namespace veldor
