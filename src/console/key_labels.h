// The label line of the ten function keys, in one place: how it is drawn,
// which key a column of it is, and the text each label shows. The console
// draws it; the terminal's mouse clicks, the page's taps and the page's key
// buttons read it back through the same functions, so its layout is known
// here alone.
//
// Layout: ten cells of 8 columns. A cell holds the key number, then the
// first 6 bytes of the key string (5 for key 10) in colour 7, then a blank;
// number and blank in the colour in force. A hidden line is blank.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "console/screen.h"

namespace veldor {

// The ten function-key strings and whether their label line is shown.
struct SoftKeys {
    static constexpr std::size_t kLongest = 15;
    std::array<std::string, 10> strings;
    bool shown = false;
};

namespace key_labels {

inline constexpr int kKeys = 10;
inline constexpr int kCellWidth = 8;

// The first and last column of key k's cell (1-based).
constexpr int first_column(int key) { return (key - 1) * kCellWidth + 1; }
constexpr int last_column(int key) { return key * kCellWidth; }

// Paints the label line of the screen: the labels of `keys`, or blanks
// when they are hidden.
void draw(Screen& screen, const SoftKeys& keys);

// The key (1-10) whose label holds column `col` of the screen's label
// line, or 0 when the column is outside the line or the labels are hidden.
int key_at(const Screen& screen, int col);

// The cells of key k's label text as the screen shows them (without its
// number and closing blank, trailing blanks dropped); empty when the labels
// are hidden.
std::vector<Cell> label_cells(const Screen& screen, int key);

}  // namespace key_labels
}  // namespace veldor
