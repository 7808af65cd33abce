// Terminals that speak Shift-JIS or EUC-JP, and terminals that draw
// ambiguous-width characters two columns wide: the transforms, the bytes
// the renderer sends them, and the keys they type.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/screen.h"
#include "console/sjis.h"
#include "console/text_encoding.h"
#include "posix/terminfo.h"
#include "scripted_backend.h"
#include "terminal/terminal_encoding.h"
#include "terminal/terminal_render.h"

namespace veldor {
namespace {

namespace te = text_encoding;

TEST(TextEncoding, CharacterSetsByName) {
    const struct {
        const char* name;
        TextEncoding codeset;  // as the C library names it
        TextEncoding locale;   // as a locale's name with the set after the dot
    } cases[] = {
        {"SHIFT_JIS", TextEncoding::ShiftJis, TextEncoding::Utf8},
        {"ja_JP.SJIS", TextEncoding::Utf8, TextEncoding::ShiftJis},
        {"ja_JP.sjis", TextEncoding::Utf8, TextEncoding::ShiftJis},
        {"ja_JP.Shift_JIS", TextEncoding::Utf8, TextEncoding::ShiftJis},
        {"ja_JP.PCK", TextEncoding::Utf8, TextEncoding::ShiftJis},
        {"CP932", TextEncoding::ShiftJis, TextEncoding::Utf8},
        {"WINDOWS-31J", TextEncoding::ShiftJis, TextEncoding::Utf8},
        {"EUC-JP", TextEncoding::EucJp, TextEncoding::Utf8},
        {"ja_JP.eucJP", TextEncoding::Utf8, TextEncoding::EucJp},
        {"ja_JP.EUC-JP@latin", TextEncoding::Utf8, TextEncoding::EucJp},
        {"ja_JP.ujis", TextEncoding::Utf8, TextEncoding::EucJp},
        {"eucJP-ms", TextEncoding::EucJp, TextEncoding::Utf8},
        {"ja_JP.UTF-8", TextEncoding::Utf8, TextEncoding::Utf8},
        {"UTF-8", TextEncoding::Utf8, TextEncoding::Utf8},
        {"ANSI_X3.4-1968", TextEncoding::Utf8, TextEncoding::Utf8},  // the C locale's
        {"C", TextEncoding::Utf8, TextEncoding::Utf8},
        {"POSIX", TextEncoding::Utf8, TextEncoding::Utf8},
        {"ja_JP", TextEncoding::Utf8, TextEncoding::Utf8},
        {"de_DE.ISO-8859-1", TextEncoding::Utf8, TextEncoding::Utf8},
        {"", TextEncoding::Utf8, TextEncoding::Utf8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(te::of_codeset(c.name), c.codeset) << c.name;
        EXPECT_EQ(te::of_locale_name(c.name), c.locale) << c.name;
    }
}

// The C library's converter from page 932 to EUC-JP (its eucJP-ms, which
// agrees with plain EUC-JP on the rows of JIS X 0208): 0 when it has none.
class LibraryEuc {
public:
    LibraryEuc() : cd_(iconv_open("EUC-JP-MS", "CP932")) {}
    ~LibraryEuc() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::uint16_t operator()(std::uint16_t sjis_code) {
        char in[2] = {static_cast<char>(sjis_code >> 8), static_cast<char>(sjis_code & 0xFF)};
        char out[4];
        char* ip = in;
        char* op = out;
        std::size_t il = 2;
        std::size_t ol = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || op - out != 2) return 0;
        return static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
    }

private:
    iconv_t cd_;
};

TEST(TextEncoding, EveryJisX0208CharacterHasTheCLibrarysEucCode) {
    LibraryEuc library;
    if (!library.ok()) GTEST_SKIP() << "the C library has no EUC-JP-MS converter";
    for (std::uint16_t code = 0x8140; code <= 0xFCFC; ++code) {
        if (!sjis::is_lead(static_cast<unsigned char>(code >> 8))) continue;
        if (sjis::to_unicode(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)) == 0)
            continue;                                                   // no character
        if (code == (sjis::kBarLead << 8 | sjis::kBarTrail)) continue;  // ours, not page 932's
        const std::uint16_t euc = te::euc_of_sjis(code);
        if (!te::in_jis_x0208(code)) {
            EXPECT_EQ(euc, 0) << std::hex << code;
            continue;
        }
        ASSERT_EQ(euc, library(code)) << std::hex << "page 932 code " << code;
        ASSERT_EQ(te::sjis_of_euc(euc), code) << std::hex << "EUC-JP code " << euc;
        EXPECT_EQ(te::terminal_code(TextEncoding::EucJp, code), euc) << std::hex << code;
        EXPECT_EQ(te::terminal_code(TextEncoding::ShiftJis, code), code) << std::hex << code;
    }
}

TEST(TextEncoding, CharactersBeyondJisX0208) {
    const struct {
        std::uint16_t model;
        std::uint16_t sjis;  // sent to a Shift-JIS terminal
        std::uint16_t euc;   // sent to an EUC-JP terminal
        const char* what;
    } cases[] = {
        {0x86A2, 0x849F, 0xA8A1, "the bar: JIS X 0208's box-drawing ─ on both"},
        {0x8740, 0x8740, 0xA2AE, "① (NEC row 13): geta on EUC-JP"},
        {0x8790, 0x8790, 0xA2E2, "≒ (NEC row 13): its row-2 code"},
        {0xFA54, 0xFA54, 0xA2CC, "￢ (IBM extension): its row-2 code"},
        {0xED40, 0xED40, 0xA2AE, "纊 (NEC-selected IBM extension): geta"},
        {0xF040, 0xF040, 0xA2AE, "the user-defined area: geta"},
        {0x8540, 0, 0, "no character: nothing (two blanks)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(te::terminal_code(TextEncoding::ShiftJis, c.model), c.sjis) << c.what;
        EXPECT_EQ(te::terminal_code(TextEncoding::EucJp, c.model), c.euc) << c.what;
    }
    EXPECT_EQ(te::sjis_of_euc(0xADA1), 0) << "row 13 is not JIS X 0208";
    EXPECT_EQ(te::sjis_of_euc(0xA1A0), 0);
}

// ===== Typed keys =====

// Every key of the bytes: a character as its model bytes, "F<n>" for a
// function key, "<Enter>".
std::vector<std::string> keys_of(TextEncoding encoding, const std::string& bytes) {
    KeyDecoder d;
    d.set_text_encoding(encoding);
    testing::StringBytes source(bytes);
    std::vector<std::string> keys;
    for (;;) {
        const Key k = d.decode(source);
        if (k.kind == KeyKind::End) return keys;
        if (k.kind == KeyKind::Char)
            keys.push_back(k.bytes);
        else if (k.kind == KeyKind::Function)
            keys.push_back("F" + std::to_string(k.number));
        else if (k.kind == KeyKind::Enter)
            keys.push_back("<Enter>");
    }
}

TEST(KeyDecoder, TypedInTheTerminalsCharacterSet) {
    using V = std::vector<std::string>;
    const struct {
        TextEncoding encoding;
        std::string typed;
        V keys;
    } cases[] = {
        {TextEncoding::ShiftJis,
         "\x82\x4f\x81\x44\x82\x52\r",
         {"\x82\x4f", "\x81\x44", "\x82\x52", "<Enter>"}},  // ０．３
        {TextEncoding::EucJp, "\xa3\xb0\xa1\xa5\xa3\xb3\r", {"\x82\x4f", "\x81\x44", "\x82\x52", "<Enter>"}},
        {TextEncoding::Utf8, "\xef\xbc\x90\xef\xbc\x8e\xef\xbc\x93", {"\x82\x4f", "\x81\x44", "\x82\x52"}},
        {TextEncoding::ShiftJis, "\xb1x", {"\xb1", "x"}},    // half-width katakana
        {TextEncoding::EucJp, "\x8e\xb1x", {"\xb1", "x"}},   // after SS2
        {TextEncoding::ShiftJis, "\x84\x9f", {"\x86\xa2"}},  // ─ is the model's bar, as typed in UTF-8
        {TextEncoding::EucJp, "\xa8\xa1", {"\x86\xa2"}},
        {TextEncoding::ShiftJis, "\x87\x90", {"\x81\xe0"}},  // ≒ of the NEC row: its lowest code
        {TextEncoding::EucJp,
         "\x8f\xb0\xa1"
         "1",
         {"1"}},  // JIS X 0212: not in the set
        {TextEncoding::EucJp,
         "\xad\xa1"
         "1",
         {"1"}},                                         // row 13 is not JIS X 0208
        {TextEncoding::ShiftJis, "\x82\x1bOP", {"F1"}},  // a lead cut short by a function key
        {TextEncoding::EucJp,
         "\xa3"
         "1",
         {"1"}},
        {TextEncoding::ShiftJis,
         "\x80\xa0\xfd"
         "2",
         {"2"}},  // bytes that start nothing
        {TextEncoding::EucJp,
         "\x8e\xe0"
         "3",
         {"3"}},  // SS2 before a byte that is no katakana
    };
    for (const auto& c : cases) EXPECT_EQ(keys_of(c.encoding, c.typed), c.keys) << ::testing::PrintToString(c.typed);
}

// ===== Drawing =====

TEST(TerminalColumns, AmbiguousCharactersTakeTwoWhereTheTerminalSaysSo) {
    const struct {
        char32_t cp;
        bool ambiguous;
        int narrow;  // columns where ambiguous characters are one column
        int wide;    // where they are two
    } cases[] = {
        {U'×', true, 1, 2},   {U'√', true, 1, 2},       {U'─', true, 1, 2},       {U'α', true, 1, 2},
        {U'○', true, 1, 2},   {U'①', true, 1, 2},       {U'÷', true, 1, 2},       {U'\uE000', true, 1, 2},
        {U'⊿', true, 1, 2},   {U'\u21B5', false, 1, 1}, {U'A', false, 1, 1},      {U'ｱ', false, 1, 1},
        {U'Ｑ', false, 2, 2}, {U'漢', false, 2, 2},     {U'\u0301', false, 0, 0},  // combining: no column either way
    };
    for (const auto& c : cases) {
        EXPECT_EQ(east_asian_ambiguous(c.cp), c.ambiguous) << std::hex << static_cast<unsigned>(c.cp);
        EXPECT_EQ(terminal_columns(c.cp, false), c.narrow) << std::hex << static_cast<unsigned>(c.cp);
        EXPECT_EQ(terminal_columns(c.cp, true), c.wide) << std::hex << static_cast<unsigned>(c.cp);
    }
}

class EncodedDrawing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_THROW(caps = load_term_caps("xterm", -1)); }

    // What the renderer sends for the text at row 3, column 5 of a blank screen.
    std::string sent(const char* utf8_text) {
        Screen s(25);
        Front front;
        front.invalidate(s.rows());
        render_diff(s, front, caps, {25, 80});
        s.set_cursor(3, 5);
        s.set_colour(7);
        s.write(sjis::lit(utf8_text));
        return render_diff(s, front, caps, {25, 80});
    }

    TermCaps caps;
};

TEST_F(EncodedDrawing, TheDescriptionAsksForThePosition) {
    EXPECT_EQ(load_term("xterm", -1).input.position_request, "\x1b[6n");
}

TEST_F(EncodedDrawing, NoPadWhereAmbiguousCharactersAreTwoColumns) {
    caps.ambiguous_wide = true;
    const struct {
        const char* text;
        std::string out;
    } cases[] = {
        {"×Ｄ", "×Ｄ"}, {"√Ｄ", "√Ｄ"}, {"──Ｄ", "──Ｄ"}, {"αＤ", "αＤ"}, {"⊿Ｄ", "⊿Ｄ"},
    };
    for (const auto& c : cases) {
        const std::string out = sent(c.text);
        EXPECT_NE(out.find(c.out), std::string::npos) << c.text << " sent as " << out;
    }
}

TEST_F(EncodedDrawing, ShiftJisAndEucJpTerminalsGetTheirOwnBytes) {
    const struct {
        TextEncoding encoding;
        const char* text;
        std::string out;
    } cases[] = {
        // two-byte characters are two columns there: never a pad
        {TextEncoding::ShiftJis, "×─ｱ漢①", "\x81\x7e\x84\x9f\xb1\x8a\xbf\x87\x40"},
        {TextEncoding::EucJp, "×─ｱ漢①", "\xa1\xdf\xa8\xa1\x8e\xb1\xb4\xc1\xa2\xae"},
        {TextEncoding::ShiftJis, "Ｑ ＝ 0.27853", "\x82\x70 \x81\x81 0.27853"},
        {TextEncoding::EucJp, "Ｑ ＝ 0.27853", "\xa3\xd1 \xa1\xe1 0.27853"},
    };
    for (const auto& c : cases) {
        caps.encoding = c.encoding;
        caps.ambiguous_wide = false;  // has no say on such terminals
        const std::string out = sent(c.text);
        EXPECT_NE(out.find(c.out), std::string::npos) << c.text << " sent as " << ::testing::PrintToString(out);
    }
}

TEST_F(EncodedDrawing, ASymbolIsABlankOnAShiftJisTerminal) {
    caps.encoding = TextEncoding::ShiftJis;
    Screen s(25);
    Front front;
    front.invalidate(s.rows());
    render_diff(s, front, caps, {25, 80});
    s.paint(4, 1, Cell{'x', 0, 7, CellKind::Half});
    s.paint(4, 2, Cell{'\r', 0, 7, CellKind::Symbol});
    s.paint(4, 3, Cell{'y', 0, 7, CellKind::Half});
    const std::string out = render_diff(s, front, caps, {25, 80});
    EXPECT_NE(out.find("x y"), std::string::npos) << ::testing::PrintToString(out);
}

}  // namespace
}  // namespace veldor
