// The Hazen-Williams diameter, gradient, coefficient and velocity screens,
// the Weston screen and the Tokyo screen, in this process on the scripted
// backend (the same keys and dumps as the headless mode): their worked
// examples on the screen and on paper, their errors and guards, and values
// too wide for their fields.
//
// Every number below was worked out by hand from the formula, then written
// out through its field image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

using veldor::e2e::enter;
using veldor::e2e::fkey;
using veldor::e2e::lines_of;
using veldor::e2e::printed_line;
using veldor::e2e::report_dump;
using veldor::e2e::Run;
using veldor::e2e::run_here;

namespace {

// Leaves the screen and then the program.
const std::string kLeave = fkey(10) + fkey(10);

// The last dump that shows the screen with this title.
std::string screen_dump(const Run& r, const std::string& title) {
    for (auto d = r.dumps.rbegin(); d != r.dumps.rend(); ++d) {
        if (d->find(title) != std::string::npos) return *d;
    }
    return {};
}

using Rows = std::vector<std::pair<int, std::string>>;

void expect_rows(const std::string& dump, const Rows& rows) {
    ASSERT_FALSE(dump.empty());
    const auto lines = lines_of(dump);
    for (const auto& [row, text] : rows) {
        ASSERT_LT(static_cast<std::size_t>(row - 1), lines.size());
        EXPECT_EQ(lines[static_cast<std::size_t>(row - 1)], text) << "row " << row;
    }
}

struct Case {
    const char* name;
    std::string keys;                // from the main menu up to the last key on the screen
    const char* title;               // identifies the screen's dumps
    Rows rows;                       // screen rows as dumped (trailing blanks dropped)
    std::vector<std::string> paper;  // whole printed lines
};

void check(const Case& c) {
    SCOPED_TRACE(c.name);
    const auto r = run_here("veldor", c.keys + fkey(9) + kLeave);
    ASSERT_EQ(r.status, 0);
    expect_rows(screen_dump(r, c.title), c.rows);
    for (const std::string& l : c.paper) EXPECT_TRUE(printed_line(r.printed, l)) << "printed: " << l;
}

// ===== Worked examples =====

// D = 1.6258 x 120^-0.38 x 0.0806^0.38 x 0.005^-0.205
//   = 1.6258 x 0.16214 x 0.38408 x 2.96287 = 0.29998 -> " 0.3000".
// On paper the result field has a blank after "＝".
TEST(Calculators, HwDiameterWorkedExample) {
    check({"HW(D)",
           fkey(2) + enter(2, "0.0806") + enter(3, "0.005") + enter(4, "120") + fkey(7),
           "Ｈazen－Ｗilliams  式より管内径Ｄ（ｍ）を求める。",
           {{14, "        [Ｆ・２]  Ｑ：流量（ｍ3／sec）　    0.0806"},
            {15, "        [Ｆ・３]  Ｉ：動水勾配（ｈ／Ｌ）    0.0050"},
            {16, "        [Ｆ・４]  Ｃ：流速係数            120"},
            {19, "        Ｄ ＝ 1.6258 ×  120     ×  0.0806    ×  0.0050"},
            {20, "           ＝ 0.3000（ｍ）"}},
           {"        Ｄ ＝ 1.6258 ×  120     ×  0.0806    ×  0.0050", "           ＝  0.3000（ｍ）"}});
}

// I = 10.666 x 120^-1.85 x 0.3^-4.87 x 0.0806^1.85
//   = 10.666 x 1.4244e-4 x 351.9 x 0.009478 = 0.0050659; h = 1000 x I = 5.0659.
// On paper D has three decimals and h one more integer place.
TEST(Calculators, HwGradientWorkedExample) {
    check({"HW(I)",
           fkey(3) + enter(1, "0.3") + enter(2, "0.0806") + enter(4, "120") + enter(5, "1000") + fkey(7),
           "Ｈazen－Ｗilliams  式より動水勾配Ｉ（ｈ／Ｌ）を求める。",
           {{12, "        条件 [Ｆ・１]  Ｄ：管内径（ｍ）          0.3000"},
            {13, "             [Ｆ・２]  Ｑ：流量（ｍ3／sec）　    0.0806"},
            {14, "             [Ｆ・４]  Ｃ：流速係数            120"},
            {15, "             [Ｆ・５]  Ｌ：延長（ｍ）         1000.000"},
            {18, "    Ｉ ＝ 10.666 ×  120     ×  0.3000    ×  0.0806    ＝  0.0051（ｈ／Ｌ）"},
            {20, "    損失水頭 ｈ ＝ Ｉ × Ｌ ＝  0.0051 ×  1000.000 ＝   5.066 （ｍ）"}},
           {"        Ｄ：管内径（ｍ）           0.300", "        Ｉ ＝ 10.666 ×  120     ×  0.3000    ×  0.0806",
            "           ＝  0.0051（ｈ／Ｌ）", "        ｈ ＝ Ｉ × Ｌ ＝  0.0051 ×  1000.000 ＝    5.066 （ｍ）"}});
}

// C = 3.5903 x 0.0806 x 0.3^-2.63 x 0.005^-0.54
//   = 3.5903 x 0.0806 x 23.724 x 17.481 = 120.01 -> " 120".
TEST(Calculators, HwCoefficientWorkedExample) {
    check({"HW(C)",
           fkey(4) + enter(1, "0.3") + enter(2, "0.0806") + enter(3, "0.005") + fkey(7),
           "Ｈazen－Ｗilliams  式より流速係数Ｃを求める。",
           {{14, "        [Ｆ・１]  Ｄ：管内径（ｍ）          0.3000"},
            {15, "        [Ｆ・２]  Ｑ：流量（ｍ3／sec）　    0.0806"},
            {16, "        [Ｆ・３]  Ｉ：動水勾配（ｈ／Ｌ）    0.0050"},
            {19, "        Ｃ ＝ 3.5903 ×  0.0806     ×  0.3000    ×  0.0050"},
            {20, "           ＝ 120"}},
           {"        Ｃ ＝ 3.5903 ×  0.0806     ×  0.3000    ×  0.0050", "           ＝  120 "}});
}

// V = 0.35464 x 120 x 0.3^0.63 x 0.005^0.54
//   = 0.35464 x 120 x 0.46836 x 0.057205 = 1.1402 -> "  1.140".
TEST(Calculators, HwVelocityWorkedExample) {
    check({"HW(V)",
           fkey(5) + enter(1, "0.3") + enter(3, "0.005") + enter(4, "120") + fkey(7),
           "Ｈazen－Ｗilliams  式より流速Ｖを求める。",
           {{14, "        [Ｆ・１]  Ｄ：管内径（ｍ）          0.3000"},
            {16, "        [Ｆ・４]  Ｃ：流速係数            120"},
            {19, "        Ｖ ＝ 0.35464 ×  120    ×  0.3000    ×  0.0050"},
            {20, "           ＝   1.140（ｍ／sec）"}},
           {"        Ｖ ＝ 0.35464 ×  120    ×  0.3000    ×  0.0050", "           ＝   1.140（ｍ／sec） "}});
}

// A = 0.2 x 0.2 x 0.7854 = 0.031416, V = 0.03 / A = 0.95493,
// friction factor = 0.0126 + (0.01739 - 0.02174) / 0.97720 = 0.0081485,
// h = 0.0081485 / 3.92 x 100 x 0.95493^2 = 0.18955.
TEST(Calculators, WestonWorkedExample) {
    check({"Weston",
           fkey(6) + enter(1, "0.2") + enter(2, "0.03") + enter(5, "100") + fkey(7),
           "Ｗｅｓｔｏｎ  式より管の摩擦損出水頭ｈを求める。",
           {{13, "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）         0.2000"},
            {14, "              [Ｆ・２]  Ｑ：流量（ｍ3／sec）     0.0300"},
            {15, "              [Ｆ・５]  Ｌ：延長（ｍ）         100.000"},
            {16, "        Ｖ ＝ Ｑ／Ａ ＝    0.955（ｍ／sec）"},
            {19, "        ｈ ＝ （0.0126 + ────────────）× ── × ───"},
            {21, "           ＝    0.190（ｍ）"}},
           {"        Ｖ ＝ Ｑ／Ａ ＝    0.955（ｍ／sec）", "           ＝    0.190（ｍ） "}});
}

// t = 10^-4, a = 1000^1.786 = 228034, b = 5^-4.857 = 0.00040281,
// h = 0.8037 x 100 x 1e-4 x 228034 x 0.00040281 = 0.73824.
TEST(Calculators, TokyoWorkedExample) {
    check({"東京",
           fkey(7) + enter(1, "5") + enter(2, "1000") + enter(5, "100") + fkey(7),
           "東京都実験式より管の摩擦損出水頭ｈを求める。",
           {{13, "        [Ｆ・１]  Ｄ：管内径（cｍ）          5.00"},
            {14, "        [Ｆ・２]  Ｑ：流量（cｍ3／sec）   1000.00"},
            {15, "        [Ｆ・５]  Ｌ：延長（ｍ）           100.000"},
            {18, "        ｈ ＝  100.000 × 0.8037 × 10   ×   1000.00     ×    5.00"},
            {19, "           ＝   0.738（ｍ）"},
            {20, "        （単位には注意が必要です。）"},
            {21, "        （[Ｆ・７]計算キーは必ず押してください。）"}},
           {"        Ｄ：管内径（cｍ）          5.00", "        Ｑ：流量（cｍ3／sec）   1000",
            "      ｈ ＝  100.000 × 0.8037 × 10  ×   1000     ×  5.00  ", "         ＝    0.738（ｍ） "}});
}

// ===== Values too wide for their fields =====

TEST(Calculators, ValuesTooWideForTheirFields) {
    const Case cases[] = {
        // Q = 123.456 overflows "##.####" by one place on both lines that
        // show it. D = 1.6258 x 100^-0.38 x 123.456^0.38 x 0.001^-0.205
        //   = 1.6258 x 0.17378 x 6.2340 x 4.1210 = 7.2584.
        {"HW(D)",
         fkey(2) + enter(2, "123.456") + enter(3, "0.001") + enter(4, "100") + fkey(7),
         "Ｈazen－Ｗilliams  式より管内径Ｄ（ｍ）を求める。",
         {{14, "        [Ｆ・２]  Ｑ：流量（ｍ3／sec）　   %123.4560"},
          {19, "        Ｄ ＝ 1.6258 ×  100     × %123.4560    ×  0.0010"},
          {20, "           ＝ 7.2584（ｍ）"}},
         {"        Ｑ：流量（ｍ3／sec）　   %123.4560"}},
        // I = 10.666 x 110^-1.85 x 0.3^-4.87 x 0.9^1.85 = 0.51665,
        // h = 2000 x I = 1033.29: too wide for the screen's "###.###",
        // in place on paper in "####.###".
        {"HW(I)",
         fkey(3) + enter(1, "0.3") + enter(2, "0.9") + enter(4, "110") + enter(5, "2000") + fkey(7),
         "Ｈazen－Ｗilliams  式より動水勾配Ｉ（ｈ／Ｌ）を求める。",
         {{20, "    損失水頭 ｈ ＝ Ｉ × Ｌ ＝  0.5166 ×  2000.000 ＝ %1033.292 （ｍ）"}},
         {"        ｈ ＝ Ｉ × Ｌ ＝  0.5166 ×  2000.000 ＝ 1033.292 （ｍ）"}},
        // C = 3.5903 x 10 x 23.724 x 17.481 = 14889: five places in "####".
        {"HW(C)",
         fkey(4) + enter(1, "0.3") + enter(2, "10") + enter(3, "0.005") + fkey(7),
         "Ｈazen－Ｗilliams  式より流速係数Ｃを求める。",
         {{19, "        Ｃ ＝ 3.5903 × 10.0000     ×  0.3000    ×  0.0050"}, {20, "           ＝%14889"}},
         {"           ＝ %14889 "}},
        // C = 10000 overflows "####"; with D = I = 1 every power is 1 and
        // V = 10000 x 0.35464 = 3546.4 overflows "###.###".
        {"HW(V)",
         fkey(5) + enter(1, "1") + enter(3, "1") + enter(4, "10000") + fkey(7),
         "Ｈazen－Ｗilliams  式より流速Ｖを求める。",
         {{16, "        [Ｆ・４]  Ｃ：流速係数           %10000"},
          {19, "        Ｖ ＝ 0.35464 × %10000    ×  1.0000    ×  1.0000"},
          {20, "           ＝ %3546.400（ｍ／sec）"}},
         {"           ＝ %3546.400（ｍ／sec） "}},
        // L = 123456 overflows "#####.###"; h = 0.18955 x 1234.56 = 234.02.
        {"Weston",
         fkey(6) + enter(1, "0.2") + enter(2, "0.03") + enter(5, "123456") + fkey(7),
         "Ｗｅｓｔｏｎ  式より管の摩擦損出水頭ｈを求める。",
         {{15, "              [Ｆ・５]  Ｌ：延長（ｍ）       %123456.000"}, {21, "           ＝  234.016（ｍ）"}},
         {"        Ｌ：延長（ｍ）       %123456.000"}},
        // D = 100 fits the screen's "####.##" but not the printed "##.##".
        // h = 0.8037 x 100 x 1e-4 x 228034 x 100^-4.857 = 3.5e-7.
        {"東京",
         fkey(7) + enter(1, "100") + enter(2, "1000") + enter(5, "100") + fkey(7),
         "東京都実験式より管の摩擦損出水頭ｈを求める。",
         {{13, "        [Ｆ・１]  Ｄ：管内径（cｍ）        100.00"},
          {18, "        ｈ ＝  100.000 × 0.8037 × 10   ×   1000.00     ×  100.00"},
          {19, "           ＝   0.000（ｍ）"}},
         {"        Ｄ：管内径（cｍ）         %100.00", "      ｈ ＝  100.000 × 0.8037 × 10  ×   1000     × %100.00  "}},
    };
    for (const Case& c : cases) check(c);
}

// ===== Errors that give the screen back =====

TEST(Calculators, UndefinedPowersDivisionsAndOverflowsReportAndGiveTheScreenBack) {
    struct Failure {
        const char* name;
        std::string keys;
        const char* message;
        const char* address;
        const char* cause;  // under the location line: the step that failed, the value that made it
    };
    const char* const kPower = "引数が許される範囲ではありません(ERR=5)";
    const Failure failures[] = {
        // On entry every condition is 0: 0 to a negative power.
        {"HW(D) on entry: C^-0.38", fkey(2) + fkey(7), kPower, "0032:0007", "Ｃ^-0.38：Ｃ＝0"},
        {"HW(I) on entry: C^-1.85", fkey(3) + fkey(7), kPower, "0033:0007", "Ｃ^-1.85：Ｃ＝0"},
        {"HW(C) on entry: D^-2.63", fkey(4) + fkey(7), kPower, "0034:0007", "Ｄ^-2.63：Ｄ＝0"},
        {"東京 on entry: D^-4.857", fkey(7) + fkey(7), kPower, "0037:0007", "Ｄ^-4.857：Ｄ＝0"},
        // A negative base to a fractional power.
        {"HW(D) with Q < 0", fkey(2) + enter(2, "-1") + enter(3, "0.005") + enter(4, "120") + fkey(7), kPower,
         "0032:0007", "Ｑ^0.38：Ｑ＝－1"},
        {"HW(V) with D < 0", fkey(5) + enter(1, "-0.3") + enter(3, "0.005") + enter(4, "120") + fkey(7), kPower,
         "0035:0007", "Ｄ^0.63：Ｄ＝－0.3"},
        {"東京 with Q < 0", fkey(7) + enter(1, "5") + enter(2, "-1000") + enter(5, "100") + fkey(7), kPower,
         "0037:0007", "Ｑ^1.786：Ｑ＝－1000"},
        {"Weston with Q < 0: sqrt of V < 0", fkey(6) + enter(1, "0.2") + enter(2, "-0.03") + fkey(7), kPower,
         "0036:0007", "√Ｖ：Ｖ＝－0.95492744"},
        // Q = 0 makes V = 0, and the friction term divides by its root.
        {"Weston with Q = 0", fkey(6) + enter(1, "0.2") + fkey(7), "0 で除算しました(ERR=11)", "0036:0007",
         "（0.01739 - 0.1087 × Ｄ）／√Ｖ：√Ｖ＝0"},
        // (1e-10)^-4.87 is about 1e48, beyond a single.
        {"HW(I) with D = 1e-10", fkey(3) + enter(1, "1e-10") + enter(2, "0.08") + enter(4, "120") + fkey(7),
         "計算結果がオーバーフローしました(ERR=6)", "0033:0007", "Ｄ^-4.87：Ｄ＝1e-10"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        // Any key after the report; then the screen is left as usual.
        const auto r = run_here("veldor", f.keys + "x" + kLeave);
        EXPECT_EQ(r.status, 0);
        const std::string location = std::string("[No line number]  module=VELDOR   at address ") + f.address;
        const int at = report_dump(r, f.message, location);
        ASSERT_GE(at, 1);
        const auto lines = lines_of(r.dumps[static_cast<std::size_t>(at)]);
        const auto where = std::find(lines.begin(), lines.end(), location);
        ASSERT_LT(where + 1, lines.end());
        EXPECT_EQ(where[1], f.cause);
        ASSERT_LT(at + 1, static_cast<int>(r.dumps.size()));
        // The screen as it was at the selection line before the compute:
        // every condition and result unchanged.
        EXPECT_EQ(r.dumps[static_cast<std::size_t>(at + 1)], r.dumps[static_cast<std::size_t>(at - 1)]);
    }
}

TEST(Calculators, InputEndingAtAnErrorReportIsStatusOne) {
    const auto r = run_here("veldor", fkey(2) + fkey(7));
    EXPECT_EQ(r.status, 1);
    const int at = report_dump(r, "引数が許される範囲ではありません(ERR=5)",
                               "[No line number]  module=VELDOR   at address 0032:0007");
    ASSERT_GE(at, 0);
    EXPECT_EQ(r.last(), r.dumps[static_cast<std::size_t>(at)]);  // the report is what was left on the screen
}

TEST(Calculators, HwVelocityOnEntryGivesZeroWithoutError) {
    const auto r = run_here("veldor", fkey(5) + fkey(7) + kLeave);
    EXPECT_EQ(r.status, 0);
    expect_rows(screen_dump(r, "Ｈazen－Ｗilliams  式より流速Ｖを求める。"),
                {{20, "           ＝   0.000（ｍ／sec）"}});
}

// ===== The Weston guard =====

const char* const kGuardD = "    ***      ０で除算しました。Ｄを再入力   ***";

TEST(Calculators, WestonGuardsDOnEntry) {
    const auto r = run_here("veldor", fkey(6) + fkey(7) + kLeave);
    EXPECT_EQ(r.status, 0);
    // The message is written on row 24, the row after the selection line;
    // its line end scrolls the screen up by one row, so during the pause the
    // title stands on row 1, the selection line on row 22, the message on 23.
    bool shown = false;
    for (const std::string& d : r.dumps) {
        const auto lines = lines_of(d);
        if (lines.size() >= 24 && lines[22] == kGuardD) {
            EXPECT_EQ(lines[0], "        Ｗｅｓｔｏｎ  式より管の摩擦損出水頭ｈを求める。");
            EXPECT_EQ(lines[21], "        10キー・ファンクションキーより選択  ? 計算");
            EXPECT_EQ(lines[23], "");
            shown = true;
        }
    }
    EXPECT_TRUE(shown);
}

TEST(Calculators, WestonGuardKeepsTheLastResults) {
    const std::string keys =
        fkey(6) + enter(1, "0.2") + enter(2, "0.03") + enter(5, "100") + fkey(7) + enter(1, "0") + fkey(7);
    const auto r = run_here("veldor", keys + kLeave);
    ASSERT_EQ(r.status, 0);
    std::size_t pause = r.dumps.size();
    for (std::size_t i = 0; i < r.dumps.size(); ++i) {
        if (r.dumps[i].find(kGuardD) != std::string::npos) pause = i;
    }
    ASSERT_LT(pause + 1, r.dumps.size());
    // The redraw after the pause: the new D beside the old V and h, and no
    // message.
    const std::string& after = r.dumps[pause + 1];
    EXPECT_EQ(after.find(kGuardD), std::string::npos);
    expect_rows(after, {{13, "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）         0.0000"},
                        {16, "        Ｖ ＝ Ｑ／Ａ ＝    0.955（ｍ／sec）"},
                        {21, "           ＝    0.190（ｍ）"}});
}

}  // namespace

// ===== Weston outside its range =====

const char* const kNegativeFriction = "    ***   Ｗeston 公式の適用範囲外です（摩擦係数が負）   ***";

TEST(Calculators, WestonNegativeFrictionShowsItsResultsWithTheMessage) {
    // D = 0.4 m at 0.8 m/s: 0.0126 + (0.01739 - 0.04348) / 0.892 < 0, and
    // so h < 0.
    const std::string out = fkey(6) + enter(1, "0.4") + enter(2, "0.1") + enter(5, "1000") + fkey(7);
    const auto r = run_here("veldor", out + fkey(9) + fkey(8) + fkey(9) + kLeave);
    ASSERT_EQ(r.status, 0);
    // In the guard's place during the pause, then the results as computed.
    std::size_t pause = r.dumps.size();
    for (std::size_t i = 0; i < r.dumps.size() && pause == r.dumps.size(); ++i) {
        const auto lines = lines_of(r.dumps[i]);
        if (lines.size() >= 24 && lines[22] == kNegativeFriction) pause = i;
    }
    ASSERT_LT(pause + 1, r.dumps.size());
    const std::string& after = r.dumps[pause + 1];
    EXPECT_EQ(after.find(kNegativeFriction), std::string::npos);
    expect_rows(after, {{16, "        Ｖ ＝ Ｑ／Ａ ＝    0.796（ｍ／sec）"}, {21, "           ＝   -1.345（ｍ）"}});
    // Paper: the block, then the message; after a clear, the block alone.
    const std::size_t first = r.printed.find(kNegativeFriction);
    ASSERT_NE(first, std::string::npos) << r.printed;
    EXPECT_TRUE(printed_line(r.printed, kNegativeFriction));
    const std::size_t h_line = r.printed.find("           ＝   -1.345（ｍ）");
    ASSERT_NE(h_line, std::string::npos);
    EXPECT_LT(h_line, first);
    EXPECT_EQ(r.printed.find("\r\n", h_line) + 2, first);  // the line right under the result
    EXPECT_EQ(r.printed.find(kNegativeFriction, first + 1), std::string::npos);
}

TEST(Calculators, WestonInRangeAgainDropsTheMessage) {
    // Out of range, then a small pipe: no message at its compute or on paper.
    const std::string keys = fkey(6) + enter(1, "0.4") + enter(2, "0.1") + enter(5, "1000") + fkey(7) +
                             enter(1, "0.1") + enter(2, "0.01") + fkey(7) + fkey(9);
    const auto r = run_here("veldor", keys + kLeave);
    ASSERT_EQ(r.status, 0);
    int shown = 0;
    for (const std::string& d : r.dumps) shown += d.find(kNegativeFriction) != std::string::npos ? 1 : 0;
    EXPECT_EQ(shown, 1);  // the first compute's pause only
    EXPECT_EQ(r.printed.find(kNegativeFriction), std::string::npos);
    EXPECT_NE(r.printed.find("Ｗｅｓｔｏｎ"), std::string::npos);
}
