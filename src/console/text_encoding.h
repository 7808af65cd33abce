// The character sets a terminal may speak besides UTF-8, and the exact
// transforms between them and the model's Shift-JIS (code page 932).
//
// EUC-JP here is JIS X 0208 in EUC form: two bytes 0xA1-0xFE for a row and a
// cell of the standard, SS2 (0x8E) before a half-width katakana byte. Code
// page 932 holds the same rows in its own arithmetic layout, so the change
// between the two is a small calculation, no table. What page 932 has beyond
// JIS X 0208 (the NEC special row 13, the NEC-selected and IBM extensions,
// the user-defined area) and the model's own bar have no EUC-JP code:
// terminal_code() gives the JIS X 0208 code of the same character where
// there is one, else the geta mark 〓, the customary stand-in for a character
// that cannot be set, two columns wide like the character it replaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veldor {

enum class TextEncoding { Utf8, ShiftJis, EucJp };

namespace text_encoding {

// The encoding of a character set's name as the C library gives it
// (nl_langinfo(CODESET)) or as it is written after the dot of a locale's
// name: case, '-', '_' and '.' do not count. Shift_JIS, SJIS, CP932,
// Windows-31J, MS_Kanji and PCK are Shift-JIS; EUC-JP, eucJP, eucJP-ms,
// UJIS are EUC-JP; everything else, ASCII of the C locale included, is UTF-8.
TextEncoding of_codeset(std::string_view codeset);

// The encoding a locale's name gives by its suffix alone: "ja_JP.SJIS",
// "ja_JP.eucJP@euro"; a name without one (C, POSIX, ja_JP) is UTF-8.
TextEncoding of_locale_name(std::string_view name);

inline constexpr std::uint16_t kGeta = 0x81AC;        // 〓 in page 932
inline constexpr std::uint16_t kJisBar = 0x849F;      // ─ in page 932 (JIS X 0208 row 8)
inline constexpr unsigned char kSingleShift2 = 0x8E;  // EUC-JP: a half-width katakana follows
inline constexpr unsigned char kSingleShift3 = 0x8F;  // EUC-JP: JIS X 0212, two bytes follow

// Whether a two-byte page-932 code lies in the rows of JIS X 0208 (1-8 and
// 16-84), the part that EUC-JP can carry.
bool in_jis_x0208(std::uint16_t sjis_code);

// The EUC-JP code of a page-932 code in JIS X 0208's rows; 0 outside them.
std::uint16_t euc_of_sjis(std::uint16_t sjis_code);

// The page-932 code of a two-byte EUC-JP code of JIS X 0208's rows; 0 for
// any other pair.
std::uint16_t sjis_of_euc(std::uint16_t euc_code);

// The two bytes (lead << 8 | trail) that show the model's two-byte
// character code on a terminal of the encoding (ShiftJis or EucJp): the
// model's own code on Shift-JIS, the JIS X 0208 form of the bar on both, on
// EUC-JP the character's code or its stand-in (see above). 0 when the code
// holds no character: the terminal gets two blanks then.
std::uint16_t terminal_code(TextEncoding encoding, std::uint16_t model_code);

// Bytes that follow a lead byte in one character typed in the encoding
// (ShiftJis or EucJp): 0 for a character of one byte, -1 for a byte that
// starts no character.
int following_bytes(TextEncoding encoding, unsigned char lead);

// Whether b can follow lead in a character of the encoding.
bool can_follow(TextEncoding encoding, unsigned char lead, unsigned char b);

// The model's code of a character typed in the encoding, as the same
// character typed in UTF-8 gives it (the lowest page-932 code; the bar for
// ─): 0 when the model has no such character, below 0x100 one byte.
std::uint16_t model_code_of_typed(TextEncoding encoding, const unsigned char* bytes, std::size_t n);

}  // namespace text_encoding
}  // namespace veldor
