// The tables of the Hazen-Williams diameter, gradient, coefficient and
// velocity screens, the Weston screen and the Tokyo screen: the widths that
// align exponents over their bases and values under their labels, the
// Weston fraction bars, and each printed block line by line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "calculators/calculators.h"
#include "console/sjis.h"
#include "e2e_support.h"

using veldor::Block;
using veldor::CalcScreen;
using veldor::literal_width;
using veldor::Op;
using veldor::Step;
using veldor::e2e::enter;
using veldor::e2e::fkey;
using veldor::e2e::run_here;
namespace calc = veldor::calculators;
namespace sjis = veldor::sjis;

namespace {

// Columns are counted on the Shift-JIS form of the text, so UTF-8 byte counts never enter the
// expected numbers: a full-width Ｄ is three bytes here but two columns on the screen and on paper.
int width(const char* utf8) { return sjis::width(sjis::lit(utf8)); }
// Takes slices as well, such as the part of a line before a found piece, which has no terminating
// null of its own.
int width(std::string_view utf8) { return sjis::width(sjis::from_utf8(utf8)); }

// ===== A block as the lines it draws =====

using DrawnLine = std::vector<Step>;

// The steps of each line up to the step that ends it; colours are left out.
std::vector<DrawnLine> drawn_lines(Block block) {
    // One open line stands ready from the start, so back() is valid for the first step.
    std::vector<DrawnLine> lines(1);
    for (const Step& o : block) {
        // Dropping colours here also makes front() of a line its first visible step, which the
        // Span::First widths and the formula texts rely on.
        if (o.op == Op::Colour) continue;
        lines.back().push_back(o);
        // Text and fields continue a line; a step of another kind, such as a condition, ends it
        // and is kept as its last step.
        if (o.op != Op::Text && o.op != Op::Field) lines.emplace_back();
    }
    // The step that ended the last line opened one more, which is removed here. The block must
    // therefore end with a line-ending step, since text left after the last one would go with it.
    // An empty block gives no lines.
    lines.pop_back();
    return lines;
}

// The width of a whole line with every value in its field's normal width.
int line_width(const DrawnLine& l) {
    // For a condition, literal_width leaves out the value, so the width of its image and of the
    // unit behind it is added; a null unit adds nothing.
    int w = 0;
    for (const Step& o : l) {
        w += literal_width(o);
        if (o.op == Op::Condition) w += width(o.image) + (o.unit != nullptr ? width(o.unit) : 0);
    }
    return w;
}

// ===== Widths =====

enum class Span {
    Line,   // the whole line
    First,  // its first step: a condition's label, or the text before the fields
};

// Expected width of one line. The same struct serves both media, but row counts differently: from
// 2 in the body and from 1 on paper, so the index into the drawn lines is row - 2 or row - 1.
// Leaving span out measures the whole line.
struct Width {
    int row;  // screen row (the body starts on row 2), or printed line
    int columns;
    Span span = Span::Line;
};

// Expected width of the input prompt of a function key. The key is numbered from 1 as on the
// keyboard, while the screen's key array is indexed from 0.
struct Prompt {
    int key;
    int columns;
};

// What one calculator screen must measure. Rows, printed lines and prompts are checked only where
// listed; with empty lists, as for Weston, this table checks the two line counts alone.
struct ScreenTable {
    const char* name;
    // A function rather than a reference, so the screen is fetched when the test runs, not when
    // the table is built.
    std::function<const CalcScreen&()> screen;
    int last_row;       // the body's last row; the reminder follows it
    int printed_lines;  // lines of the printed block
    std::vector<Width> body;
    std::vector<Width> printed;
    std::vector<Prompt> prompts;
};

// Built at the first call and kept, so the returned reference stays valid. In the diameter entry
// the conditions' labels are 41 columns on the screen and 31 on paper: the screen puts "[Ｆ・２]  "
// before them, eight columns for the key and two blanks. A row may be listed twice to check both
// spans, as row 18 of the gradient screen with 19 columns for its first step and 77 for the whole
// line.
const std::vector<ScreenTable>& tables() {
    static const std::vector<ScreenTable> t = {
        {"HW(D)",
         calc::hw_diameter,
         20,
         19,
         {{2, 77},
          {3, 77},
          {4, 77},
          {5, 51},
          {6, 51},
          {14, 41, Span::First},
          {15, 41, Span::First},
          {16, 41, Span::First},
          {18, 64},
          {19, 23, Span::First}},
         {{1, 77},
          {2, 77},
          {3, 77},
          {4, 51},
          {5, 51},
          {13, 31, Span::First},
          {14, 31, Span::First},
          {15, 31, Span::First},
          {17, 63}},
         {{2, 34}, {3, 40}, {4, 26}}},
        {"HW(I)",
         calc::hw_gradient,
         20,
         23,
         {{2, 77},
          {3, 77},
          {4, 77},
          {5, 49},
          {6, 51},
          {8, 46},
          {9, 35},
          {10, 40},
          {11, 43},
          {12, 46, Span::First},
          {13, 46, Span::First},
          {14, 46, Span::First},
          {15, 45, Span::First},
          {17, 57},
          {18, 19, Span::First},
          {18, 77},
          {20, 63, Span::First}},
         {{1, 77},
          {2, 77},
          {3, 77},
          {4, 49},
          {5, 51},
          {13, 31, Span::First},
          {14, 31, Span::First},
          {15, 31, Span::First},
          {16, 31, Span::First},
          {18, 61},
          {19, 23, Span::First},
          {23, 59, Span::First}},
         {{1, 28}, {2, 34}, {4, 26}, {5, 26}}},
        {"HW(C)",
         calc::hw_coefficient,
         20,
         19,
         {{2, 77},
          {3, 77},
          {4, 77},
          {5, 51},
          {6, 52},
          {14, 41, Span::First},
          {15, 41, Span::First},
          {16, 41, Span::First},
          {18, 65},
          {19, 23, Span::First}},
         {{1, 77},
          {2, 77},
          {3, 77},
          {4, 51},
          {5, 52},
          {13, 31, Span::First},
          {14, 31, Span::First},
          {15, 31, Span::First},
          {17, 65}},
         {{1, 29}, {2, 34}, {3, 40}}},
        {"HW(V)",
         calc::hw_velocity,
         20,
         19,
         {{2, 77},
          {3, 77},
          {4, 77},
          {5, 51},
          {6, 51},
          {14, 41, Span::First},
          {15, 41, Span::First},
          {16, 41, Span::First},
          {18, 61},
          {19, 24, Span::First}},
         {{1, 77},
          {2, 77},
          {3, 77},
          {4, 51},
          {5, 51},
          {13, 31, Span::First},
          {14, 31, Span::First},
          {15, 31, Span::First},
          {17, 61}},
         {{1, 28}, {3, 40}, {4, 26}}},
        {"Weston", calc::weston, 21, 23, {}, {}, {}},
        {"東京", calc::tokyo, 20, 19, {{3, 66}, {6, 14}, {16, 66}}, {{3, 55}, {6, 14}, {16, 66}}, {}},
    };
    return t;
}

// The index is already counted from 0; w.row serves only the messages. A failed ASSERT leaves this
// helper but not the calling test, so the remaining widths are still measured.
void expect_width(const std::vector<DrawnLine>& lines, int index, const Width& w, const char* where) {
    // Guards the indexing below. A negative index turns into a huge unsigned number in the cast
    // and fails here too.
    ASSERT_LT(static_cast<std::size_t>(index), lines.size()) << where << " " << w.row;
    const DrawnLine& l = lines[static_cast<std::size_t>(index)];
    // front() is valid because a line from drawn_lines holds at least the step that ended it. With
    // Span::First a condition counts by its label alone, without value and unit.
    const int got = w.span == Span::Line ? line_width(l) : literal_width(l.front());
    EXPECT_EQ(got, w.columns) << where << " " << w.row << ": \"" << l.front().text << "\"";
}

TEST(CalculatorTables, LinesHaveTheirWidths) {
    for (const ScreenTable& t : tables()) {
        SCOPED_TRACE(t.name);
        const CalcScreen& s = t.screen();
        const auto body = drawn_lines(s.body);
        const auto printed = drawn_lines(s.printed);
        // The body starts on row 2, so a last row of 20 means 19 lines.
        EXPECT_EQ(static_cast<int>(body.size()), t.last_row - 1);
        EXPECT_EQ(static_cast<int>(printed.size()), t.printed_lines);
        for (const Width& w : t.body) expect_width(body, w.row - 2, w, "row");
        for (const Width& w : t.printed) expect_width(printed, w.row - 1, w, "printed line");
        for (const Prompt& p : t.prompts) {
            EXPECT_EQ(width(s.keys[static_cast<std::size_t>(p.key - 1)].prompt), p.columns)
                << "prompt of key " << p.key;
        }
    }
}

// ===== The Weston formula =====

// Column (1-based) where `piece` first starts in `line`.
int column_of(std::string_view line, std::string_view piece) {
    // The search compares UTF-8 bytes, which cannot match from the middle of a character. If the
    // piece is absent, the EXPECT records the failure and the code runs on: substr then takes the
    // whole line, and the result is the column after its end.
    const std::size_t at = line.find(piece);
    EXPECT_NE(at, std::string_view::npos) << piece << " in " << line;
    return width(line.substr(0, at)) + 1;
}

// A run of bars as an inclusive range of columns, counted from 1 like the result of column_of.
struct BarRun {
    int first;  // column of its first bar
    int last;   // last column it covers
};

// The runs of bar characters in a line.
std::vector<BarRun> bar_runs(std::string_view line) {
    static constexpr std::string_view kBar = "─";
    std::vector<BarRun> runs;
    std::size_t at = 0;
    // Each search resumes behind the run just read, so neighbouring bars form one run and a gap or
    // another character starts the next.
    while ((at = line.find(kBar, at)) != std::string_view::npos) {
        const int first = width(line.substr(0, at)) + 1;
        int bars = 0;
        // At the end of the line substr gives an empty view, which differs from the bar and ends
        // the run; the offset never passes the line's size.
        while (line.substr(at, kBar.size()) == kBar) {
            ++bars;
            at += kBar.size();
        }
        // A bar is two columns wide. On paper the first run has 11 bars from column 25, so it
        // covers columns 25 to 46.
        runs.push_back({first, first + 2 * bars - 1});
    }
    return runs;
}

// For a full-width piece this tests only the column it starts in, not its second one.
bool within(int column, const BarRun& r) { return column >= r.first && column <= r.last; }

// Four lines: exponent, numerators, bars, denominators. The bars stand under
// what they divide, the exponent 2 right after the Ｖ it squares.
void expect_formula(const std::vector<std::string_view>& f, int numerator_bars) {
    const auto runs = bar_runs(f[2]);
    // The checks below index three runs, so another number must stop here: one run for the
    // friction term, one for Ｌ over Ｄ and one for Ｖ squared over 2 × ｇ.
    ASSERT_EQ(runs.size(), 3u);
    // Columns back to bars: on paper (46 - 25 + 1) / 2 = 11.
    EXPECT_EQ((runs[0].last - runs[0].first + 1) / 2, numerator_bars);
    EXPECT_EQ((runs[1].last - runs[1].first + 1) / 2, 2);
    EXPECT_EQ((runs[2].last - runs[2].first + 1) / 2, 3);
    EXPECT_EQ(column_of(f[1], "0.01739"), runs[0].first);
    // From the start of "× Ｄ", the sign takes two columns and the blank one, so + 4 is the second
    // column of Ｄ. On paper the piece starts in column 42 and Ｄ ends in 46, exactly where the bar
    // ends.
    EXPECT_GE(runs[0].last, column_of(f[1], "× Ｄ") + 4);
    EXPECT_TRUE(within(column_of(f[3], "√Ｖ"), runs[0]));
    EXPECT_TRUE(within(column_of(f[1], "Ｌ"), runs[1]));
    EXPECT_TRUE(within(column_of(f[3], "Ｄ"), runs[1]));
    EXPECT_TRUE(within(column_of(f[1], "Ｖ"), runs[2]));
    EXPECT_TRUE(within(column_of(f[3], "2 × ｇ"), runs[2]));
    // Ｖ is two columns wide, so its exponent starts two columns further on: on paper Ｖ is in
    // column 62 and the 2 in column 64.
    EXPECT_EQ(column_of(f[0], "2"), column_of(f[1], "Ｖ") + 2);
}

// Takes four consecutive lines from a 0-based index, and of each only the first step's text, so a
// formula line has to be drawn as one text. at() throws when the block is too short, which fails
// the test instead of reading past the end.
std::vector<std::string_view> texts(const std::vector<DrawnLine>& lines, std::size_t from) {
    std::vector<std::string_view> out;
    for (std::size_t i = from; i < from + 4; ++i) out.emplace_back(lines.at(i).front().text);
    return out;
}

TEST(CalculatorTables, WestonFractionBarsStandUnderWhatTheyDivide) {
    const CalcScreen& s = calc::weston();
    const auto body = drawn_lines(s.body);
    const auto printed = drawn_lines(s.printed);
    // Screen rows 3-6, again on rows 17-20; printed lines 4-7, again 19-22.
    expect_formula(texts(body, 1), 12);
    // The second copy is compared with the first as text, so it needs no measuring of its own.
    // Screen row 17 is index 15, as the body starts on row 2.
    EXPECT_EQ(texts(body, 1), texts(body, 15));
    expect_formula(texts(printed, 3), 11);
    EXPECT_EQ(texts(printed, 3), texts(printed, 18));
}

// ===== Printed blocks =====

std::string blank(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Splits at each CR LF and keeps empty lines, since blank lines are part of the expected blocks.
// Text behind the last line end is not returned but fails the check after the loop. Empty output
// passes that check and yields no lines; the caller's comparison of line counts then fails.
std::vector<std::string> printed_lines(const std::string& printed) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = printed.find("\r\n", from)) != std::string::npos; from = at + 2) {
        out.push_back(printed.substr(from, at - from));
    }
    EXPECT_EQ(from, printed.size()) << "the printer output ends with a line end";
    return out;
}

// One calculation and the paper it must give. The keys stop before compute because the test adds
// that key itself, and the lines are compared exactly, trailing blanks included.
struct PrintedCase {
    const char* name;
    std::string keys;  // from the main menu up to compute
    std::vector<std::string> lines;
};

// Each block printed once after compute. The values were worked out by hand
// from the formula:
//   D = 1.6258 x 100^-0.38 x 0.5^0.38 x 0.002^-0.205 = 0.77618
//   I = 10.666 x 130^-1.85 x 0.25^-4.87 x 0.05^1.85 = 0.0043887, h = 250 I = 1.0972
//   C = 3.5903 x 0.05 x 0.25^-2.63 x 0.003^-0.54 = 158.44
//   V = 0.35464 x 110 x 0.5^0.63 x 0.001^0.54 = 0.60469
//   Weston D = 0.1, Q = 0.01, L = 50: V = 1.2732, h = 0.76004
//   Tokyo D = 10, Q = 5000, L = 200: h = 0.8037 x 200 x 1e-4 x 4.0398e6 x 1.3900e-5 = 0.90258
const std::vector<PrintedCase>& printed_cases() {
    // The expected values are the results above rounded by their fields: 0.77618 prints as 0.7762
    // and 158.44 as 158. One input can pass through two fields, as the gradient's Ｄ of 0.25 does,
    // which reads 0.250 among the conditions and 0.2500 in the formula.
    static const std::vector<PrintedCase> c = {
        {"HW(D)",
         fkey(2) + enter(2, "0.5") + enter(3, "0.002") + enter(4, "100"),
         {
             blank(77),
             "        Ｈazen－Ｗilliams  式より管内径Ｄ（ｍ）を求める。                    ",
             blank(77),
             "                          -0.38     0.38     -0.205",
             "        Ｄ ＝ 1.6258 × Ｃ     × Ｑ    × Ｉ      ",
             "",
             "        ここに、",
             "        Ｄ：管内径（ｍ） ",
             "        Ｃ：流速係数",
             "        Ｑ：流量（ｍ3／sec）",
             "        Ｉ：動水勾配（ｈ／Ｌ） ",
             "        条件",
             "        Ｑ：流量（ｍ3／sec）　    0.5000",
             "        Ｉ：動水勾配（ｈ／Ｌ）    0.0020",
             "        Ｃ：流速係数            100",
             "",
             "                            -0.38          0.38          -0.205",
             "        Ｄ ＝ 1.6258 ×  100     ×  0.5000    ×  0.0020",
             "           ＝  0.7762（ｍ）",
         }},
        {"HW(I)",
         fkey(3) + enter(1, "0.25") + enter(2, "0.05") + enter(4, "130") + enter(5, "250"),
         {
             blank(77),
             "        Ｈazen－Ｗilliams  式より動水勾配Ｉ（ｈ／Ｌ）を求める。              ",
             blank(77),
             "                          -1.85     -4.87    1.85",
             "        Ｉ ＝ 10.666 × Ｃ     × Ｄ    × Ｑ      ",
             "",
             "        ここに、",
             "        Ｉ：動水勾配（ｈ／Ｌ） ",
             "        Ｃ：流速係数",
             "        Ｄ：管内径（ｍ） ",
             "        Ｑ：流量（ｍ3／sec）",
             "        条件",
             "        Ｄ：管内径（ｍ）           0.250",
             "        Ｑ：流量（ｍ3／sec）　     0.0500",
             "        Ｃ：流速係数             130",
             "        Ｌ：延長（ｍ）           250.000",
             "",
             "                            -1.85          - 4.87        1.85",
             "        Ｉ ＝ 10.666 ×  130     ×  0.2500    ×  0.0500",
             "           ＝  0.0044（ｈ／Ｌ）",
             "",
             "        損失水頭",
             "        ｈ ＝ Ｉ × Ｌ ＝  0.0044 ×   250.000 ＝    1.097 （ｍ）",
         }},
        {"HW(C)",
         fkey(4) + enter(1, "0.25") + enter(2, "0.05") + enter(3, "0.003"),
         {
             blank(77),
             "        Ｈazen－Ｗilliams  式より流速係数Ｃを求める。                        ",
             blank(77),
             "                                    -2.63     -0.54",
             "        Ｃ ＝ 3.5903 × Ｑ     × Ｄ     × Ｉ      ",
             "",
             "        ここに、",
             "        Ｃ：流速係数",
             "        Ｑ：流量（ｍ3／sec）",
             "        Ｄ：管内径（ｍ） ",
             "        Ｉ：動水勾配（ｈ／Ｌ） ",
             "        条件",
             "        Ｄ：管内径（ｍ）          0.2500",
             "        Ｑ：流量（ｍ3／sec）　    0.0500",
             "        Ｉ：動水勾配（ｈ／Ｌ）    0.0030",
             "",
             "                                              - 2.63        -0.54",
             "        Ｃ ＝ 3.5903 ×  0.0500     ×  0.2500    ×  0.0030",
             "           ＝  158 ",
         }},
        {"HW(V)",
         fkey(5) + enter(1, "0.5") + enter(3, "0.001") + enter(4, "110"),
         {
             blank(77),
             "        Ｈazen－Ｗilliams  式より流速Ｖを求める。                            ",
             blank(77),
             "                                    　0.63     0.54",
             "        Ｖ ＝ 0.35464 × Ｃ     × Ｄ     × Ｉ    ",
             "",
             "        ここに、",
             "        Ｖ：流速（ｍ／sec）",
             "        Ｃ：流速係数",
             "        Ｄ：管内径（ｍ） ",
             "        Ｉ：動水勾配（ｈ／Ｌ） ",
             "        条件",
             "        Ｄ：管内径（ｍ）          0.5000",
             "        Ｉ：動水勾配（ｈ／Ｌ）    0.0010",
             "        Ｃ：流速係数            110",
             "",
             "                                           0.63          0.54",
             "        Ｖ ＝ 0.35464 ×  110    ×  0.5000    ×  0.0010",
             "           ＝   0.605（ｍ／sec） ",
         }},
        {"Weston",
         fkey(6) + enter(1, "0.1") + enter(2, "0.01") + enter(5, "50"),
         {
             "",
             "        Ｗｅｓｔｏｎ  式より管の摩擦損出水頭ｈを求める。                     ",
             "",
             "                                                               2 ",
             "                        0.01739 - 0.1087 × Ｄ      Ｌ　　 　Ｖ  ",
             "        ｈ ＝（0.0126 + ───────────）× ── × ───",
             "                               　√Ｖ　　　　　   　Ｄ　　 2 × ｇ",
             "        ここに、",
             "        ｈ：管の摩擦損失水頭（ｍ）",
             "        Ｄ：管内径（ｍ） ",
             "        Ｖ：流速（ｍ／sec）",
             "        Ｌ：延長（ｍ）　　　　　　　2　",
             "        ｇ：重力の加速度（9.8ｍ／sec ）",
             "        条件 ",
             "        Ｄ：管内径（ｍ）         0.1000",
             "        Ｑ：流量（ｍ3／sec）     0.0100",
             "        Ｌ：延長（ｍ）          50.000",
             "        Ｖ ＝ Ｑ／Ａ ＝    1.273（ｍ／sec）",
             "                                                               2 ",
             "                        0.01739 - 0.1087 × Ｄ      Ｌ　　 　Ｖ  ",
             "        ｈ ＝（0.0126 + ───────────）× ── × ───",
             "                               　√Ｖ　　　　　   　Ｄ　　 2 × ｇ",
             "           ＝    0.760（ｍ） ",
         }},
        {"東京",
         fkey(7) + enter(1, "10") + enter(2, "5000") + enter(5, "200"),
         {
             "",
             "        東京都実験式より管の摩擦損出水頭ｈを求める。                     ",
             blank(55),
             "                                -4      1.786     -4.857",
             "        ｈ ＝ Ｌ × 0.8037 × 10   × Ｑ     × Ｄ      ",
             blank(14),
             "        ここに、",
             "        ｈ：管の摩擦損失水頭（ｍ）",
             "        Ｑ：流量（cｍ3／sec）",
             "        Ｄ：管内径（cｍ） ",
             "        Ｌ：延長（ｍ）　　",
             "        条件 ",
             "        Ｄ：管内径（cｍ）         10.00",
             "        Ｑ：流量（cｍ3／sec）   5000",
             "        Ｌ：延長（ｍ）           200.000",
             blank(66),
             "                                    -4         1.786        -4.857",
             "      ｈ ＝  200.000 × 0.8037 × 10  ×   5000     × 10.00  ",
             "         ＝    0.903（ｍ） ",
         }},
    };
    return c;
}

// Compares whole blocks, so a shifted blank, a changed label or a differently rounded value shows
// up as the number of the printed line.
TEST(CalculatorTables, PrintedBlocksLineByLine) {
    for (const PrintedCase& c : printed_cases()) {
        SCOPED_TRACE(c.name);
        // After the case's own keys, 7 computes and 9 prints once; the first 10 leaves the
        // calculator screen and the second the program. A second print would double the lines and
        // fail the count.
        const auto r = run_here("veldor", c.keys + fkey(7) + fkey(9) + fkey(10) + fkey(10));
        ASSERT_EQ(r.status, 0);
        const auto got = printed_lines(r.printed);
        // The counts must agree before the loop, which indexes both lists with one counter. An
        // ASSERT here ends the whole test, so later cases do not run, whereas differing lines are
        // reported one by one.
        ASSERT_EQ(got.size(), c.lines.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.lines[i]) << "printed line " << i + 1;
    }
}

}  // namespace
