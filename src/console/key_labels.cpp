#include "console/key_labels.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/sjis.h"

namespace veldor::key_labels {

namespace {

int number_width(int key) { return key >= 10 ? 2 : 1; }
// Bytes of the key string the label shows: the cell less its number and
// its closing blank.
int text_width(int key) { return kCellWidth - 1 - number_width(key); }

// A shown label starts with its key number; a hidden line is blank.
bool shown(const Screen& screen) {
    const Cell& first = screen.cell(screen.label_row(), first_column(1));
    return first.kind == CellKind::Half && first.b0 == '1';
}

// The line as cells, left to right.
std::array<Cell, Screen::kColumns> line_cells(const SoftKeys& keys, std::uint8_t in_force) {
    std::array<Cell, Screen::kColumns> line{};
    if (!keys.shown) return line;
    for (int k = 1; k <= kKeys; ++k) {
        int col = first_column(k);
        const auto put = [&line](int c, Cell cell) { line[static_cast<std::size_t>(c - 1)] = cell; };
        if (k >= 10) put(col++, Cell{static_cast<unsigned char>('0' + k / 10), 0, in_force, CellKind::Half});
        put(col++, Cell{static_cast<unsigned char>('0' + k % 10), 0, in_force, CellKind::Half});
        const std::string& s = keys.strings[static_cast<std::size_t>(k - 1)];
        const std::uint8_t colour = s.empty() ? in_force : 7;
        const int end = col + text_width(k);
        std::size_t i = 0;
        while (col < end && i < s.size()) {
            const auto b = static_cast<unsigned char>(s[i]);
            const std::size_t n = sjis::char_size(s, i);
            if (n == 2 && col + 1 < end) {
                const auto t = static_cast<unsigned char>(s[i + 1]);
                put(col, Cell{b, t, colour, CellKind::WideLeft});
                put(col + 1, Cell{b, t, colour, CellKind::WideRight});
                col += 2;
            } else if (sjis::is_lead(b)) {
                // No room for both halves, or no trail byte: a blank.
                put(col++, Cell{' ', 0, colour, CellKind::Half});
            } else {
                const CellKind kind = (b < 0x20 || b == 0x7F) ? CellKind::Symbol : CellKind::Half;
                put(col++, Cell{b, 0, colour, kind});
            }
            i += n;
        }
        while (col < end) put(col++, Cell{' ', 0, colour, CellKind::Half});
        put(col, Cell{' ', 0, in_force, CellKind::Half});
    }
    return line;
}

}  // namespace

// The line is drawn on every clear and every set of keys, mostly as it
// stands: only the cells that differ are painted. That leaves the cells the
// painting of all 80 from left to right would leave, since both lines hold
// whole characters; the first cell is always painted, so the screen counts
// the drawing as a change all the same.
void draw(Screen& screen, const SoftKeys& keys) {
    const int row = screen.label_row();
    const std::array<Cell, Screen::kColumns> line = line_cells(keys, static_cast<std::uint8_t>(screen.colour()));
    const Cell* const shown = screen.row(row);
    const bool same = std::equal(line.begin(), line.end(), shown);
    screen.paint(row, 1, line[0]);
    if (same) return;
    for (int col = 2; col <= Screen::kColumns; ++col) {
        const Cell& c = line[static_cast<std::size_t>(col - 1)];
        if (!(shown[col - 1] == c)) screen.paint(row, col, c);
    }
}

int key_at(const Screen& screen, int col) {
    if (col < 1 || col > Screen::kColumns || !shown(screen)) return 0;
    return (col - 1) / kCellWidth + 1;
}

std::vector<Cell> label_cells(const Screen& screen, int key) {
    std::vector<Cell> cells;
    if (key < 1 || key > kKeys || !shown(screen)) return cells;
    const int from = first_column(key) + number_width(key);
    for (int col = from; col < from + text_width(key); ++col) cells.push_back(screen.cell(screen.label_row(), col));
    while (!cells.empty() && cells.back().kind == CellKind::Half && cells.back().b0 == ' ') cells.pop_back();
    return cells;
}

}  // namespace veldor::key_labels
