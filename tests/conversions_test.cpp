// The conversion menu and its ten conversion screens, in this process on
// the scripted backend (the same keys and dumps as the headless mode).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

using veldor::e2e::fkey;
using veldor::e2e::lines_of;
using veldor::e2e::printed_line;
using veldor::e2e::report_dump;
using veldor::e2e::Run;
using veldor::e2e::run_here;

namespace {

// ===== Helpers =====

// From the main menu into conversion k: keys 1-3 have the conversion's
// number as their string, 4-10 are typed.
std::string open_conversion(int k) { return "N\n" + (k <= 3 ? fkey(k) : std::to_string(k) + "\n"); }

// From a conversion screen back to the conversion menu, to the main menu,
// and out of the program.
const std::string kLeave = fkey(10) + "B\n" + fkey(10);

bool has_line(const std::string& dump, const std::string& line) {
    for (const std::string& l : lines_of(dump)) {
        if (l == line) return true;
    }
    return false;
}

bool has_lines(const std::string& dump, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        if (!has_line(dump, l)) return false;
    }
    return true;
}

// Index of the first dump at or after `from` that holds every line, or -1.
int find_dump(const Run& r, const std::vector<std::string>& lines, int from = 0) {
    for (int i = from; i < static_cast<int>(r.dumps.size()); ++i) {
        if (has_lines(r.dumps[static_cast<std::size_t>(i)], lines)) return i;
    }
    return -1;
}

const std::string kMenuTitle = "     等  値  換  算  式　（Ｈ－Ｗ式変形）　　　　　　　　　　　　    　";
const std::string kMainTitle = "     ノルカミエラトス    Ｖｅｒ１．００                          1993-11-03";
const std::string kAboutWait = "         なにか、キーを押してください。";
const std::string kZeroDivision = "０で除算しました";

bool is_menu(const std::string& dump) { return lines_of(dump).size() > 1 && lines_of(dump)[1] == kMenuTitle; }
bool is_main(const std::string& dump) { return lines_of(dump).size() > 2 && lines_of(dump)[2] == kMainTitle; }
bool is_about(const std::string& dump) { return has_line(dump, kAboutWait); }

// ===== The ten conversions: worked examples =====

// Each case: the conditions entered (key, value), the screen and paper
// after compute, then one condition changed. For the guarded screens the
// change sets the divisor to 0 and compute is pressed again, which shows
// the guard and keeps the result; for the others the change is only
// entered. Either way the old result stays on screen and on paper.
struct Worked {
    int k;
    std::vector<std::pair<int, std::string>> conditions;
    std::vector<std::string> screen;  // lines on the screen after compute
    std::vector<std::string> paper;   // printed lines after compute
    std::pair<int, std::string> change;
    std::string screen_after;  // the result line after the change
    std::string paper_after;   // the printed result line after the change
    std::string guard;         // the guard message; empty: no guard
    std::string fresh;         // the result line of a fresh screen
};

// Expected values worked out step by step in single precision:
//  1: 3^0.38 = 1.51812, 0.2 x 1.51812 = 0.30362
//  2: 0.3 / 1.51812 = 0.19761
//  3: (0.3 / 0.15)^2.63 = 2^2.63 = 6.19026
//  4: (0.2^2.63 + 0.15^2.63)^0.38 = (0.014511 + 0.006810)^0.38 = 0.23171
//  5: 100 x (0.2 / 0.25)^-4.87 = 100 x 2.96450 = 296.450
//  6: 0.2 x (100 / 300)^-0.205 = 0.2 x 1.25259 = 0.25052
//  7: 2 x (0.2 / 0.25)^4.87 = 2 x 0.33732 = 0.67465
//  8: 0.2 x (2 / 0.5)^0.205 = 0.2 x 1.32869 = 0.26574
//  9: 0.05 x (0.2 / 0.25)^-2.63 = 0.05 x 1.79835 = 0.089917
// 10: 0.2 x (0.05 / 0.1)^-0.38 = 0.2 x 1.30134 = 0.26027
const std::vector<Worked> kWorked = {
    {1,
     {{1, "0.2"}, {2, "3"}},
     {"         [ 1 ]  ｄ1：口径    0.2000（ｍ）", "         [ 2 ]   ｎ：本数    3.00（本）",
      "        ｄ2 ＝  0.2000 ×    3.00　　＝   0.3036（ｍ）"},
     {"    [ 1 ]  ｎ本の口径ｄ1なる並列管路を合成する口径ｄ2を求める。  　       ",
      "         [ 2 ]   ｎ：本数    3.00（本）", "                     　　　　    0.38  ",
      "        ｄ2 ＝  0.2000 ×    3.00　　＝   0.3036（ｍ）"},
     {2, "4"},
     "        ｄ2 ＝  0.2000 ×    4.00　　＝   0.3036（ｍ）",
     "        ｄ2 ＝  0.2000 ×    4.00　　＝   0.3036（ｍ）",
     "",
     "        ｄ2 ＝  0.0000 ×    0.00　　＝   0.0000（ｍ）"},
    {2,
     {{1, "0.3"}, {2, "3"}},
     {"         [ 2 ]   ｎ：本数    3.00（本）", "                  　　　　      0.38",
      "        ｄ2 ＝  0.3000 ÷   3.00  　＝   0.1976（ｍ）"},
     {"                  　　　　       0.38  ", "        ｄ2 ＝  0.3000 ÷    3.00  　＝   0.1976（ｍ）"},
     {2, "0"},
     "        ｄ2 ＝  0.3000 ÷   0.00  　＝   0.1976（ｍ）",
     "        ｄ2 ＝  0.3000 ÷    0.00  　＝   0.1976（ｍ）",
     "    ***      ０で除算しました。ｎを再入力   ***",
     "        ｄ2 ＝  0.0000 ÷   0.00  　＝   0.0000（ｍ）"},
    {3,
     {{1, "0.3"}, {2, "0.15"}},
     {"         [ 1 ]  ｄ1：口径            0.3000（ｍ）", "         [ 2 ]  ｄ2：分解する口径    0.1500（ｍ）",
      "        ｎ ＝ （  0.3000 ÷  0.1500）  　＝     6.190（本）"},
     {"    [ 3 ]  口径ｄ1の管路を口径ｄ2なる管路に分解する等値換算管路数", "         ｎを求める。      ",
      "                　　　　       　　2.63  ", "        ｎ ＝ （ 0.3000 ÷  0.1500）  　＝     6.190（本）"},
     {2, "0"},
     "        ｎ ＝ （  0.3000 ÷  0.0000）  　＝     6.190（本）",
     "        ｎ ＝ （ 0.3000 ÷  0.0000）  　＝     6.190（本）",
     "    ***      ０で除算しました。ｄ2を再入力   ***",
     "        ｎ ＝ （  0.0000 ÷  0.0000）  　＝     0.000（本）"},
    {4,
     {{1, "0.2"}, {2, "0.15"}},
     {"         [ 1 ]  ｄ1：口径    0.2000（ｍ）", "         [ 2 ]  ｄ2：口径    0.1500（ｍ）",
      "        Ｄ ＝ （   0.2000     ＋    0.1500     ）  　＝   0.2317（ｍ）"},
     {"    [ 4 ]  口径ｄ1と口径ｄ2の管路を合成する口径Ｄを求める。              ",
      "                    　 2.63　      　 2.63   0.38",
      "        Ｄ ＝ （  0.2000     ＋  0.1500     ）  　＝   0.2317（ｍ）"},
     {1, "0.3"},
     "        Ｄ ＝ （   0.3000     ＋    0.1500     ）  　＝   0.2317（ｍ）",
     "        Ｄ ＝ （  0.3000     ＋  0.1500     ）  　＝   0.2317（ｍ）",
     "",
     "        Ｄ ＝ （   0.0000     ＋    0.0000     ）  　＝   0.0000（ｍ）"},
    {5,
     {{1, "100"}, {2, "0.2"}, {3, "0.25"}},
     {"         [ 1 ]  Ｌ1：延長          100.000（ｍ）", "         [ 3 ]  ｄ2：Ｌ2の口径 　    0.2500（ｍ）",
      "      Ｌ2 ＝  100.000 ×（ 0.2000 ÷  0.2500）  　＝  296.450（ｍ）"},
     {"    [ 5 ]  口径ｄ1、延長Ｌ1の管路を口径ｄ2にした等値換算延長Ｌ2", "         を求める。",
      "                  　　　　       　　            -4.87 ",
      "        Ｌ2 ＝  100.000 ×（  0.2000 ÷  0.2500 ）   　", "            ＝  296.450（ｍ）"},
     {3, "0"},
     "      Ｌ2 ＝  100.000 ×（ 0.2000 ÷  0.0000）  　＝  296.450（ｍ）",
     "            ＝  296.450（ｍ）",
     "    ***      ０で除算しました。ｄ2を再入力   ***",
     "      Ｌ2 ＝    0.000 ×（ 0.0000 ÷  0.0000）  　＝    0.000（ｍ）"},
    {6,
     {{1, "0.2"}, {2, "100"}, {3, "300"}},
     {"         [ 3 ]  Ｌ2：延長　　  　  300.000（ｍ）",
      "        Ｄ2 ＝  0.2000 ×（ 100.000 ÷  300.000）  　＝   0.2505（ｍ）"},
     {"　　 管路口径と管路延長との等値換算                                         ",
      "    [ 6 ]  口径ｄ1、延長Ｌ1の管路を延長Ｌ2にした等値換算口径ｄ2", "         を求める。        ",
      "        Ｄ2 ＝  0.2000 ×（ 100.000 ÷  300.000）", "          　＝  0.2505（ｍ）"},
     {3, "0"},
     "        Ｄ2 ＝  0.2000 ×（ 100.000 ÷    0.000）  　＝   0.2505（ｍ）",
     "          　＝  0.2505（ｍ）",
     "    ***      ０で除算しました。Ｌ2を再入力   ***",
     "        Ｄ2 ＝  0.0000 ×（   0.000 ÷    0.000）  　＝   0.0000（ｍ）"},
    {7,
     {{1, "2"}, {2, "0.2"}, {3, "0.25"}},
     {"         [ 2 ]  ｄ1：口径            0.2000（ｍ）",
      "        ｈ2 ＝    2.000 ×（   0.2000 ÷  0.2500）  　＝     0.675（ｍ）"},
     {"    [ 7 ]  口径ｄ1、損失水頭ｈ1の管路を口径ｄ2にした等値換算損失", "         水頭ｈ2を求る。",
      "         [ 2 ]  ｄ1：口径            0.200（ｍ）", "         [ 3 ]  ｄ2：口径　　  　    0.250（ｍ）",
      "        ｈ2 ＝    2.000 ×（  0.2000 ÷  0.2500 ）", "　          ＝    0.675（ｍ）"},
     {3, "0"},
     "        ｈ2 ＝    2.000 ×（   0.2000 ÷  0.0000）  　＝     0.675（ｍ）",
     "　          ＝    0.675（ｍ）",
     "    ***      ０で除算しました。ｄ2を再入力   ***",
     "        ｈ2 ＝    0.000 ×（   0.0000 ÷  0.0000）  　＝     0.000（ｍ）"},
    {8,
     {{1, "0.2"}, {2, "2"}, {3, "0.5"}},
     {"         [ 3 ]  ｈ2：損失水頭  　    0.500（ｍ）",
      "        ｄ2 ＝  0.2000 ×（   2.000 ÷    0.500）  　＝    0.2657（ｍ）"},
     {"    [ 8 ]  口径ｄ1、損失水頭ｈ1の管路を損失水頭ｈ2にした等値換算", "         口径ｄ2を求る。",
      "        ｄ2 ＝  0.2000 ×（    2.000 ÷    0.500）", "　          ＝  0.2657（ｍ）"},
     {3, "0"},
     "        ｄ2 ＝  0.2000 ×（   2.000 ÷    0.000）  　＝    0.2657（ｍ）",
     "　          ＝  0.2657（ｍ）",
     "    ***      ０で除算しました。ｈ2を再入力   ***",
     "        ｄ2 ＝  0.0000 ×（   0.000 ÷    0.000）  　＝    0.0000（ｍ）"},
    {9,
     {{1, "0.05"}, {2, "0.2"}, {3, "0.25"}},
     {"         [ 1 ]  Ｑ1：流量　   　     0.0500（ｍ3／sec）",
      "        Ｑ2 ＝  0.0500 ×（ 0.2000 ÷  0.2500）  　＝   0.0899（ｍ3／sec）"},
     {"    [ 9 ]  口径ｄ1、流量Ｑ1の管路を口径ｄ2にした等値換算流量Ｑ2", "         を求る。        ",
      "                  　　　　       　　           -2.63 ", "        Ｑ2 ＝  0.0500 ×（  0.2000 ÷  0.2500 ）",
      "          　＝  0.0899（ｍ3／sec）"},
     {3, "0"},
     "        Ｑ2 ＝  0.0500 ×（ 0.2000 ÷  0.0000）  　＝   0.0899（ｍ3／sec）",
     "          　＝  0.0899（ｍ3／sec）",
     "    ***      ０で除算しました。ｄ2を再入力   ***",
     "        Ｑ2 ＝  0.0000 ×（ 0.0000 ÷  0.0000）  　＝   0.0000（ｍ3／sec）"},
    {10,
     {{1, "0.2"}, {2, "0.05"}, {3, "0.1"}},
     {"         [ 2 ]  Ｑ1：流量　　        0.0500（ｍ3／sec）",
      "        ｄ2 ＝  0.2000 ×（  0.0500 ÷  0.1000 ）＝   0.2603（ｍ）"},
     {"    [ 10]  口径ｄ1、流量Ｑ1の管路を流量Ｑ2にした等値換算口径ｄ2", "         を求る。        ",
      "        ｄ2 ＝   0.2000 ×（  0.0500 ÷  0.1000）", "          　＝   0.2603（ｍ）"},
     {3, "0"},
     "        ｄ2 ＝  0.2000 ×（  0.0500 ÷  0.0000 ）＝   0.2603（ｍ）",
     "          　＝   0.2603（ｍ）",
     "    ***      ０で除算しました。Ｑ2を再入力   ***",
     "        ｄ2 ＝  0.0000 ×（  0.0000 ÷  0.0000 ）＝   0.0000（ｍ）"},
};

std::string entries(const std::vector<std::pair<int, std::string>>& conditions) {
    std::string keys;
    for (const auto& [key, value] : conditions) keys += fkey(key) + value + "\n";
    return keys;
}

// The prompt row of a dump, or -1.
int prompt_row(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("        番号", 0) == 0) return static_cast<int>(i);
    }
    return -1;
}

TEST(Conversions, WorkedExamplesGuardsAndStoredResults) {
    for (const Worked& c : kWorked) {
        SCOPED_TRACE("conversion " + std::to_string(c.k));
        const bool guarded = !c.guard.empty();
        const std::string input = open_conversion(c.k) + fkey(7) + entries(c.conditions) + fkey(7) + fkey(9) +
                                  entries({c.change}) + (guarded ? fkey(7) : "") + fkey(9) + kLeave;
        const auto r = run_here("veldor", input);
        ASSERT_EQ(r.status, 0);

        // A fresh screen: the guard message on the row after the prompt,
        // or a result of 0 without any message.
        const int fresh = find_dump(r, {c.fresh});
        ASSERT_GE(fresh, 0);
        int guards = 0;
        for (const std::string& d : r.dumps) {
            const std::vector<std::string> l = lines_of(d);
            if (d.find(kZeroDivision) == std::string::npos) continue;
            ++guards;
            const int row = prompt_row(l);
            ASSERT_GE(row, 0);
            ASSERT_LT(row + 1, static_cast<int>(l.size()));
            EXPECT_EQ(l[static_cast<std::size_t>(row + 1)], c.guard);
        }
        EXPECT_EQ(guards, guarded ? 2 : 0);

        // After compute: values under their labels, units on the same line.
        const int computed = find_dump(r, c.screen, fresh);
        ASSERT_GE(computed, 0);

        // After the change: the new condition beside the old result, and
        // no guard message left on the redrawn screen.
        const int after = find_dump(r, {c.screen_after}, computed);
        ASSERT_GE(after, 0);
        EXPECT_EQ(r.dumps[static_cast<std::size_t>(r.dumps.size() - 1)].find(kZeroDivision), std::string::npos);

        // Two printed blocks, each starting with a blank line and the
        // heading; the second shows the old result.
        const std::string heading = lines_of(r.dumps[static_cast<std::size_t>(fresh)])[1];
        ASSERT_EQ(r.printed.rfind("\r\n" + heading, 0), 0u);
        const std::size_t second = r.printed.find("\r\n" + heading, 2);
        ASSERT_NE(second, std::string::npos);
        const std::string first_block = r.printed.substr(0, second);
        const std::string second_block = r.printed.substr(second);
        EXPECT_EQ(first_block.rfind("\r\n" + heading, 0), 0u);
        EXPECT_EQ(second_block.rfind("\r\n" + heading, 0), 0u);
        for (const std::string& l : c.paper) EXPECT_TRUE(printed_line(first_block, l)) << l;
        EXPECT_TRUE(printed_line(second_block, c.paper_after)) << c.paper_after;
        EXPECT_EQ(r.printed.find("（[Ｆ・７]"), std::string::npos);
        EXPECT_EQ(r.printed.find("番号"), std::string::npos);
        EXPECT_EQ(r.printed.find('\f'), std::string::npos);
    }
}

// ===== Fields that differ between screen and paper =====

struct FieldCase {
    int k;
    std::vector<std::pair<int, std::string>> conditions;
    std::string screen;  // a line on the screen after compute
    std::string paper;   // the same line on paper
};

const std::vector<FieldCase> kFields = {
    // n of 1000 no longer fits the screen's " ###.##" but fits "####.##".
    {2,
     {{1, "1"}, {2, "1000"}},
     "         [ 2 ]   ｎ：本数  %1000.00（本）",
     "         [ 2 ]   ｎ：本数 1000.00（本）"},
    // d1 with four decimals on the screen, three in the printed conditions.
    {7,
     {{1, "1"}, {2, "0.1234"}, {3, "0.2"}},
     "         [ 2 ]  ｄ1：口径            0.1234（ｍ）",
     "         [ 2 ]  ｄ1：口径            0.123（ｍ）"},
    // d2 of 100 or more: three integer digits on the screen, two on paper.
    // (1000 / 1)^0.205 = 4.12097, so d1 = 30 gives 123.6292 m.
    {8,
     {{1, "30"}, {2, "1000"}, {3, "1"}},
     "        ｄ2 ＝ 30.0000 ×（1000.000 ÷    1.000）  　＝  123.6292（ｍ）",
     "　          ＝ %123.6292（ｍ）"},
    // A flow of 100 or more does not fit "  ##.####".
    {9,
     {{1, "150"}, {2, "1"}, {3, "1"}},
     "         [ 1 ]  Ｑ1：流量　   　    %150.0000（ｍ3／sec）",
     "         [ 1 ]  Ｑ1：流量　   　    %150.0000（ｍ3／sec）"},
};

TEST(Conversions, FieldsDifferBetweenScreenAndPaper) {
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE("conversion " + std::to_string(c.k));
        const auto r = run_here("veldor", open_conversion(c.k) + entries(c.conditions) + fkey(7) + fkey(9) + kLeave);
        ASSERT_EQ(r.status, 0);
        EXPECT_GE(find_dump(r, {c.screen}), 0) << c.screen;
        EXPECT_TRUE(printed_line(r.printed, c.paper)) << c.paper;
    }
}

// ===== Zero inputs and errors =====

struct ZeroCase {
    int k;
    std::vector<std::pair<int, std::string>> conditions;
    std::string result;  // the result line after compute
};

// 0 raised to a positive power is 0, so these give 0 without an error.
const std::vector<ZeroCase> kZeros = {
    {1, {{1, "0.3"}, {2, "0"}}, "        ｄ2 ＝  0.3000 ×    0.00　　＝   0.0000（ｍ）"},
    {3, {{1, "0"}, {2, "0.2"}}, "        ｎ ＝ （  0.0000 ÷  0.2000）  　＝     0.000（本）"},
    {5, {{1, "0"}, {2, "0.2"}, {3, "0.3"}}, "      Ｌ2 ＝    0.000 ×（ 0.2000 ÷  0.3000）  　＝    0.000（ｍ）"},
    {7, {{1, "5"}, {2, "0"}, {3, "0.3"}}, "        ｈ2 ＝    5.000 ×（   0.0000 ÷  0.3000）  　＝     0.000（ｍ）"},
    {10, {{1, "0"}, {2, "0.2"}, {3, "0.1"}}, "        ｄ2 ＝  0.0000 ×（  0.2000 ÷  0.1000 ）＝   0.0000（ｍ）"},
    // Both diameters negative: the quotient is positive and n is computed.
    {3, {{1, "-0.3"}, {2, "-0.15"}}, "        ｎ ＝ （ -0.3000 ÷ -0.1500）  　＝     6.190（本）"},
};

TEST(Conversions, ZeroInputsGiveZero) {
    for (const ZeroCase& c : kZeros) {
        SCOPED_TRACE("conversion " + std::to_string(c.k));
        const auto r = run_here("veldor", open_conversion(c.k) + entries(c.conditions) + fkey(7) + kLeave);
        ASSERT_EQ(r.status, 0);
        EXPECT_GE(find_dump(r, {c.result}), 0) << c.result;
    }
}

struct ErrorCase {
    int k;
    std::vector<std::pair<int, std::string>> conditions;
    std::string message;
    std::string address;
};

const std::vector<ErrorCase> kErrors = {
    // 0 to the power -4.87.
    {5, {{1, "100"}, {2, "0"}, {3, "0.3"}}, "引数が許される範囲ではありません(ERR=5)", "0045:0007"},
    // 0 to the power -0.38.
    {10, {{1, "0.2"}, {2, "0"}, {3, "0.1"}}, "引数が許される範囲ではありません(ERR=5)", "004A:0007"},
    // A negative number of pipes to a fractional power.
    {1, {{1, "0.2"}, {2, "-2"}}, "引数が許される範囲ではありません(ERR=5)", "0041:0007"},
    // A negative quotient to a fractional power.
    {9, {{1, "1"}, {2, "-0.2"}, {3, "0.3"}}, "引数が許される範囲ではありません(ERR=5)", "0049:0007"},
    // (1e9 / 1e-9)^4.87 is far beyond a single.
    {7, {{1, "1"}, {2, "1e9"}, {3, "1e-9"}}, "計算結果がオーバーフローしました(ERR=6)", "0047:0007"},
};

TEST(Conversions, FailedComputationsReportAndGiveTheScreenBack) {
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE("conversion " + std::to_string(c.k));
        const auto r = run_here("veldor", open_conversion(c.k) + entries(c.conditions) + fkey(7) + "x" + kLeave);
        EXPECT_EQ(r.status, 0);
        const int at = report_dump(r, c.message, "[No line number]  module=VELDOR   at address " + c.address);
        ASSERT_GE(at, 1);
        ASSERT_LT(at + 1, static_cast<int>(r.dumps.size()));
        EXPECT_EQ(r.dumps[static_cast<std::size_t>(at + 1)], r.dumps[static_cast<std::size_t>(at - 1)]);
    }
}

// ===== Clear =====

TEST(Conversions, ClearSetsConditionsAndResultToZero) {
    const auto r = run_here(
        "veldor", open_conversion(6) + entries({{1, "0.2"}, {2, "100"}, {3, "300"}}) + fkey(7) + fkey(8) + kLeave);
    ASSERT_EQ(r.status, 0);
    const int computed = find_dump(r, {"        Ｄ2 ＝  0.2000 ×（ 100.000 ÷  300.000）  　＝   0.2505（ｍ）"});
    ASSERT_GE(computed, 0);
    EXPECT_GE(find_dump(r, {"        Ｄ2 ＝  0.0000 ×（   0.000 ÷    0.000）  　＝   0.0000（ｍ）"}, computed + 1), 0);
}

// ===== Screen layout =====

TEST(Conversions, OverlongTitlesCarryTheirBlanksToTheNextRow) {
    // Conversion 3's title is 83 columns and 6's is 81: the blanks past
    // column 80 take a row of their own, so the exponent line moves down.
    struct Case {
        int k;
        int row;
        std::string line;
    };
    const Case cases[] = {
        {3, 6, "                             2.63"},
        {6, 6, "                                    -0.205"},
        {5, 5, "                                    -4.87"},
        {9, 5, "                                    -2.63"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("conversion " + std::to_string(c.k));
        const auto r = run_here("veldor", open_conversion(c.k) + kLeave);
        ASSERT_EQ(r.status, 0);
        const int screen = find_dump(r, {c.line});
        ASSERT_GE(screen, 0);
        EXPECT_EQ(r.line(screen, c.row), c.line);
        EXPECT_EQ(r.line(screen, 1), "");
    }
}

TEST(Conversions, ReminderAndPromptFollowTheResult) {
    const struct {
        int k;
        std::string prompt;
    } cases[] = {
        {1, "        番号または、ファンクションキーを選択　　?"},
        {4, "        番号及びファンクションキーを選択　?"},
        {8, "        番号及びファンクションキーを選択　　?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("conversion " + std::to_string(c.k));
        const auto r = run_here("veldor", open_conversion(c.k) + kLeave);
        ASSERT_EQ(r.status, 0);
        int screen = -1;
        for (int i = 0; i < static_cast<int>(r.dumps.size()); ++i) {
            if (r.dumps[static_cast<std::size_t>(i)].find(c.prompt) != std::string::npos) screen = i;
        }
        ASSERT_GE(screen, 0);
        const std::vector<std::string> l = lines_of(r.dumps[static_cast<std::size_t>(screen)]);
        const int row = prompt_row(l);
        ASSERT_GE(row, 2);
        EXPECT_EQ(l[static_cast<std::size_t>(row)], c.prompt);
        EXPECT_EQ(l[static_cast<std::size_t>(row - 1)], "        （[Ｆ・７]計算キーは必ず押してください。）");
        EXPECT_NE(l[static_cast<std::size_t>(row - 2)].find("＝"), std::string::npos);
    }
}

// ===== Navigation =====

TEST(ConversionMenu, DrawsItsGroupsKeysAndPrompt) {
    const auto r = run_here("veldor", "N\nB\n" + fkey(10));
    ASSERT_EQ(r.status, 0);
    ASSERT_GE(r.dumps.size(), 2u);
    const std::vector<std::string> l = lines_of(r.dumps[1]);
    ASSERT_EQ(l.size(), 25u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], kMenuTitle);
    EXPECT_EQ(l[3], "　   等長管群の合成及び分解    　　　　　　　　　　");
    EXPECT_EQ(l[7], "    [ 4 ]  口径ｄ1と口径ｄ2の管路を合成する口径Ｄを求める。");
    EXPECT_EQ(l[14], "    [ 7 ]  口径ｄ1、損失水頭ｈ1の管路を口径ｄ2にした損失水頭ｈ2を求める。");
    EXPECT_EQ(l[19], "    [ 10]  口径ｄ1、流量Ｑ1の管路を流量Ｑ2にした口径ｄ2を求める。");
    EXPECT_EQ(l[21], "    [ B ]  前画面（Ｍｅｎｕ）へ   終了するには前画面に戻ってください。");
    EXPECT_EQ(l[22], "    番号[ 1 ～ 10 ] [ B ] を選択してください。?");
    for (const char* label : {"11", "22", "33", "4公式", "5前画面", "6前画面", "7計算", "8消去", "9印刷", "10終了"}) {
        EXPECT_NE(l[24].find(label), std::string::npos) << label;
    }
}

TEST(ConversionMenu, SelectionsThatSelectNothingRedrawTheMenu) {
    // Lower case, full width, the compute/clear/print/exit keys, an empty
    // line: the menu again, nothing opened.
    const std::vector<std::string> selections = {"b\n", "Ｂ\n",  "１\n",  "11\n",  "\n",
                                                 "N\n", fkey(7), fkey(8), fkey(9), fkey(10)};
    for (const std::string& s : selections) {
        const auto r = run_here("veldor", "N\n" + s + "B\n" + fkey(10));
        ASSERT_EQ(r.status, 0);
        ASSERT_GE(r.dumps.size(), 4u);
        EXPECT_TRUE(is_menu(r.dumps[1]));
        EXPECT_TRUE(is_menu(r.dumps[2]));
        EXPECT_TRUE(is_main(r.dumps[3]));
    }
}

TEST(ConversionMenu, BackToTheMainMenu) {
    for (const std::string& s : {std::string("B\n"), std::string("前画面\n"), fkey(5), fkey(6)}) {
        const auto r = run_here("veldor", "N\n" + s + fkey(10));
        ASSERT_EQ(r.status, 0);
        ASSERT_GE(r.dumps.size(), 3u);
        EXPECT_TRUE(is_menu(r.dumps[1]));
        EXPECT_TRUE(is_main(r.dumps[2]));
    }
}

TEST(ConversionMenu, EachNumberOpensItsConversion) {
    for (int k = 1; k <= 10; ++k) {
        const std::string marker = k == 10 ? "    [ 10]" : "    [ " + std::to_string(k) + " ]";
        const auto r = run_here("veldor", "N\n" + std::to_string(k) + "\n" + kLeave);
        ASSERT_EQ(r.status, 0);
        ASSERT_GE(r.dumps.size(), 3u);
        const std::vector<std::string> l = lines_of(r.dumps[2]);
        const std::string title = l[2].rfind(marker, 0) == 0 ? l[2] : l[3];
        EXPECT_EQ(title.rfind(marker, 0), 0u) << k;
        // Key 4 now leads back; the others keep the menu's strings.
        EXPECT_NE(l[24].find("4前画面"), std::string::npos);
        EXPECT_NE(l[24].find("11"), std::string::npos);
    }
}

TEST(ConversionScreens, ExitLeadsToTheConversionMenu) {
    // Key 10 or "10" typed: the menu again, with key 4 as "公式".
    for (const std::string& exit : {fkey(10), std::string("10\n"), std::string("終了\n")}) {
        const auto r = run_here("veldor", open_conversion(7) + exit + "B\n" + fkey(10));
        ASSERT_EQ(r.status, 0);
        ASSERT_GE(r.dumps.size(), 4u);
        EXPECT_TRUE(is_menu(r.dumps[3]));
        EXPECT_NE(lines_of(r.dumps[3])[24].find("4公式"), std::string::npos);
    }
}

TEST(ConversionScreens, BackLeadsStraightToTheMainMenu) {
    for (const std::string& back : {fkey(4), fkey(5), fkey(6), std::string("前画面\n")}) {
        for (int k : {1, 5, 10}) {
            const auto r = run_here("veldor", open_conversion(k) + back + fkey(10));
            ASSERT_EQ(r.status, 0);
            ASSERT_GE(r.dumps.size(), 4u);
            EXPECT_TRUE(is_main(r.dumps[3]));
        }
    }
}

TEST(ConversionScreens, KeysThatDoNothingOnlyRedraw) {
    // "4" to "6" typed, key 3 in a two-condition screen, "公式", "B": the
    // same screen again, values kept.
    for (const std::string& idle : {std::string("4\n"), std::string("5\n"), std::string("6\n"), fkey(3),
                                    std::string("3\n"), std::string("公式\n"), std::string("B\n"), std::string("\n")}) {
        const auto r = run_here("veldor", open_conversion(2) + fkey(1) + "0.3\n" + idle + kLeave);
        ASSERT_EQ(r.status, 0);
        ASSERT_GE(r.dumps.size(), 6u);
        const std::string& before = r.dumps[4];
        const std::string& after = r.dumps[5];
        EXPECT_TRUE(has_line(before, "         [ 1 ]  ｄ1：口径    0.3000（ｍ）"));
        EXPECT_EQ(lines_of(after)[3], lines_of(before)[3]);
        EXPECT_TRUE(has_line(after, "         [ 1 ]  ｄ1：口径    0.3000（ｍ）"));
        EXPECT_FALSE(is_menu(after));
        EXPECT_FALSE(is_main(after));
    }
}

TEST(ConversionScreens, EveryEntryStartsFromZero) {
    // Values are left behind by "終了" but the next entry resets them.
    const auto r = run_here("veldor", open_conversion(4) + fkey(1) + "0.5\n" + fkey(10) + "4\n" + kLeave);
    ASSERT_EQ(r.status, 0);
    const int entered = find_dump(r, {"         [ 1 ]  ｄ1：口径    0.5000（ｍ）"});
    ASSERT_GE(entered, 0);
    EXPECT_GE(find_dump(r, {"         [ 1 ]  ｄ1：口径    0.0000（ｍ）"}, entered + 1), 0);
}

TEST(ConversionMenu, AboutScreenAndBack) {
    // A plain key ends the wait and the menu is drawn once; a function key
    // gives the wait its first byte only, the rest reaches the menu's
    // prompt, which draws the menu once more.
    const struct {
        std::string open;
        std::string key;
        int menus;
    } cases[] = {
        {"公式\n", "x", 1},
        {fkey(4), "x", 1},
        {fkey(4), fkey(7), 2},
        {"公式\n", fkey(5), 2},
    };
    for (const auto& c : cases) {
        const auto r = run_here("veldor", "N\n" + c.open + c.key + "1\n" + kLeave);
        ASSERT_EQ(r.status, 0);
        int about = -1;
        for (int i = 0; i < static_cast<int>(r.dumps.size()); ++i) {
            if (is_about(r.dumps[static_cast<std::size_t>(i)])) {
                about = i;
                break;
            }
        }
        ASSERT_GE(about, 0);
        int menus = 0;
        int i = about + 1;
        while (i < static_cast<int>(r.dumps.size()) && is_menu(r.dumps[static_cast<std::size_t>(i)])) ++menus, ++i;
        EXPECT_EQ(menus, c.menus);
        // Then the conversion that "1" opens.
        ASSERT_LT(i, static_cast<int>(r.dumps.size()));
        EXPECT_EQ(r.line(i, 4).rfind("    [ 1 ]", 0), 0u);
        // The about screen keeps the menu's key labels.
        EXPECT_NE(lines_of(r.dumps[static_cast<std::size_t>(about)])[24].find("4公式"), std::string::npos);
    }
}

}  // namespace
