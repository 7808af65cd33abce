/*
 * Packs screen cells into single words and writes a whole screen out as a script, each cell going
 * through that same packing.
 */
#include "web/page_cells.h"

#include "console/screen_text.h"
#include "console/sjis.h"

namespace veldor::web {

std::uint32_t packed_cell(const Cell& c) {
    char32_t cp = U' ';
    std::uint32_t kind = 0;
    switch (c.kind) {
        case CellKind::Half:
            cp = c.b0 < 0x80 ? static_cast<char32_t>(c.b0) : sjis::to_unicode(c.b0, 0);
            if (cp == 0) cp = U' ';  // a byte without a character shows as a blank
            break;
        case CellKind::WideLeft:
            cp = sjis::to_unicode(c.b0, c.b1);
            if (cp == 0) cp = U'\uFFFD';
            kind = 1;
            break;
        // The code point stays a blank: the character itself is in the left cell.
        case CellKind::WideRight: kind = 2; break;
        case CellKind::Symbol: cp = control_symbol(c.b0); break;
    }
    // Code points need at most 21 bits, so they stay clear of the kind; a half-width 'A' in colour
    // 7 gives 0x07000041.
    return static_cast<std::uint32_t>(cp) | (kind << 21) | (static_cast<std::uint32_t>(c.colour & 31) << 24);
}

std::string first_screen_script(const Screen& screen) {
    std::string s = "self.veldorFirstScreen = { rows: " + std::to_string(screen.rows()) +
                    ", cursorRow: " + std::to_string(screen.cursor_row()) +
                    ", cursorCol: " + std::to_string(screen.cursor_col()) + ", cells: [";
    for (int row = 1; row <= screen.rows(); ++row) {
        for (int col = 1; col <= Screen::kColumns; ++col) {
            // The cells form one flat array, row after row, so row 2, column 1 lands at index
            // Screen::kColumns.
            if (row > 1 || col > 1) s += ',';
            s += std::to_string(packed_cell(screen.cell(row, col)));
        }
    }
    s += "] };\n";
    return s;
}

}  // namespace veldor::web
