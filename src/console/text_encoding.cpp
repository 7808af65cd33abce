/*
 * Folds character set names to an encoding and converts characters between the model's page 932
 * codes and a terminal's Shift-JIS or EUC-JP bytes. Both directions of the EUC-JP change go
 * through a row and cell number, and a result of 0 means no character. Output picks a code the
 * terminal can show. Typed input is measured byte by byte first, then turned into a model code by
 * way of Unicode. Nothing here keeps state between calls.
 */
#include "console/text_encoding.h"

#include <string>

#include "console/sjis.h"

namespace veldor::text_encoding {

// ===== Names =====

namespace {

// Lower-cases A-Z by hand, so the result does not depend on the C locale.
std::string folded(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_' || c == '.') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

}  // namespace

TextEncoding of_codeset(std::string_view codeset) {
    const std::string n = folded(codeset);
    // These lists must hold names already folded: "Shift_JIS" arrives here as "shiftjis".
    for (const char* sjis_name : {"shiftjis", "sjis", "cp932", "windows31j", "mskanji", "pck"})
        if (n == sjis_name) return TextEncoding::ShiftJis;
    for (const char* euc_name : {"eucjp", "eucjpms", "ujis", "cp51932"})
        if (n == euc_name) return TextEncoding::EucJp;
    return TextEncoding::Utf8;
}

TextEncoding of_locale_name(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return TextEncoding::Utf8;
    std::string_view codeset = name.substr(dot + 1);
    // Without an '@', find gives npos and substr keeps the whole rest.
    codeset = codeset.substr(0, codeset.find('@'));
    return of_codeset(codeset);
}

// ===== JIS X 0208 rows in page 932 and in EUC-JP =====
// Page 932 packs two rows of 94 cells into one lead byte: trails 0x40-0x9E
// (0x7F left out) hold the odd row, 0x9F-0xFC the even row; leads 0x81-0x9F
// carry rows 1-62, 0xE0-0xEF rows 63-94.

namespace {

struct RowCell {
    int row;   // 1-94
    int cell;  // 1-94
};

// Leaves rc untouched when it returns false, so callers test the result before reading it.
bool sjis_row_cell(std::uint16_t code, RowCell& rc) {
    const int s1 = code >> 8;
    const int s2 = code & 0xFF;
    if (!((s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF))) return false;
    if (s2 < 0x40 || s2 == 0x7F || s2 > 0xFC) return false;
    // The second offset closes the gap between the lead ranges: 0x9F gives pair 30 and 0xE0 gives
    // 31.
    const int pair = s1 <= 0x9F ? s1 - 0x81 : s1 - 0xC1;
    if (s2 >= 0x9F) {
        rc = {pair * 2 + 2, s2 - 0x9E};
    } else {
        // Trails above the hole at 0x7F move down by one more: 0x7E is cell 63, 0x80 is cell 64.
        rc = {pair * 2 + 1, s2 - (s2 >= 0x80 ? 0x40 : 0x3F)};
    }
    return true;
}

bool jis_x0208_row(int row) { return (row >= 1 && row <= 8) || (row >= 16 && row <= 84); }

}  // namespace

bool in_jis_x0208(std::uint16_t sjis_code) {
    RowCell rc{};
    return sjis_row_cell(sjis_code, rc) && jis_x0208_row(rc.row);
}

std::uint16_t euc_of_sjis(std::uint16_t sjis_code) {
    RowCell rc{};
    if (!sjis_row_cell(sjis_code, rc) || !jis_x0208_row(rc.row)) return 0;
    // For example 0x849F is pair 3 with an even-row trail, so row 8, cell 1, giving 0xA8A1.
    return static_cast<std::uint16_t>((0xA0 + rc.row) << 8 | (0xA0 + rc.cell));
}

std::uint16_t sjis_of_euc(std::uint16_t euc_code) {
    const int e1 = euc_code >> 8;
    const int e2 = euc_code & 0xFF;
    if (e1 < 0xA1 || e1 > 0xFE || e2 < 0xA1 || e2 > 0xFE) return 0;
    const int row = e1 - 0xA0;
    const int cell = e2 - 0xA0;
    if (!jis_x0208_row(row)) return 0;
    const int pair = (row - 1) / 2;
    // Undoes the lead arithmetic of sjis_row_cell; pair 31 (rows 63 and 64) is the first to use
    // 0xE0.
    const int s1 = pair <= 30 ? 0x81 + pair : 0xC1 + pair;
    int s2 = 0;
    if (row % 2 == 0)
        s2 = cell + 0x9E;
    else
        s2 = cell + (cell >= 0x40 ? 0x40 : 0x3F);
    return static_cast<std::uint16_t>(s1 << 8 | s2);
}

// ===== The terminal's bytes of a character =====

std::uint16_t terminal_code(TextEncoding encoding, std::uint16_t model_code) {
    const auto lead = static_cast<unsigned char>(model_code >> 8);
    const auto trail = static_cast<unsigned char>(model_code & 0xFF);
    const bool bar = lead == sjis::kBarLead && trail == sjis::kBarTrail;
    const char32_t cp = sjis::to_unicode(lead, trail);
    // The bar is let through whatever to_unicode gives for it.
    if (!bar && cp == 0) return 0;
    if (encoding == TextEncoding::ShiftJis) return bar ? kJisBar : model_code;
    if (bar) return euc_of_sjis(kJisBar);
    // The character's own code comes first; only when it lies outside the standard rows is its
    // lowest code tried.
    if (const std::uint16_t e = euc_of_sjis(model_code); e != 0) return e;
    // A character page 932 repeats outside the standard rows (≒ ∵ ¬ in the
    // NEC and IBM rows) has its JIS X 0208 code at the lowest of its codes.
    if (const std::uint16_t e = euc_of_sjis(sjis::from_unicode(cp)); e != 0) return e;
    return euc_of_sjis(kGeta);
}

// ===== Typed characters =====

int following_bytes(TextEncoding encoding, unsigned char lead) {
    if (encoding == TextEncoding::ShiftJis) {
        if (sjis::is_lead(lead)) return 1;
        return (lead >= 0xA1 && lead <= 0xDF) ? 0 : -1;
    }
    // Any encoding other than ShiftJis is handled as EUC-JP from here on, so Utf8 must not be
    // passed.
    if (lead == kSingleShift2) return 1;
    if (lead == kSingleShift3) return 2;
    return (lead >= 0xA1 && lead <= 0xFE) ? 1 : -1;
}

// The lead is ignored, so 0x8E 0xE0 passes here although model_code_of_typed then gives 0 for it.
bool can_follow(TextEncoding encoding, unsigned char /*lead*/, unsigned char b) {
    if (encoding == TextEncoding::ShiftJis) return b >= 0x40 && b <= 0xFC && b != 0x7F;
    return b >= 0xA1 && b <= 0xFE;
}

std::uint16_t model_code_of_typed(TextEncoding encoding, const unsigned char* bytes, std::size_t n) {
    std::uint16_t sjis_code = 0;
    if (encoding == TextEncoding::ShiftJis) {
        if (n == 1) return (bytes[0] >= 0xA1 && bytes[0] <= 0xDF) ? bytes[0] : 0;
        if (n != 2) return 0;
        sjis_code = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    } else {
        if (n != 2) return 0;  // JIS X 0212 (SS3): not in the model's set
        // The shift byte is dropped: 0x8E 0xB1 becomes the single byte 0xB1.
        if (bytes[0] == kSingleShift2) return (bytes[1] >= 0xA1 && bytes[1] <= 0xDF) ? bytes[1] : 0;
        sjis_code = sjis_of_euc(static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]));
        if (sjis_code == 0) return 0;
    }
    // The trip through Unicode folds repeated codes of one character into one, and turns
    // unassigned cells into 0.
    const char32_t cp =
        sjis::to_unicode(static_cast<unsigned char>(sjis_code >> 8), static_cast<unsigned char>(sjis_code & 0xFF));
    return cp == 0 ? 0 : sjis::from_unicode(cp);
}

}  // namespace veldor::text_encoding
