// The text screen: a grid of 80 columns by 25 lines (20 in 20-line mode),
// its cursor, the colour in force, and the writing rules.
//
// Lines 1..rows-1 are the text window, where text is written, cleared and
// scrolled; the last line belongs to the key labels and is only painted
// cell by cell by its owner. Rows and columns are 1-based, as the screens
// count them.
//
// The text window is a ring of rows: scrolling moves which stored row is
// line 1 and blanks one row, and moves no cells. cell() and row() read
// through the ring.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace veldor {

enum class CellKind : std::uint8_t {
    Half,       // one half-width character in b0
    WideLeft,   // first column of a full-width character: b0 lead, b1 trail
    WideRight,  // second column of the full-width character to its left
    Symbol,     // the screen's own symbol for the control code in b0
};

struct Cell {
    unsigned char b0 = ' ';
    unsigned char b1 = 0;
    std::uint8_t colour = 7;
    CellKind kind = CellKind::Half;

    friend bool operator==(const Cell&, const Cell&) = default;
};

// Colour index 0-31 split into its parts: base colour 0-7 in the screen's
// order (black, blue, green, cyan, red, magenta, yellow, white), reverse
// video and blinking.
struct ColourParts {
    int base;
    bool reverse;
    bool blink;
};
constexpr ColourParts colour_parts(int index) { return {index & 7, (index & 8) != 0, (index & 16) != 0}; }

class Screen {
public:
    static constexpr int kColumns = 80;

    explicit Screen(int rows = 25);

    int rows() const { return rows_; }
    int text_rows() const { return rows_ - 1; }
    int label_row() const { return rows_; }

    const Cell& cell(int row, int col) const { return cells_[index(row, col)]; }
    // The 80 cells of one line, left to right.
    const Cell* row(int row) const { return &cells_[index(row, 1)]; }

    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }
    bool pending_wrap() const { return pending_; }
    void set_cursor(int row, int col);

    int colour() const { return colour_; }
    // An index outside 0-31 is error 5.
    void set_colour(int index);

    // Lines of the text window blank in colour 7, cursor to line 1 column 1.
    void clear_text();

    // Writes Shift-JIS text at the cursor by the writing rules. Form feeds
    // are not handled here: the console treats them as its clear_screen.
    void write(std::string_view sjis);
    // The same up to the first form feed that is not the trail byte of a
    // full-width character; returns its position (the text's size when
    // there is none), so that the text is scanned once.
    std::size_t write_to_form_feed(std::string_view sjis);
    void line_end();

    // Paints one cell of any line without moving the cursor (key labels,
    // erasing an echoed character).
    void paint(int row, int col, Cell c);

    // Back to a copy taken before (a view over the screen closed): every
    // cell, the cursor and the colour as they were, counted as a change.
    void restore(const Screen& saved) {
        const std::uint64_t v = version_;
        *this = saved;
        version_ = v + 1;
    }

    // Bumped by every change of the grid or the cursor.
    std::uint64_t version() const { return version_; }

private:
    // The stored row of a line: the text window's lines start at top_.
    int stored_row(int row) const {
        if (row > rows_ - 1) return row - 1;
        const int r = row - 1 + top_;
        return r >= rows_ - 1 ? r - (rows_ - 1) : r;
    }
    std::size_t index(int row, int col) const {
        return static_cast<std::size_t>(stored_row(row)) * kColumns + static_cast<std::size_t>(col - 1);
    }
    void put_half(unsigned char b);
    std::size_t put_run(const char* s, std::size_t n);
    void store(int row, int col, Cell c);
    void scroll_up();

    int rows_;
    std::vector<Cell> cells_;
    int top_ = 0;  // the stored row of line 1
    int row_ = 1;
    int col_ = 1;
    bool pending_ = false;
    int colour_ = 7;
    std::uint64_t version_ = 0;
};

}  // namespace veldor
