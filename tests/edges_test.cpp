// Edges: the printer's line end at column 80 with a full-width character at
// the boundary, and the renderer on a terminal whose description has none of
// the optional capabilities it can use (no reverse video, no blinking, no
// cursor hiding, no clear to end of line).
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "console/sjis.h"
#include "posix/terminfo.h"
#include "scripted_backend.h"
#include "terminal/terminal_render.h"
#include "terminal_emulator.h"

namespace veldor {
namespace {

using testing::Emu;
using testing::Rig;

std::string S(const char* utf8) { return sjis::lit(utf8); }

// ===== The printer's 80 columns =====

TEST(PrinterEdge, AFullWidthCharacterAtColumnEighty) {
    const std::string wide = S("東");
    const struct {
        int half;           // half-width characters before the full-width one
        std::string paper;  // what put_line of them and "東" prints
    } cases[] = {
        {77, std::string(77, 'c') + wide + "\r\n"},
        // columns 79 and 80: the line is full and ends there, put_line's
        // own line end then gives an empty line
        {78, std::string(78, 'c') + wide + "\r\n\r\n"},
        // it would end in column 81: onto the next line
        {79, std::string(79, 'c') + "\r\n" + wide + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.half);
        Rig r;
        r.con.printer().put_line(std::string(static_cast<std::size_t>(c.half), 'c') + wide);
        EXPECT_EQ(r.printed, c.paper);
        // the same when the two come in two pieces: the column runs on
        Rig pieces;
        pieces.con.printer().put_text(std::string(static_cast<std::size_t>(c.half), 'c'));
        pieces.con.printer().put_line(wide);
        EXPECT_EQ(pieces.printed, c.paper);
    }
}

// ===== A terminal with the bare minimum =====

class BareTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_THROW(caps = load_term_caps("xterm", -1));
        caps.rev.clear();
        caps.blink.clear();
        caps.civis.clear();
        caps.cnorm.clear();
        caps.el.clear();
    }
    TermCaps caps;
};

void put(Screen& s, int row, int col, int colour, const char* utf8_text) {
    s.set_cursor(row, col);
    s.set_colour(colour);
    s.write(sjis::lit(utf8_text));
}

// Reverse video swapped by hand: the base colour as the background, black
// as the foreground; never the reverse attribute, which the terminal lacks.
TEST_F(BareTerminal, ReverseIsTheColoursSwapped) {
    Screen s(25);
    put(s, 3, 1, 14, "        式より流量Ｑを求める。");  // reverse yellow
    put(s, 5, 1, 7, "        Ｑ ＝ 0.27853 × Ｃ");
    put(s, 8, 1, 23, "Ｍｅｎｕ");  // white, blinking
    for (int r = 10; r <= 24; ++r)
        put(s, r, 1, 3, "                                                                               x");
    s.set_cursor(12, 5);
    Front front;
    front.invalidate(s.rows());
    Emu emu(25, 80);
    const std::string first = caps.clear + render_diff(s, front, caps, {25, 80});
    emu.feed(first);
    ASSERT_EQ(emu.unexpected, "");
    EXPECT_EQ(first.find("\x1b[7m"), std::string::npos);
    EXPECT_EQ(first.find("\x1b[5m"), std::string::npos);

    // the title: every cell black on yellow, the text as written
    EXPECT_EQ(emu.at(2, 0).bg, 43);
    EXPECT_EQ(emu.at(2, 8).glyph, "式");
    EXPECT_EQ(emu.at(2, 8).fg, 30);
    EXPECT_EQ(emu.at(2, 8).bg, 43);
    EXPECT_FALSE(emu.at(2, 8).rev);
    // the swap ends with the reversed cells: the formula is white on black
    EXPECT_EQ(emu.at(4, 8).glyph, "Ｑ");
    EXPECT_EQ(emu.at(4, 8).fg, 37);
    EXPECT_EQ(emu.at(4, 8).bg, 40);
    // blinking left out, the colour kept
    EXPECT_EQ(emu.at(7, 0).glyph, "Ｍ");
    EXPECT_EQ(emu.at(7, 0).fg, 37);
    EXPECT_EQ(emu.at(7, 0).bg, 40);
    EXPECT_EQ(emu.at(23, 79).glyph, "x");

    // The title drawn again in plain yellow, and a line end blanked: the
    // pen goes back to black, and blanks stand in for the clear to end of
    // line the terminal lacks.
    put(s, 3, 1, 6, "        式より流量Ｑを求める。");
    put(s, 20, 1, 3, "                                                                                ");
    s.set_cursor(12, 5);
    emu.feed(render_diff(s, front, caps, {25, 80}));
    ASSERT_EQ(emu.unexpected, "");
    EXPECT_EQ(emu.at(2, 8).fg, 33);
    EXPECT_EQ(emu.at(2, 8).bg, 40);
    EXPECT_EQ(emu.at(2, 0).bg, 40);
    EXPECT_EQ(emu.at(19, 79).glyph, " ");
    EXPECT_EQ(emu.at(19, 79).bg, 40);
    EXPECT_EQ(emu.row, 11);
    EXPECT_EQ(emu.col, 4);
    EXPECT_EQ(emu.scrolled, 0);
}

}  // namespace
}  // namespace veldor
