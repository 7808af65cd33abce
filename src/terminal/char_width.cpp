#include "terminal/char_width.h"

#include <algorithm>
#include <iterator>

namespace veldor {

// ===== Wide, fullwidth and zero-width =====

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// East Asian Wide and Fullwidth: what terminals draw two columns wide.
constexpr Range kWide[] = {
    {0x1100, 0x115F},    // Hangul Jamo leading consonants
    {0x2329, 0x232A},    // angle brackets
    {0x2E80, 0x303E},    // CJK radicals, Kangxi radicals, CJK symbols and punctuation
    {0x3041, 0x33FF},    // kana, Bopomofo, Hangul compatibility Jamo, enclosed CJK, CJK compatibility
    {0x3400, 0x4DBF},    // CJK extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xA000, 0xA4CF},    // Yi
    {0xA960, 0xA97F},    // Hangul Jamo extended A
    {0xAC00, 0xD7A3},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE10, 0xFE19},    // vertical forms
    {0xFE30, 0xFE6F},    // CJK compatibility forms, small form variants
    {0xFF00, 0xFF60},    // fullwidth forms
    {0xFFE0, 0xFFE6},    // fullwidth signs
    {0x1F300, 0x1F64F},  // pictographs, emoticons
    {0x1F900, 0x1F9FF},  // supplemental pictographs
    {0x20000, 0x2FFFD},  // CJK extensions B-F
    {0x30000, 0x3FFFD},  // CJK extension G
};

constexpr Range kZero[] = {
    {0x0300, 0x036F},  // combining diacritics
    {0x200B, 0x200F},  // zero width space, joiners, marks
    {0x20D0, 0x20FF},  // combining marks for symbols
    {0x3099, 0x309A},  // combining kana voicing marks
    {0xFE00, 0xFE0F},  // variation selectors
};

template <std::size_t N>
bool in(const Range (&table)[N], char32_t cp) {
    return std::any_of(std::begin(table), std::end(table),
                       [cp](const Range& r) { return cp >= r.first && cp <= r.last; });
}

}  // namespace

int terminal_width(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
    if (in(kZero, cp)) return 0;
    return in(kWide, cp) ? 2 : 1;
}

// ===== Ambiguous =====

namespace {

// Generated from the Unicode data; see the generator named in the file.
constexpr Range kAmbiguous[] = {
#include "terminal/ambiguous_width_table.inc"
};

}  // namespace

bool east_asian_ambiguous(char32_t cp) {
    const auto* it = std::lower_bound(std::begin(kAmbiguous), std::end(kAmbiguous), cp,
                                      [](const Range& r, char32_t c) { return r.last < c; });
    return it != std::end(kAmbiguous) && cp >= it->first;
}

int terminal_columns(char32_t cp, bool ambiguous_wide) {
    const int w = terminal_width(cp);
    return (w == 1 && ambiguous_wide && east_asian_ambiguous(cp)) ? 2 : w;
}

}  // namespace veldor
