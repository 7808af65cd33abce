#include "console/key_labels.h"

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

}  // namespace

void draw(Screen& screen, const SoftKeys& keys) {
    const int row = screen.label_row();
    const auto in_force = static_cast<std::uint8_t>(screen.colour());
    if (!keys.shown) {
        for (int col = 1; col <= Screen::kColumns; ++col) screen.paint(row, col, Cell{});
        return;
    }
    for (int k = 1; k <= kKeys; ++k) {
        int col = first_column(k);
        for (char c : std::to_string(k))
            screen.paint(row, col++, Cell{static_cast<unsigned char>(c), 0, in_force, CellKind::Half});
        const std::string& s = keys.strings[static_cast<std::size_t>(k - 1)];
        const std::uint8_t colour = s.empty() ? in_force : 7;
        const int end = col + text_width(k);
        std::size_t i = 0;
        while (col < end && i < s.size()) {
            const auto b = static_cast<unsigned char>(s[i]);
            const std::size_t n = sjis::char_size(s, i);
            if (n == 2 && col + 1 < end) {
                const auto t = static_cast<unsigned char>(s[i + 1]);
                screen.paint(row, col, Cell{b, t, colour, CellKind::WideLeft});
                screen.paint(row, col + 1, Cell{b, t, colour, CellKind::WideRight});
                col += 2;
            } else if (sjis::is_lead(b)) {
                // No room for both halves, or no trail byte: a blank.
                screen.paint(row, col++, Cell{' ', 0, colour, CellKind::Half});
            } else {
                const CellKind kind = (b < 0x20 || b == 0x7F) ? CellKind::Symbol : CellKind::Half;
                screen.paint(row, col++, Cell{b, 0, colour, kind});
            }
            i += n;
        }
        while (col < end) screen.paint(row, col++, Cell{' ', 0, colour, CellKind::Half});
        screen.paint(row, col, Cell{' ', 0, in_force, CellKind::Half});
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
