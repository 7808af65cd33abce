#include "console/screen.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/error.h"
#include "console/sjis.h"

namespace veldor {

Screen::Screen(int rows) : rows_(rows), cells_(static_cast<std::size_t>(rows) * kColumns) {}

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
    top_ = 0;
    row_ = 1;
    col_ = 1;
    pending_ = false;
    ++version_;
}

// Writing over one half of a full-width character blanks its other half, so
// that a cell never shows half a character.
void Screen::store(int row, int col, Cell c) {
    Cell* const line = &cells_[index(row, 1)];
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

namespace {

// A byte that put_half stores as a half-width character.
constexpr bool half_width(unsigned char b) { return b >= 0x20 && b != 0x7F && !sjis::is_lead(b); }

// The bytes of a word that are not printable ASCII, as the high bit of
// each: a byte b below 0x80 is 0x20..0x7E when b + 0x60 reaches 0x80 and
// b + 1 does not. Neither sum carries out of a printable byte, so the
// lowest bit set is that of the first byte that is not printable.
constexpr std::uint64_t not_plain(std::uint64_t w) {
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    return (w | ~(w + 0x60 * kOnes) | (w + kOnes)) & kHigh;
}

// A cell is one word, its character byte first and its kind last.
static_assert(std::endian::native == std::endian::little && sizeof(Cell) == 4 && offsetof(Cell, b0) == 0 &&
              offsetof(Cell, b1) == 1 && offsetof(Cell, colour) == 2 && offsetof(Cell, kind) == 3);

constexpr bool plain_ascii(unsigned char b) { return b >= 0x20 && b < 0x7F; }

// A half-width cell of a byte: `base` is the cell word with its character
// byte 0.
inline void put_half_cell(Cell* cell, char b, std::uint32_t base) {
    const std::uint32_t w = base | static_cast<unsigned char>(b);
    std::memcpy(static_cast<void*>(cell), &w, sizeof w);
}

// Eight half-width cells of eight bytes.
inline void put_eight(Cell* cells, const char* text, std::uint32_t base) {
#if defined(__wasm_simd128__)
    // in WebAssembly's vectors, widened in two steps (the compiler's own
    // vectors of the widening go through byte shuffles)
    const v128_t b = wasm_u16x8_extend_low_u8x16(wasm_v128_load64_zero(text));
    const v128_t cell_base = wasm_i32x4_splat(static_cast<std::int32_t>(base));
    wasm_v128_store(cells, wasm_v128_or(wasm_u32x4_extend_low_u16x8(b), cell_base));
    wasm_v128_store(cells + 4, wasm_v128_or(wasm_u32x4_extend_high_u16x8(b), cell_base));
#elif defined(__SSE2__)
    // in SSE2's vectors, widened in two steps (the compilers' own vectors
    // of the widening go through the stack)
    const __m128i zero = _mm_setzero_si128();
    const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text)), zero);
    const __m128i cell_base = _mm_set1_epi32(static_cast<int>(base));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_or_si128(_mm_unpacklo_epi16(b, zero), cell_base));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 4), _mm_or_si128(_mm_unpackhi_epi16(b, zero), cell_base));
#else
    for (int i = 0; i < 8; ++i) put_half_cell(cells + i, text[i], base);
#endif
}

}  // namespace

// Characters from s[0] on, half-width ones and full-width ones (a lead byte
// with its trail byte after it), stored a line at a time as put_half and
// store() would store them one by one; returns how many bytes it took (at
// least one). A full-width character is never split across lines: at
// column 80 or after it, it goes to the next line.
//
// The characters of a line are whole before, so each old character under
// the written cells is wholly overwritten, except where the first written
// cell is the right half of one or the last written cell its left half:
// that character's other half, outside, is blanked, as store() does.
std::size_t Screen::put_run(const char* s, std::size_t n) {
    const auto colour = static_cast<std::uint8_t>(colour_);
    const auto half = __builtin_bit_cast(std::uint32_t, Cell{0, 0, colour, CellKind::Half});
    // a full-width character's two cells as one word
    const std::uint64_t wide =
        (std::uint64_t{__builtin_bit_cast(std::uint32_t, Cell{0, 0, colour, CellKind::WideLeft})} |
         std::uint64_t{__builtin_bit_cast(std::uint32_t, Cell{0, 0, colour, CellKind::WideRight})} << 32);
    constexpr std::uint64_t kBothHalves = 1 | std::uint64_t{1} << 32;
    constexpr auto kCols = static_cast<std::size_t>(kColumns);
    std::size_t taken = 0;
    for (;;) {
        if (pending_ || (col_ == kColumns && !half_width(static_cast<unsigned char>(s[taken])))) line_end();
        Cell* const line = &cells_[index(row_, 1)];
        const auto first = static_cast<std::size_t>(col_ - 1);
        if (line[first].kind == CellKind::WideRight && first > 0)
            line[first - 1] = Cell{' ', 0, line[first].colour, CellKind::Half};
        std::size_t j = first;
        bool full = false;
        while (taken < n) {
            const auto b = static_cast<unsigned char>(s[taken]);
            if (sjis::is_lead(b)) {
                if (taken + 1 >= n) break;  // a lead byte without its trail
                if (j + 1 >= kCols) {
                    full = true;
                    break;
                }
                const std::uint64_t code = b | std::uint64_t{static_cast<unsigned char>(s[taken + 1])} << 8;
                const std::uint64_t both = wide | code * kBothHalves;
                std::memcpy(static_cast<void*>(line + j), &both, sizeof both);
                j += 2;
                taken += 2;
                continue;
            }
            if (!half_width(b)) break;
            if (j == kCols) {
                full = true;
                break;
            }
            // printable ASCII: eight bytes at a time, then one by one
            const std::size_t from = j;
            while (taken + 8 <= n && j + 8 <= kCols) {
                std::uint64_t w;
                std::memcpy(&w, s + taken, sizeof w);
                const std::uint64_t other = not_plain(w);
                if (other != 0) {
                    // the bytes before the first other one
                    const auto plain = static_cast<std::size_t>(std::countr_zero(other)) / 8;
                    for (std::size_t k = 0; k < plain; ++k) put_half_cell(line + j + k, s[taken + k], half);
                    j += plain;
                    taken += plain;
                    break;
                }
                put_eight(line + j, s + taken, half);
                j += 8;
                taken += 8;
            }
            while (taken < n && j < kCols && plain_ascii(static_cast<unsigned char>(s[taken]))) {
                put_half_cell(line + j, s[taken], half);
                ++j;
                ++taken;
            }
            if (j != from) continue;
            // a half-width character beyond ASCII
            put_half_cell(line + j, s[taken], half);
            ++j;
            ++taken;
        }
        if (j < kCols && line[j].kind == CellKind::WideRight) line[j] = Cell{' ', 0, line[j].colour, CellKind::Half};
        if (j == kCols) {
            col_ = kColumns;
            pending_ = true;
        } else {
            col_ = static_cast<int>(j) + 1;
        }
        if (!full) return taken;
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
        if (half_width(b) || sjis::char_size(s, i) == 2) {
            i += put_run(s.data() + i, s.size() - i) - 1;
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
        }
        // other control codes are not written
    }
    return s.size();
}

}  // namespace veldor
