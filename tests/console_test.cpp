// The console model: writing rules, key labels, typing queue, line input,
// printer columns and the dispatch of errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "console/key_decoder.h"
#include "console/line_parse.h"
#include "console/screen_text.h"
#include "console/sjis.h"
#include "scripted_backend.h"

namespace veldor {
namespace {

using testing::Rig;

std::string S(const char* utf8) { return sjis::from_utf8(utf8); }
std::string row_text(const Console& con, int row) { return line_text(con.screen(), row); }

// ===== Text at the edges =====

// The source's literals and typed keys are read by the one UTF-8 reader:
// for the same bytes both give the same Shift-JIS characters, whatever
// is broken in them.
TEST(Text, LiteralsAndTypedKeysReadUtf8Alike) {
    struct Case {
        const char* bytes;
        const char* sjis;
    };
    const Case cases[] = {
        {"a\xc2\xa7z", "a\x81\x98z"},          // two bytes
        {"\xe3\x81\x82", "\x82\xa0"},          // three bytes
        {"\xef\xbd\xb1", "\xb1"},              // half-width katakana: one byte
        {"\xf0\x9f\x98\x80x", "x"},            // four bytes, no Shift-JIS code: dropped
        {"\x80\xbfq", "q"},                    // stray continuation bytes
        {"\xe3\x81q", "q"},                    // cut short: the byte that cut it is kept
        {"\xe3\x81", ""},                      // cut short by the end
        {"\xff\xfe\xe3\x81\x84", "\x82\xa2"},  // bytes UTF-8 never uses
        {"\xe3\xe3\x81\x82", "\x82\xa0"},      // a lead cut short by another lead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(sjis::from_utf8(c.bytes), c.sjis);
        testing::StringBytes source(c.bytes);
        KeyDecoder decoder;
        std::string typed;
        for (Key k = decoder.decode(source); k.kind != KeyKind::End; k = decoder.decode(source)) typed += k.bytes;
        EXPECT_EQ(typed, c.sjis);
    }
}

// The width of a text is counted by the one character step: a lead byte
// without its trail byte is one column, like any other single byte.
TEST(Text, WidthCountsWholeCharacters) {
    EXPECT_EQ(sjis::width(S("Ｄ＝0.3")), 7);
    EXPECT_EQ(sjis::width("\x82\xa0\x82"), 3);
    EXPECT_EQ(sjis::char_size("\x82\xa0\x82", 0), 2u);
    EXPECT_EQ(sjis::char_size("\x82\xa0\x82", 2), 1u);
    EXPECT_EQ(sjis::char_size("\xb1\x82", 0), 1u);
}

// ===== Writing rules =====

TEST(Screen, ExactlyEightyColumnsAdvanceOneLine) {
    Rig r;
    r.con.put_line(std::string(80, ' '));
    r.con.put_line("next");
    EXPECT_EQ(row_text(r.con, 2), "next");
    EXPECT_EQ(r.con.screen().cursor_row(), 3);
}

TEST(Screen, FullWidthCharacterIsNeverSplit) {
    Rig r;
    r.con.put_text(std::string(79, 'x'));
    r.con.put_text(S("東"));
    EXPECT_EQ(r.con.screen().cell(1, 80).b0, ' ');
    EXPECT_EQ(row_text(r.con, 2), "東");
    EXPECT_EQ(r.con.screen().cursor_col(), 3);
}

TEST(Screen, ScrollingKeepsTheLabelLine) {
    for (const int rows : {25, 20}) {
        Rig r(rows);
        r.con.define_key(1, "A\r");
        r.con.show_key_labels(true);
        for (int i = 1; i <= rows + 5; ++i) r.con.put_line("line " + std::to_string(i));
        // The last line written is on the last text line, one blank below it.
        EXPECT_EQ(row_text(r.con, rows - 2), "line " + std::to_string(rows + 5)) << rows;
        EXPECT_EQ(row_text(r.con, rows - 1), "") << rows;
        EXPECT_EQ(row_text(r.con, rows).substr(0, 5), "1A\xE2\x86\xB5") << rows;
        EXPECT_EQ(r.con.screen().cursor_row(), rows - 1);
    }
}

// The window is a ring of rows: after any number of scrolls each line reads
// the same cell by cell and as a row, and a form feed starts the ring over.
TEST(Screen, LinesReadTheSameAfterAnyNumberOfScrolls) {
    for (const int rows : {25, 20}) {
        const int text_rows = rows - 1;
        for (const int lines : {1, text_rows - 1, text_rows, text_rows + 1, 2 * text_rows + 3, 100}) {
            Rig r(rows);
            for (int i = 1; i <= lines; ++i) r.con.put_line("line " + std::to_string(i));
            const Screen& s = r.con.screen();
            const int last = std::min(lines, text_rows - 1);  // the line below the last one written is blank
            for (int row = 1; row <= text_rows; ++row) {
                const int shown = lines - last + row;
                EXPECT_EQ(line_text(s, row), row <= last ? "line " + std::to_string(shown) : "")
                    << rows << " rows, " << lines << " lines, line " << row;
                for (int col = 1; col <= Screen::kColumns; ++col) ASSERT_EQ(s.row(row)[col - 1], s.cell(row, col));
            }
            r.con.put_text("\fafter");
            EXPECT_EQ(line_text(s, 1), "after");
            EXPECT_EQ(line_text(s, 2), "");
        }
    }
}

// A run of plain ASCII takes the writing rules of single bytes: it blanks
// the halves of full-width characters it covers at either end, and it wraps
// after column 80 only when the next character comes.
TEST(Screen, AsciiRunsKeepTheWritingRules) {
    Rig r;
    r.con.put_text(S("東京大阪"));
    Screen s = r.con.screen();
    s.set_cursor(1, 2);
    s.write("abcd");
    EXPECT_EQ(line_text(s, 1), " abcd 阪");
    EXPECT_EQ(s.cell(1, 6).kind, CellKind::Half);

    Rig w;
    w.con.put_text(std::string(78, '-'));
    w.con.put_text("ab");
    EXPECT_EQ(w.con.screen().cursor_row(), 1);
    EXPECT_TRUE(w.con.screen().pending_wrap());
    w.con.put_text("cd\tx");
    EXPECT_EQ(row_text(w.con, 1), std::string(78, '-') + "ab");
    EXPECT_EQ(row_text(w.con, 2), "cd      x");
}

// The writing rules a character at a time, each cell stored on its own:
// writing over one half of a full-width character blanks its other half.
class OneByOne {
public:
    static constexpr int kRows = 24;
    static constexpr int kCols = Screen::kColumns;

    void set_cursor(int row, int col) {
        row_ = row;
        col_ = col;
        pending_ = false;
    }
    void write(std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (sjis::is_lead(b)) {
                if (i + 1 == s.size()) return;
                if (pending_ || col_ == kCols) line_end();
                const auto t = static_cast<unsigned char>(s[++i]);
                store(col_, Cell{b, t, 7, CellKind::WideLeft});
                store(col_ + 1, Cell{b, t, 7, CellKind::WideRight});
                col_ += 2;
                if (col_ > kCols) {
                    col_ = kCols;
                    pending_ = true;
                }
            } else if (b == '\n') {
                line_end();
            } else {
                if (pending_) line_end();
                store(col_, Cell{b, 0, 7, CellKind::Half});
                if (col_ == kCols)
                    pending_ = true;
                else
                    ++col_;
            }
        }
    }
    void expect_same(const Screen& s, const std::string& what) const {
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c) ASSERT_EQ(s.cell(r, c), at(r, c)) << what << ": cell " << r << "," << c;
        EXPECT_EQ(s.cursor_row(), row_) << what;
        EXPECT_EQ(s.cursor_col(), col_) << what;
        EXPECT_EQ(s.pending_wrap(), pending_) << what;
    }

private:
    Cell& at(int r, int c) { return cells_[static_cast<std::size_t>((r - 1) * kCols + c - 1)]; }
    const Cell& at(int r, int c) const { return cells_[static_cast<std::size_t>((r - 1) * kCols + c - 1)]; }
    void store(int c, Cell x) {
        Cell& old = at(row_, c);
        if (old.kind == CellKind::WideLeft && c < kCols && x.kind != CellKind::WideLeft)
            at(row_, c + 1) = Cell{' ', 0, old.colour, CellKind::Half};
        if (old.kind == CellKind::WideRight && c > 1 && x.kind != CellKind::WideRight)
            at(row_, c - 1) = Cell{' ', 0, old.colour, CellKind::Half};
        old = x;
    }
    void line_end() {
        col_ = 1;
        pending_ = false;
        if (row_ < kRows) {
            ++row_;
            return;
        }
        cells_.erase(cells_.begin(), cells_.begin() + kCols);
        cells_.resize(static_cast<std::size_t>(kRows * kCols), Cell{});
    }

    std::vector<Cell> cells_ = std::vector<Cell>(static_cast<std::size_t>(kRows * kCols));
    int row_ = 1, col_ = 1;
    bool pending_ = false;
};

// Text written in runs leaves the cells and the cursor that the rules
// leave a character at a time: half-width, full-width and half-width kana
// mixed, over full-width characters out of step with it, across line ends
// and scrolls, and up to a lone lead byte.
TEST(Screen, RunsKeepTheWritingRules) {
    const std::string pieces[] = {"a",    "-",     " ",     "abcdefgh",      "0.000123  ",
                                  "\xb1", S("東"), S("京"), S("大阪名古屋"), "\n"};
    std::uint32_t seed = 1;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 300; ++round) {
        Screen screen;
        OneByOne rules;
        for (int write = 0; write < 6; ++write) {
            const int row = 1 + static_cast<int>(next(OneByOne::kRows));
            const int col = 1 + static_cast<int>(next(OneByOne::kCols));
            screen.set_cursor(row, col);
            rules.set_cursor(row, col);
            std::string text;
            for (std::uint32_t k = next(40); k > 0; --k) text += pieces[next(std::size(pieces))];
            if (next(4) == 0) text += "\x82";
            screen.write(text);
            rules.write(text);
            rules.expect_same(screen, "round " + std::to_string(round) + ", write " + std::to_string(write));
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    Screen s;
    s.write(std::string(77, '-'));
    s.write(S("東京大"));
    EXPECT_EQ(line_text(s, 1), std::string(77, '-') + "東");
    EXPECT_EQ(line_text(s, 2), "京大");
}

TEST(Screen, FormFeedClearsAndLeavesLineOneEmpty) {
    Rig r;
    r.con.put_line("old");
    r.con.put_line("\f");
    EXPECT_EQ(row_text(r.con, 1), "");
    EXPECT_EQ(r.con.screen().cursor_row(), 2);
    EXPECT_EQ(r.con.screen().cursor_col(), 1);
    r.con.put_text("a\tb");
    EXPECT_EQ(row_text(r.con, 2), "a       b");
}

TEST(Screen, OverwritingHalfAFullWidthCharacterBlanksTheOtherHalf) {
    Rig r;
    r.con.put_text(S("東京"));
    Screen s = r.con.screen();
    s.set_cursor(1, 2);
    s.write("x");
    EXPECT_EQ(line_text(s, 1), " x京");
}

TEST(Screen, ColourOutOfRangeIsError5) {
    Rig r;
    EXPECT_NO_THROW(r.con.set_colour(31));
    try {
        r.con.set_colour(32);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.code, err::kBadArgument);
    }
}

// ===== Key labels and the typing queue =====

TEST(SoftKeys, StringsAreCutAndLabelsShowTheirFirstBytes) {
    Rig r;
    r.con.define_key(1, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(r.con.soft_keys().strings[0], "ABCDEFGHIJKLMNO");
    // A full-width character is not cut in two: 14 bytes then.
    r.con.define_key(2, std::string(13, 'a') + S("東京"));
    EXPECT_EQ(r.con.soft_keys().strings[1], std::string(13, 'a') + S("東"));
    r.con.define_key(3, S("前画面") + "\r");
    r.con.define_key(4, "a" + S("東京") + "\r");
    r.con.define_key(10, S("終了") + "\r");
    r.con.show_key_labels(true);
    const std::string labels = row_text(r.con, 25);
    EXPECT_EQ(labels, "1ABCDEF 2aaaaaa 3前画面 4a東京↵ 5       6       7       8       9       10終了↵");
}

TEST(SoftKeys, MainMenuLabels) {
    Rig r;
    const char* labels[] = {"HW(Q)", "HW(D)", "HW(I)", "HW(C)", "HW(V)", "Weston", "東京", "Manning", "Kutter", "終了"};
    for (int k = 1; k <= 10; ++k) r.con.define_key(k, S(labels[k - 1]) + "\r");
    r.con.show_key_labels(true);
    EXPECT_EQ(row_text(r.con, 25), "1HW(Q)↵ 2HW(D)↵ 3HW(I)↵ 4HW(C)↵ 5HW(V)↵ 6Weston 7東京↵  8Mannin 9Kutter 10終了↵");
    r.con.show_key_labels(false);
    EXPECT_EQ(row_text(r.con, 25), "");
}

// A screen defines its ten keys as one set and the line is drawn once; the
// line, cell by cell and colour by colour, is the one ten single
// definitions leave, whatever the line showed before and whichever colour
// is in force.
TEST(SoftKeys, ASetOfTenLeavesTheLineTenDefinitionsLeave) {
    const std::array<std::string, 10> menu = {S("HW(Q)") + "\r",
                                              S("HW(D)") + "\r",
                                              "",
                                              S("東京") + "\r",
                                              "ABCDEFGHIJKLMNOPQRST",
                                              std::string(13, 'a') + S("東京"),
                                              S("一覧表を出す"),
                                              "\x7f\x01",
                                              S("aあいう"),
                                              S("終了") + "\r"};
    const std::array<std::string, 10> blank{};
    struct Case {
        const char* what;
        bool shown_before;  // the line is shown while the keys are defined
        int colour;
        const std::array<std::string, 10>* before;
    } cases[] = {
        {"over another set", true, 3, &menu},
        {"over blank keys", true, 7, &blank},
        {"in a blinking reverse colour", true, 30, &menu},
        {"hidden, then shown", false, 5, &menu},
    };
    std::array<std::string, 10> other = menu;
    std::reverse(other.begin(), other.end());
    for (const Case& c : cases) {
        Rig one_by_one, as_a_set;
        for (Rig* r : {&one_by_one, &as_a_set}) {
            r->con.define_keys(*c.before);
            r->con.show_key_labels(true);
            r->con.set_colour(c.colour);
            if (!c.shown_before) r->con.show_key_labels(false);
        }
        for (int k = 1; k <= 10; ++k) one_by_one.con.define_key(k, other[static_cast<std::size_t>(k - 1)]);
        as_a_set.con.define_keys(other);
        for (Rig* r : {&one_by_one, &as_a_set}) r->con.show_key_labels(true);
        EXPECT_EQ(as_a_set.con.soft_keys().strings, one_by_one.con.soft_keys().strings) << c.what;
        for (int col = 1; col <= Screen::kColumns; ++col)
            EXPECT_EQ(as_a_set.con.screen().cell(25, col), one_by_one.con.screen().cell(25, col))
                << c.what << ", column " << col;
    }
    Rig r;
    r.con.set_colour(3);
    r.con.define_keys(other);
    r.con.show_key_labels(true);
    EXPECT_EQ(row_text(r.con, 25),
              "1終了↵  2aあい  3\u2421\u2401     4一覧表 5aaaaaa 6ABCDEF 7東京↵  8       9HW(D)↵ 10HW(Q)");
}

TEST(SoftKeys, KeyTypesItsStringAtAPromptAndOneByteAtAPoll) {
    Rig r;
    r.con.define_key(1, S("管径") + "\r");
    r.backend.keys.push_back(Key::function(1));
    EXPECT_EQ(r.con.read_line("?"), S("管径"));
    // At a poll only the first byte; the rest is typed into the next prompt.
    r.backend.keys.push_back(Key::function(1));
    EXPECT_EQ(r.con.poll_key(), S("管径").substr(0, 1));
    // Its trail byte arrives on its own, as a half-width character.
    EXPECT_EQ(r.con.read_line("?"), S("管径").substr(1));
    // A key with an empty string types nothing at a prompt.
    r.backend.keys.push_back(Key::function(2));
    r.backend.type("7\n");
    EXPECT_EQ(r.con.read_line("?"), "7");
    // Typed characters before a key are kept: the line is both.
    r.backend.type("ab");
    r.backend.keys.push_back(Key::function(1));
    EXPECT_EQ(r.con.read_line("?"), "ab" + S("管径"));
}

TEST(SoftKeys, CtrlTAtAPromptTogglesTheLabelLine) {
    Rig r;
    r.con.define_key(1, "A\r");
    r.con.show_key_labels(true);
    r.backend.keys.push_back(Key::of(KeyKind::CtrlT));
    r.backend.type("\n");
    (void)r.con.read_line("?");
    EXPECT_FALSE(r.con.soft_keys().shown);
    EXPECT_EQ(row_text(r.con, 25), "");
}

// ===== Line input =====

TEST(LineInput, ReadingATextLine) {
    struct Case {
        const char* line;
        bool accepted;
        const char* text;
    } cases[] = {
        {"  HW(Q)  ", true, "HW(Q)"}, {"", true, ""},           {"a,b", false, ""},       {"a,", false, ""},
        {"\"a,b\"", true, "a,b"},     {"\"a,b\" x", false, ""}, {"\"open", true, "open"}, {"　７　", true, "７"},
        {"ｂ，ｃ", true, "ｂ，ｃ"},   {"\t 7 ", true, "7"},
    };
    for (const Case& c : cases) {
        const auto t = parse_text_line(S(c.line));
        EXPECT_EQ(t.has_value(), c.accepted) << c.line;
        if (t && c.accepted) {
            EXPECT_EQ(*t, S(c.text)) << c.line;
        }
    }
}

TEST(LineInput, ReadingANumberLine) {
    struct Case {
        const char* line;
        NumberStatus status;
        float value;
    } cases[] = {
        {"", NumberStatus::Ok, 0.0f},
        {"   ", NumberStatus::Ok, 0.0f},
        {" 1 2 . 5 ", NumberStatus::Ok, 12.5f},
        {"１．５", NumberStatus::Ok, 1.5f},
        {"-3e2", NumberStatus::Ok, -300.0f},
        {"2.5D-1", NumberStatus::Ok, 0.25f},
        {"+.5", NumberStatus::Ok, 0.5f},
        {"-", NumberStatus::Ok, 0.0f},
        {".", NumberStatus::Ok, 0.0f},
        {"1e", NumberStatus::Ok, 1.0f},
        {"0.1", NumberStatus::Ok, 0.1f},
        {"1e-50", NumberStatus::Ok, 0.0f},
        {"1,5", NumberStatus::Rejected, 0},
        {"12a", NumberStatus::Rejected, 0},
        {"1.2.3", NumberStatus::Rejected, 0},
        {"管径", NumberStatus::Rejected, 0},
        {"inf", NumberStatus::Rejected, 0},
        {"nan", NumberStatus::Rejected, 0},
        {"0x10", NumberStatus::Rejected, 0},
        {"--1", NumberStatus::Rejected, 0},
        {"1e39", NumberStatus::Overflow, 0},
        {"-1e39", NumberStatus::Overflow, 0},
        {"3.4028235e38", NumberStatus::Ok, 3.4028235e38f},
    };
    for (const Case& c : cases) {
        const NumberResult r = parse_number_line(S(c.line));
        EXPECT_EQ(r.status, c.status) << c.line;
        if (c.status == NumberStatus::Ok) {
            EXPECT_EQ(r.value, c.value) << c.line;
        }
    }
}

TEST(LineInput, ARejectedLineIsAskedAgainBelowTheMessage) {
    Rig r;
    r.con.put_line("\f");
    r.backend.type("1,5\n2\n");
    EXPECT_EQ(r.con.read_number(S("Ｄ")).value(), 2.0f);
    EXPECT_EQ(row_text(r.con, 2), "Ｄ? 1,5");
    EXPECT_EQ(row_text(r.con, 3), "");
    EXPECT_EQ(row_text(r.con, 4), "再入力してください");
    EXPECT_EQ(row_text(r.con, 5), "Ｄ? 2");
}

TEST(LineInput, AnOverflowIsShownBeforeTheRejection) {
    Rig r;
    r.con.put_line("\f");
    r.backend.type("1e39\n\n");
    EXPECT_EQ(r.con.read_number("n").value(), 0.0f);
    EXPECT_EQ(row_text(r.con, 3), "");
    EXPECT_EQ(row_text(r.con, 4), "計算結果がオーバーフローしました(ERR=6)");
    EXPECT_EQ(row_text(r.con, 5), "再入力してください");
    EXPECT_EQ(row_text(r.con, 6), "n?");
}

TEST(LineInput, BackspaceRemovesWholeCharacters) {
    Rig r;
    r.con.put_line("\f");
    r.backend.type(S("a東"));
    r.backend.keys.push_back(Key::of(KeyKind::Backspace));
    r.backend.type("b\n");
    EXPECT_EQ(r.con.read_line(">"), "ab");
    EXPECT_EQ(row_text(r.con, 2), ">? ab");
}

TEST(LineInput, TheLineStopsAtTheEndOfTheScreenLine) {
    Rig r;
    r.con.put_line("\f");
    r.backend.type(std::string(100, '7') + "\n");
    EXPECT_EQ(r.con.read_line("p"), std::string(77, '7'));
    EXPECT_EQ(r.con.screen().cursor_row(), 3);
}

TEST(LineInput, TheEndOfInputEndsTheProgram) {
    Rig r;
    try {
        (void)r.con.read_line("?");
        ADD_FAILURE();
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    }
}

// ===== Printer =====

TEST(Printer, LinesNeverExceedEightyColumns) {
    Rig r;
    r.con.printer().put_line(std::string(90, 'a'));
    EXPECT_EQ(r.printed, std::string(80, 'a') + "\r\n" + std::string(10, 'a') + "\r\n");
    r.printed.clear();
    r.con.printer().put_line(std::string(80, 'b'));
    EXPECT_EQ(r.printed, std::string(80, 'b') + "\r\n\r\n");
    r.printed.clear();
    // A full-width character that would end beyond column 80 starts a line.
    r.con.printer().put_line(std::string(79, 'c') + S("東"));
    EXPECT_EQ(r.printed, std::string(79, 'c') + "\r\n" + S("東") + "\r\n");
}

TEST(Printer, FieldsOnPaper) {
    Rig r;
    r.con.printer().put_field("Q =##.####", {Single(0.0806f)});
    r.con.printer().put_line(" m3/s");
    EXPECT_EQ(r.printed, "Q = 0.0806 m3/s\r\n");
}

// ===== Errors =====

TEST(Errors, TheTrapTakesOneErrorUntilTheNextReset) {
    Rig r;
    EXPECT_FALSE(r.con.take_trap());
    r.con.trap_errors();
    r.con.reset_variables();  // the first arming catches nothing
    EXPECT_FALSE(r.con.take_trap());
    r.con.trap_errors();
    EXPECT_TRUE(r.con.take_trap());
    EXPECT_FALSE(r.con.take_trap());  // a further error while the handler runs
    r.con.reset_variables();
    EXPECT_FALSE(r.con.take_trap());
}

TEST(Errors, TheReportEndsTheProgramWithItsLocation) {
    Rig r;
    r.con.put_line("\f");
    r.con.set_place({0x0031, 0x0007});
    try {
        r.con.report_error(Error{err::kOverflow});
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(row_text(r.con, 3), "計算結果がオーバーフローしました(ERR=6)");
    EXPECT_EQ(row_text(r.con, 4), "[No line number]  module=VELDOR   at address 0031:0007");
    EXPECT_EQ(r.con.screen().cursor_row(), 5);
}

TEST(Errors, AFailedStartRaisesItsErrorAndTheProgramGoesOn) {
    for (const int code : {err::kFileNotFound, err::kPathAccess}) {
        Rig r;
        r.starter.check_error = code;
        try {
            r.con.start_program("MIRTAS");
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(e.code, code);
        }
        r.con.put_line("still here");
    }
}

}  // namespace
}  // namespace veldor
