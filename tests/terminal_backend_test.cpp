// The terminal backend's drawing, checked by feeding its output to a small
// emulation of an xterm-like terminal and comparing what that terminal then
// shows with the model's grid.
#include "posix/terminal_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/screen_text.h"
#include "console/sjis.h"
#include "terminal_emulator.h"

namespace veldor {
namespace {

using testing::Emu;
using testing::EmuCell;
using testing::mismatch;

class TerminalDrawing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_THROW(caps = load_term_caps("xterm", -1)); }

    // What the backend sends at the start: clear, then every cell.
    std::string open_frame(const Screen& m, Front& f, TermSize size = {25, 80}) {
        f.invalidate(m.rows());
        return caps.clear + render_diff(m, f, caps, size);
    }

    TermCaps caps;
};

void put(Screen& s, int row, int col, int colour, const char* utf8_text) {
    s.set_cursor(row, col);
    s.set_colour(colour);
    s.write(sjis::lit(utf8_text));
}

void flow_screen(Screen& s) {
    put(s, 1, 1, 14, "        Ｈazen－Ｗilliams  式より流量Ｑ（ｍ3／sec）を求める。");
    put(s, 5, 1, 7, "                                 2.63     0.54 ");
    put(s, 6, 1, 7, "        Ｑ ＝ 0.27853 × Ｃ × Ｄ    × Ｉ     ");
    put(s, 8, 1, 7, "  Ｄ＝  0.150 ｍ    Ｉ＝ 0.0100    Ｃ＝ 110");
    for (int k = 0; k < 10; ++k) {
        s.paint(s.label_row(), k * 8 + 1, Cell{static_cast<unsigned char>('1' + k % 9), 0, 15, CellKind::Half});
        s.paint(s.label_row(), k * 8 + 2, Cell{'\r', 0, 15, CellKind::Symbol});
    }
    s.set_colour(7);
    s.set_cursor(10, 5);
}

// ===== Tests =====

TEST(TerminalWidth, ColumnsByCodePoint) {
    const struct {
        char32_t cp;
        int width;
    } cases[] = {
        {U'A', 1},      {U'×', 1},      {U'√', 1},  {U'─', 1},      {U'○', 1},      {U'α', 1},          {U'Ж', 1},
        {U'ｱ', 1},      {U'\u21B5', 1}, {U'漢', 2}, {U'ア', 2},     {U'あ', 2},     {U'\u3000', 2},     {U'。', 2},
        {U'\u303F', 1}, {U'Ｑ', 2},     {U'～', 2}, {U'\uFF60', 2}, {U'\uFF61', 1}, {U'￥', 2},         {U'\uFFE7', 1},
        {U'한', 2},     {U'\u0301', 0}, {0x7F, 0},  {0x85, 0},      {0x1B, 0},      {U'\U00020B9F', 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminal_width(c.cp), c.width) << "U+" << std::hex << static_cast<unsigned>(c.cp);
}

TEST(TermCapsLoad, RefusesWhatCannotBeDriven) {
    for (const char* term : {"", "dumb", "no-such-terminal-type-here"}) {
        try {
            load_term_caps(term, -1);
            ADD_FAILURE() << "accepted TERM=" << term;
        } catch (const TerminalRefused& r) {
            EXPECT_FALSE(r.message.empty());
            EXPECT_EQ(r.message.find('\n'), std::string::npos);
        }
    }
}

TEST_F(TerminalDrawing, ExpandsTheDescription) {
    EXPECT_EQ(caps.move(0, 0), "\x1b[1;1H");
    EXPECT_EQ(caps.move(4, 33), "\x1b[5;34H");
    EXPECT_EQ(caps.move(24, 79), "\x1b[25;80H");
    // the screen's colour order is not ANSI's
    const char* fg[8] = {"\x1b[30m", "\x1b[34m", "\x1b[32m", "\x1b[36m",
                         "\x1b[31m", "\x1b[35m", "\x1b[33m", "\x1b[37m"};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(caps.fg[i], fg[i]) << i;
    EXPECT_EQ(caps.bg[0], "\x1b[40m");
    EXPECT_EQ(caps.rev, "\x1b[7m");
    const TermInput input = load_term("xterm", -1).input;
    const std::vector<std::pair<std::string, int>> keys(input.function_keys.begin(), input.function_keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), std::pair<std::string, int>{"\x1bOP", 1}), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), std::pair<std::string, int>{"\x1b[21~", 10}), keys.end());
}

// Edits applied one after another; after each, the diff must bring the
// terminal to exactly the model.
TEST_F(TerminalDrawing, EveryDiffLeavesTheTerminalShowingTheModel) {
    const struct {
        const char* what;
        std::function<void(Screen&)> edit;
    } steps[] = {
        {"flow screen", flow_screen},
        {"one field", [](Screen& s) { put(s, 8, 7, 7, "0.200"); }},
        {"reverse yellow", [](Screen& s) { put(s, 12, 3, 14, "REV"); }},
        {"blinking, then plain",
         [](Screen& s) {
             put(s, 12, 10, 22, "BL");
             put(s, 12, 12, 30, "RB");
             put(s, 12, 14, 7, "N");
         }},
        {"text shifted by one column over full-width text", [](Screen& s) { put(s, 6, 10, 2, "ＱＱ ＝"); }},
        {"full-width over the wrap", [](Screen& s) { put(s, 14, 79, 3, "漢字"); }},
        {"half-width over one half",
         [](Screen& s) {
             s.paint(15, 2, Cell{'x', 0, 4, CellKind::Half});
         }},
        {"half of a character, then its other half",
         [](Screen& s) {
             s.paint(17, 5, Cell{0x8A, 0xBF, 3, CellKind::WideLeft});
         }},
        {"the other half",
         [](Screen& s) {
             s.paint(17, 6, Cell{0x8A, 0xBF, 3, CellKind::WideRight});
         }},
        {"bars and symbols", [](Screen& s) { put(s, 16, 1, 5, "──√○αЖｱｲ"); }},
        {"scroll",
         [](Screen& s) {
             s.set_cursor(24, 1);
             for (int i = 0; i < 3; ++i) {
                 s.write(sjis::lit("行　line"));
                 s.line_end();
             }
         }},
        {"clear", [](Screen& s) { s.clear_text(); }},
        {"after the clear", [](Screen& s) { put(s, 3, 20, 1, "終了します。"); }},
        {"last column of the label line",
         [](Screen& s) {
             s.paint(25, 80, Cell{'Z', 0, 12, CellKind::Half});
         }},
    };
    Screen s(25);
    Front front;
    Emu emu(25, 80);
    emu.feed(open_frame(s, front));
    ASSERT_EQ(mismatch(emu, s), "") << "blank start";
    for (const auto& step : steps) {
        step.edit(s);
        emu.feed(render_diff(s, front, caps, {25, 80}));
        ASSERT_EQ(mismatch(emu, s), "") << step.what;
        EXPECT_EQ(render_diff(s, front, caps, {25, 80}), "") << "nothing changed after " << step.what;
    }
}

// A repaint on a terminal that clears in the current background sends no
// blank of colour 7 and sends long runs of one character with the repeat;
// the terminal shows the model all the same.
TEST_F(TerminalDrawing, ARepaintSendsNeitherBlanksNorLongRuns) {
    ASSERT_FALSE(caps.repeat.empty()) << "the xterm description has rep";
    ASSERT_TRUE(caps.erase_in_colour);
    Screen s(25);
    flow_screen(s);
    put(s, 3, 1, 12, std::string(79, ' ').c_str());  // a reversed bar
    put(s, 12, 5, 7, "------------------------------------------------------------");
    s.set_colour(7);
    s.set_cursor(10, 5);
    Front front;
    const std::string repaint = render_repaint(s, front, caps, {25, 80});
    Emu emu(25, 80);
    emu.feed(repaint);
    ASSERT_EQ(mismatch(emu, s), "");
    EXPECT_EQ(repaint.find("        "), std::string::npos) << "no run of blanks is written out";
    EXPECT_EQ(repaint.find("----------"), std::string::npos) << "a run of dashes goes out with the repeat";
    Front plain;
    EXPECT_LT(repaint.size(), open_frame(s, plain).size());
    EXPECT_EQ(render_diff(s, front, caps, {25, 80}), "") << "the repaint leaves front as the terminal is";
}

// Lines are drawn in the cheapest order: the line where the cursor rests,
// changed by a clear to its end, goes last, so the frame needs no move
// back to the cursor.
TEST_F(TerminalDrawing, TheLineWhereTheCursorRestsIsDrawnLast) {
    Screen s(25);
    flow_screen(s);
    put(s, 10, 5, 7, "0.005");
    put(s, 20, 1, 7, "line twenty");
    s.set_cursor(5, 1);
    Front front;
    Emu emu(25, 80);
    emu.feed(open_frame(s, front));
    ASSERT_EQ(mismatch(emu, s), "");
    put(s, 10, 5, 7, "     ");
    put(s, 20, 1, 7, "line 20    ");
    s.set_cursor(10, 5);
    const std::string frame = render_diff(s, front, caps, {25, 80});
    emu.feed(frame);
    ASSERT_EQ(mismatch(emu, s), "");
    ASSERT_GE(frame.size(), caps.el.size());
    EXPECT_EQ(frame.substr(frame.size() - caps.el.size()), caps.el) << ::testing::PrintToString(frame);
    EXPECT_EQ(frame.find(caps.move(9, 4)), frame.rfind(caps.move(9, 4))) << "one move to the cursor's line: " << frame;
}

TEST_F(TerminalDrawing, OneFieldCostsFarLessThanARepaint) {
    Screen s(25);
    flow_screen(s);
    Front front;
    const std::string full = open_frame(s, front);
    put(s, 8, 7, 7, "9.87654");
    s.set_cursor(10, 5);
    const std::string field = render_diff(s, front, caps, {25, 80});
    EXPECT_NE(field.find("9.87654"), std::string::npos);
    EXPECT_LT(field.size(), 70u) << field;
    EXPECT_GT(full.size(), 10 * field.size());
    // the model's clear is diffed, never a clear of the terminal
    s.clear_text();
    const std::string cleared = render_diff(s, front, caps, {25, 80});
    EXPECT_EQ(cleared.find(caps.clear), std::string::npos);
    EXPECT_LT(cleared.size(), full.size() / 4);
}

TEST(TermCapsAddresses, EachIsMadeOnItsFirstUseOnly) {
    TermCaps caps;
    int made = 0;
    caps.set_addresses([&made](int row, int col) {
        ++made;
        return "<" + std::to_string(row) + "," + std::to_string(col) + ">";
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(caps.move(24, 79), "<24,79>");
    EXPECT_EQ(caps.move(24, 79), "<24,79>");
    EXPECT_EQ(caps.move(0, 0), "<0,0>");
    EXPECT_EQ(made, 2);
}

// The pen and the cursor a frame leaves are where the next one starts: a
// cell in the colour in force costs its address and its text, nothing more,
// and a frame with nothing changed is empty.
TEST_F(TerminalDrawing, TheNextFrameStartsFromThePenAndCursorLeft) {
    Screen s(25);
    flow_screen(s);
    Front front;
    Emu emu(25, 80);
    emu.feed(open_frame(s, front));
    s.set_colour(7);
    s.set_cursor(12, 30);
    s.write("A");
    const std::string plain = render_diff(s, front, caps, {25, 80});
    EXPECT_EQ(plain, caps.move(11, 29) + "A") << plain;
    EXPECT_EQ(render_diff(s, front, caps, {25, 80}), "");
    s.set_colour(6);
    s.write("B");
    const std::string yellow = render_diff(s, front, caps, {25, 80});
    EXPECT_EQ(yellow.find(caps.sgr0), std::string::npos) << yellow;
    EXPECT_NE(yellow.find(caps.fg[6]), std::string::npos) << yellow;
    emu.feed(plain + yellow);
    EXPECT_EQ(mismatch(emu, s), "");
}

TEST_F(TerminalDrawing, OneColumnGlyphsOfTwoColumnCharactersArePadded) {
    const struct {
        const char* text;
        std::string sent;
    } cases[] = {
        {"×Ｄ", "× Ｄ"},  {"√Ｄ", "√ Ｄ"},    {"○Ｄ", "○ Ｄ"},
        {"αＤ", "α Ｄ"},  {"──Ｄ", "────Ｄ"},  // the bar joins, so a fraction bar stays one line
        {"漢Ｄ", "漢Ｄ"}, {"ｱＤ", "ｱＤ"},
    };
    for (const auto& c : cases) {
        Screen s(25);
        Front front;
        open_frame(s, front);
        put(s, 3, 5, 7, c.text);
        const std::string out = render_diff(s, front, caps, {25, 80});
        EXPECT_NE(out.find(c.sent), std::string::npos) << c.text << " sent as " << out;
    }
}

TEST_F(TerminalDrawing, ReverseYellowOnBlack) {
    Screen s(25);
    Front front;
    Emu emu(25, 80);
    emu.feed(open_frame(s, front));
    put(s, 2, 1, 14, "Y");
    const std::string out = render_diff(s, front, caps, {25, 80});
    const std::size_t text = out.find('Y');
    ASSERT_NE(text, std::string::npos);
    const std::string before = out.substr(0, text);
    EXPECT_NE(before.find("\x1b[33m"), std::string::npos) << before;
    EXPECT_NE(before.find(caps.rev), std::string::npos) << before;
    // the black background is the pen the open frame left in force
    emu.feed(out);
    const EmuCell& y = emu.at(1, 0);
    EXPECT_EQ(y.glyph, "Y");
    EXPECT_EQ(y.fg, 33);
    EXPECT_EQ(y.bg, 40);
    EXPECT_TRUE(y.rev);
}

TEST_F(TerminalDrawing, ANarrowTerminalGetsWhatFitsAndAllOnceItGrows) {
    Screen s(25);
    flow_screen(s);
    put(s, 3, 60, 6, "ＡＢＣＤＥＦＧＨＩＪ");  // col 69-70 ... across the 70-column edge
    s.set_cursor(10, 5);
    Front front;
    Emu narrow(18, 70);
    narrow.feed(open_frame(s, front, {18, 70}));
    EXPECT_EQ(mismatch(narrow, s, 18, 70), "");
    // nothing for the cells beyond the edge until it grows
    EXPECT_EQ(render_diff(s, front, caps, {18, 70}), "");
    Emu wide(25, 80);
    wide.feed(open_frame(s, front, {25, 80}));
    EXPECT_EQ(mismatch(wide, s), "");
}

TEST_F(TerminalDrawing, ACharacterCutByTheEdgeLeavesNothingOfWhatStoodThere) {
    Screen s(25);
    put(s, 3, 69, 7, "XY");  // Y in the narrow terminal's last column
    s.set_cursor(10, 5);
    Front front;
    Emu narrow(25, 70);
    narrow.feed(open_frame(s, front, {25, 70}));
    ASSERT_EQ(narrow.at(2, 69).glyph, "Y");
    put(s, 3, 70, 7, "漢");  // columns 70 and 71: cut by the edge
    s.set_cursor(10, 5);
    narrow.feed(render_diff(s, front, caps, {25, 70}));
    EXPECT_EQ(mismatch(narrow, s, 25, 70), "");
    EXPECT_EQ(render_diff(s, front, caps, {25, 70}), "");
    Emu wide(25, 80);
    wide.feed(open_frame(s, front, {25, 80}));
    EXPECT_EQ(mismatch(wide, s), "");
}

TEST_F(TerminalDrawing, TwentyLineModeOnATallerTerminal) {
    Screen s(20);
    put(s, 1, 1, 6, "２０行");
    s.paint(20, 1, Cell{'F', 0, 15, CellKind::Half});
    Front front;
    Emu emu(22, 80);
    emu.feed(open_frame(s, front, {22, 80}));
    EXPECT_EQ(mismatch(emu, s, 22, 80), "");
    EXPECT_EQ(emu.at(19, 0).glyph, "F");
    EXPECT_EQ(emu.at(20, 0).bg, 49);  // below the grid: untouched
}

TEST_F(TerminalDrawing, AnImmediateWrapTerminalKeepsItsBottomRightCell) {
    caps.newline_glitch = false;  // am without xenl: the last cell scrolls
    Screen s(25);
    s.paint(25, 80, Cell{'Z', 0, 7, CellKind::Half});
    s.paint(25, 79, Cell{'Y', 0, 7, CellKind::Half});
    Front front;
    const std::string out = open_frame(s, front);
    EXPECT_NE(out.find('Y'), std::string::npos);
    EXPECT_EQ(out.find('Z'), std::string::npos);
    EXPECT_EQ(out.find(caps.move(24, 79) + " "), std::string::npos);
}

}  // namespace
}  // namespace veldor
