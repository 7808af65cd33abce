#include "console/screen.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "console/error.h"
#include "console/sjis.h"

namespace veldor {

Screen::Screen(int rows)
    : rows_(rows), cells_(static_cast<std::size_t>(rows) * kColumns), mixed_(static_cast<std::size_t>(rows)) {}

void Screen::set_cursor(int row, int col) {
    row_ = std::clamp(row, 1, text_rows());
    col_ = std::clamp(col, 1, kColumns);
    pending_ = false;
    ++version_;
}

void Screen::set_colour(int index) {
    if (index < 0 || index > 31) throw Error{err::kBadArgument};
    colour_ = index;
}

void Screen::clear_text() {
    std::fill(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(text_rows()) * kColumns, Cell{});
    std::fill(mixed_.begin(), mixed_.begin() + text_rows(), std::uint8_t{0});
    top_ = 0;
    row_ = 1;
    col_ = 1;
    pending_ = false;
    ++version_;
}

// Writing over one half of a full-width character blanks its other half, so
// that a cell never shows half a character.
void Screen::store(int row, int col, Cell c) {
    const auto stored = static_cast<std::size_t>(stored_row(row));
    if (c.kind != CellKind::Half) mixed_[stored] = 1;
    Cell* const line = &cells_[stored * kColumns];
    Cell& old = line[col - 1];
    if (old.kind == CellKind::WideLeft && col < kColumns && c.kind != CellKind::WideLeft) {
        line[col] = Cell{' ', 0, old.colour, CellKind::Half};
    }
    if (old.kind == CellKind::WideRight && col > 1 && c.kind != CellKind::WideRight) {
        line[col - 2] = Cell{' ', 0, old.colour, CellKind::Half};
    }
    old = c;
}

void Screen::paint(int row, int col, Cell c) {
    store(row, col, c);
    ++version_;
}

void Screen::scroll_up() {
    // the old line 1 becomes the new last line, blank
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(top_) * kColumns;
    std::fill(first, first + kColumns, Cell{});
    mixed_[static_cast<std::size_t>(top_)] = 0;
    top_ = top_ + 1 == text_rows() ? 0 : top_ + 1;
}

void Screen::line_end() {
    col_ = 1;
    pending_ = false;
    if (row_ >= text_rows()) {
        scroll_up();
        row_ = text_rows();
    } else {
        ++row_;
    }
    ++version_;
}

void Screen::put_half(unsigned char b) {
    if (pending_) line_end();
    store(row_, col_, Cell{b, 0, static_cast<std::uint8_t>(colour_), CellKind::Half});
    if (col_ == kColumns) {
        pending_ = true;
    } else {
        ++col_;
    }
}

// Full-width characters from s[0] on (a lead byte with its trail byte
// after it), stored a line at a time; returns how many bytes it took (at
// least two). A character is never split across lines: at column 80 or
// after it, it goes to the next line.
std::size_t Screen::put_wide_run(const char* s, std::size_t n) {
    const auto colour = static_cast<std::uint8_t>(colour_);
    std::size_t taken = 0;
    for (;;) {
        if (pending_ || col_ == kColumns) line_end();
        const auto stored = static_cast<std::size_t>(stored_row(row_));
        Cell* const line = &cells_[stored * kColumns];
        mixed_[stored] = 1;
        do {
            const auto lead = static_cast<unsigned char>(s[taken]);
            const auto trail = static_cast<unsigned char>(s[taken + 1]);
            const Cell left{lead, trail, colour, CellKind::WideLeft};
            const Cell right{lead, trail, colour, CellKind::WideRight};
            Cell* const at = line + (col_ - 1);
            // The two cells as one word: the kinds are their fourth and
            // eighth bytes.
            static_assert(std::endian::native == std::endian::little && sizeof(Cell) == 4 && offsetof(Cell, kind) == 3);
            std::uint64_t under;
            std::memcpy(&under, at, sizeof under);
            const auto kind_of = [under](int shift) { return static_cast<CellKind>((under >> shift) & 0xFF); };
            // No other character's half to blank (over half-width cells, or
            // exactly over another full-width character): both halves at
            // once, as the two stores would leave them.
            if (kind_of(24) != CellKind::WideRight && kind_of(56) != CellKind::WideLeft) {
                const std::uint64_t both = __builtin_bit_cast(std::uint32_t, left) |
                                           std::uint64_t{__builtin_bit_cast(std::uint32_t, right)} << 32;
                std::memcpy(static_cast<void*>(at), &both, sizeof both);
            } else {
                store(row_, col_, left);
                store(row_, col_ + 1, right);
            }
            taken += 2;
            if (col_ + 1 == kColumns) {
                col_ = kColumns;
                pending_ = true;
            } else {
                col_ += 2;
            }
            if (taken + 1 >= n || !sjis::is_lead(static_cast<unsigned char>(s[taken]))) return taken;
        } while (col_ < kColumns);
    }
}

namespace {

constexpr bool plain_ascii(unsigned char b) { return b >= 0x20 && b < 0x7F; }

// How many of the first `limit` bytes of text are printable ASCII, eight at
// a time while they all are: a byte b below 0x80 is 0x20..0x7E when b + 0x60
// reaches 0x80 and b + 1 does not (neither sum carries into the next byte).
std::size_t plain_prefix(const char* text, std::size_t limit) {
    std::size_t k = 0;
#if defined(__wasm_simd128__)
    // Sixteen at a time in WebAssembly's vectors, which the compiler does
    // not make of the loop below: b - 0x20 (wrapping) is below 0x5F just
    // for 0x20..0x7E.
    for (; k + 16 <= limit; k += 16) {
        const v128_t b = wasm_v128_load(text + k);
        if (!wasm_i8x16_all_true(wasm_u8x16_lt(wasm_i8x16_sub(b, wasm_i8x16_splat(0x20)), wasm_i8x16_splat(0x5F)))) break;
    }
#endif
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    for (; k + 8 <= limit; k += 8) {
        std::uint64_t w;
        std::memcpy(&w, text + k, sizeof w);
        if (((w | ~(w + 0x60 * kOnes) | (w + kOnes)) & kHigh) != 0) break;
    }
    while (k < limit && plain_ascii(static_cast<unsigned char>(text[k]))) ++k;
    return k;
}

// A half-width cell's kind is 0: one OR over the cells' words says whether
// any of them is part of a full-width character.
static_assert(sizeof(Cell) == 4 && static_cast<int>(CellKind::Half) == 0);
static_assert(offsetof(Cell, b0) == 0 && offsetof(Cell, colour) == 2 && offsetof(Cell, kind) == 3);

bool all_half(const Cell* cells, std::size_t k) {
    std::uint32_t kinds = 0;
    for (std::size_t i = 0; i < k; ++i) {
        std::uint32_t w;
        std::memcpy(&w, cells + i, sizeof w);
        kinds |= w;
    }
    return __builtin_bit_cast(Cell, kinds).kind == CellKind::Half;
}

// Half-width cells of the bytes in one colour, written as whole words (a
// loop the compiler vectorises) rather than a cell's four fields apiece.
void put_half_cells(Cell* cells, const char* text, std::size_t k, std::uint8_t colour) {
    const Cell blank_of_colour{0, 0, colour, CellKind::Half};
    const auto base = __builtin_bit_cast(std::uint32_t, blank_of_colour);
    std::size_t i = 0;
#if defined(__wasm_simd128__)
    // Sixteen bytes widened to sixteen cells in WebAssembly's vectors (the
    // compiler's own vectors of this loop go through byte shuffles).
    const v128_t cell_base = wasm_i32x4_splat(static_cast<std::int32_t>(base));
    for (; i + 16 <= k; i += 16) {
        const v128_t b = wasm_v128_load(text + i);
        const v128_t low = wasm_u16x8_extend_low_u8x16(b);
        const v128_t high = wasm_u16x8_extend_high_u8x16(b);
        wasm_v128_store(cells + i, wasm_v128_or(wasm_u32x4_extend_low_u16x8(low), cell_base));
        wasm_v128_store(cells + i + 4, wasm_v128_or(wasm_u32x4_extend_high_u16x8(low), cell_base));
        wasm_v128_store(cells + i + 8, wasm_v128_or(wasm_u32x4_extend_low_u16x8(high), cell_base));
        wasm_v128_store(cells + i + 12, wasm_v128_or(wasm_u32x4_extend_high_u16x8(high), cell_base));
    }
#endif
    for (; i < k; ++i) {
        const std::uint32_t w = base | static_cast<unsigned char>(text[i]);
        std::memcpy(static_cast<void*>(cells + i), &w, sizeof w);
    }
}

}  // namespace

// Printable ASCII from s[0] on, stored a line at a time as put_half would
// store it byte by byte; returns how many bytes it took (at least one).
std::size_t Screen::put_ascii_run(const char* s, std::size_t n) {
    const auto colour = static_cast<std::uint8_t>(colour_);
    std::size_t taken = 0;
    for (;;) {
        if (pending_) line_end();
        Cell* const cells = &cells_[index(row_, 1)];
        const std::size_t room = static_cast<std::size_t>(kColumns - col_ + 1);
        const char* const text = s + taken;
        const std::size_t k = plain_prefix(text, std::min(n - taken, room));
        Cell* const first = cells + (col_ - 1);
        if (!mixed_[static_cast<std::size_t>(stored_row(row_))] || all_half(first, k)) {
            put_half_cells(first, text, k, colour);
        } else {
            // over a full-width character: its other half is blanked as well
            for (std::size_t i = 0; i < k; ++i)
                store(row_, col_ + static_cast<int>(i), Cell{static_cast<unsigned char>(text[i]), 0, colour, CellKind::Half});
        }
        taken += k;
        if (k == room) {
            col_ = kColumns;
            pending_ = true;
        } else {
            col_ += static_cast<int>(k);
        }
        if (k < room || taken == n || !plain_ascii(static_cast<unsigned char>(s[taken]))) return taken;
    }
}

void Screen::write(std::string_view s) {
    for (std::size_t from = 0;;) {
        from += write_to_form_feed(s.substr(from));
        if (from >= s.size()) return;
        ++from;  // a form feed is not written
    }
}

std::size_t Screen::write_to_form_feed(std::string_view s) {
    ++version_;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (plain_ascii(b)) {
            i += put_ascii_run(s.data() + i, s.size() - i) - 1;
        } else if (sjis::char_size(s, i) == 2) {
            i += put_wide_run(s.data() + i, s.size() - i) - 1;
        } else if (sjis::is_lead(b)) {
            break;  // a lead byte without its trail shows nothing
        } else if (b == '\f') {
            return i;
        } else if (b == '\r' || b == '\n') {
            line_end();
        } else if (b == '\t') {
            do {
                put_half(' ');
            } while (!pending_ && (col_ - 1) % 8 != 0);
        } else if (b >= 0x20 && b != 0x7F) {
            put_half(b);
        }
        // other control codes are not written
    }
    return s.size();
}

}  // namespace veldor
