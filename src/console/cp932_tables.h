// The Shift-JIS (code page 932) code tables, generated from the C library's
// converter by tools/gen_cp932_tables.cpp and kept in the tree, so that no
// converter is needed at run time. Every character of page 932 is in the
// Basic Multilingual Plane.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veldor::sjis::tables {

// Code point of each single byte; 0 for a byte without a character.
extern const char16_t kSingle[256];

// Every two-byte character, by lead byte and trail byte: row
// lead_row(lead), column trail - kFirstTrail; 0 where the pair is no
// character. Dense, so that a lookup is one load.
inline constexpr int kLeadRows = 60;  // 0x81-0x9F, 0xE0-0xFC
inline constexpr int kFirstTrail = 0x40;
inline constexpr int kTrails = 0xFC - kFirstTrail + 1;
extern const char16_t kDouble[kLeadRows][kTrails];

// The row of a lead byte in kDouble.
constexpr int lead_row(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F; }

// Code of every code point that has one, in blocks of 256 code points:
// kReverse[kReverseRow[cp >> 8] - 1][cp & 0xFF], where a row of 0 is a block
// without a character and an entry of 0 a code point without a code. The
// lowest code where page 932 repeats a character; the bar for U+2500.
extern const std::uint8_t kReverseRow[256];
extern const std::uint16_t kReverse[][256];

}  // namespace veldor::sjis::tables
