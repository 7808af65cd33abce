// VELDOR's main menu, its dispatch, its end and its error report: in this
// process on the scripted backend, and its exit statuses through the
// headless mode of the built program.
#include <gtest/gtest.h>

#include "e2e_support.h"

using veldor::e2e::dump_with;
using veldor::e2e::fkey;
using veldor::e2e::lines_of;
using veldor::e2e::run;
using veldor::e2e::run_here;

namespace {

const char* const kMenu[25] = {
    "",
    "",
    "     ノルカミエラトス    Ｖｅｒ１．００                          1993-11-03",
    "",
    "                                                 ＨＹＤＲＯ (LOCALNET:HYD00000)",
    "",
    "",
    "    Ｍｅｎｕ                       参考文献   水理公式集（土木学会）",
    "                                              月刊「水道」（全国簡易水道協議会）",
    "    [Ｆ・１]  Ｈazen－Ｗilliams　式より流量Ｑを求める。",
    "    [Ｆ・２]  Ｈazen－Ｗilliams　式より管径Ｄを求める。",
    "    [Ｆ・３]  Ｈazen－Ｗilliams　式より勾配Ｉ、損失水頭ｈを求める。",
    "    [Ｆ・４]  Ｈazen－Ｗilliams　式より流速係数Ｃを求める。",
    "    [Ｆ・５]  Ｈazen－Ｗilliams　式より流速Ｖを求める。",
    "    [Ｆ・６]  Ｗeston　式より損失水頭ｈを求める。",
    "    [Ｆ・７]  東京都実験式より損失水頭ｈを求める。",
    "    [Ｆ・８]  Ｍanning　式より流速Ｖ、流量Ｑを求める。",
    "    [Ｆ・９]  Ｋutter　式より流速Ｖ、流量Ｑを求める。",
    "    [Ｆ・10]  終　　了",
    "",
    "    [   N  ]  次画面（等値換算　Ｈ－Ｗ式変形）",
    "",
    "    10キー・ファンクションキーより選択してください。?",
    "",
    "1HW(Q)↵ 2HW(D)↵ 3HW(I)↵ 4HW(C)↵ 5HW(V)↵ 6Weston 7東京↵  8Mannin 9Kutter 10終了↵",
};

void expect_menu(const std::string& dump) {
    const auto lines = lines_of(dump);
    ASSERT_EQ(lines.size(), 25u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], kMenu[i]) << "line " << i + 1;
}

TEST(MainMenu, DrawnAsSpecifiedAndAgainAfterEachChoice) {
    // n (lower case), "Ｎ", an empty line: each only draws the menu again.
    const auto r = run_here("veldor", "n\nＮ\n\n" + fkey(1) + fkey(10));
    ASSERT_GE(r.dumps.size(), 5u);
    for (int i = 0; i < 4; ++i) expect_menu(r.dumps[static_cast<std::size_t>(i)]);
    // Coming back from a calculator draws the same menu.
    expect_menu(r.dumps[5]);
}

TEST(MainMenu, ExitByKeyOrNumberLeavesTheFarewell) {
    for (const std::string& exit : {fkey(10), std::string("10\n"), std::string("  10  \n")}) {
        const auto r = run("veldor", exit);
        EXPECT_EQ(r.status, 0);
        const auto lines = lines_of(r.last());
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], "        終了します。おつかれさま。。。。。");
        for (int i = 2; i < 24; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "");
    }
}

TEST(MainMenu, TheEndOfInputEndsTheProgram) {
    const auto r = run("veldor", "");
    EXPECT_EQ(r.status, 0);
    expect_menu(r.last());
}

TEST(MainMenu, ACommaLineIsAskedAgain) {
    const auto r = run_here("veldor", "1,2\n");
    // The typed line, an empty line, the message, the prompt again: the
    // screen scrolled by two lines.
    const auto lines = lines_of(r.last());
    EXPECT_EQ(lines[20], "    10キー・ファンクションキーより選択してください。? 1,2");
    EXPECT_EQ(lines[21], "");
    EXPECT_EQ(lines[22], "再入力してください");
    EXPECT_EQ(lines[23], "    10キー・ファンクションキーより選択してください。?");
}

TEST(MainMenu, NumberAndLabelSelectTheFlowScreen) {
    for (const std::string& choice : {std::string("1\n"), std::string("HW(Q)\n"), fkey(1)}) {
        const auto r = run_here("veldor", choice + fkey(10) + fkey(10));
        ASSERT_GE(r.dumps.size(), 2u);
        EXPECT_EQ(r.line(1, 3), "        Ｈazen－Ｗilliams  式より流量Ｑ（ｍ3／sec）を求める。") << choice;
        EXPECT_EQ(r.line(1, 25), "1管径↵  2       3勾配↵  4Ｃ↵    5       6       7計算↵  8消去↵  9印刷↵  10終了↵");
    }
}

TEST(HwFlowScreen, ClearSetsEveryQuantityToZero) {
    const auto r = run_here("veldor", "1\n1\n0.3\n3\n0.005\n4\n120\n7\n8\n");
    const auto before = lines_of(r.dumps[r.dumps.size() - 3]);
    EXPECT_EQ(before[19], "           ＝  0.0806（ｍ3／sec）");
    const auto after = lines_of(r.last());
    EXPECT_EQ(after[13], "        [Ｆ・１]  Ｄ：管内径（ｍ）          0.0000");
    EXPECT_EQ(after[14], "        [Ｆ・３]  Ｉ：動水勾配（ｈ／Ｌ）    0.0000");
    EXPECT_EQ(after[15], "        [Ｆ・４]  Ｃ：流速係数              0");
    EXPECT_EQ(after[18], "        Ｑ ＝ 0.27853 ×    0 ×  0.000    ×  0.0000");
    EXPECT_EQ(after[19], "           ＝  0.0000（ｍ3／sec）");
}

TEST(HwFlowScreen, AChangedConditionKeepsTheOldResult) {
    const auto r = run_here("veldor", "1\n1\n0.3\n3\n0.005\n4\n120\n7\n1\n0.5\n");
    const auto lines = lines_of(r.last());
    EXPECT_EQ(lines[18], "        Ｑ ＝ 0.27853 ×  120 ×  0.500    ×  0.0050");
    EXPECT_EQ(lines[19], "           ＝  0.0806（ｍ3／sec）");
}

TEST(HwFlowScreen, AWrongNumberIsAskedAgainAndKeyLabelsAreRejected) {
    const auto r = run_here("veldor", "1\n1\n12a\n" + fkey(3) + "0.25\n");
    const auto lines = lines_of(r.last());
    EXPECT_EQ(lines[13], "        [Ｆ・１]  Ｄ：管内径（ｍ）          0.2500");
    bool rejected = false;
    for (const auto& d : r.dumps)
        if (d.find("        管径Ｄ（ｍ）を入力  ? 12a\n\n再入力してください\n        管径Ｄ（ｍ）を入力  ?") !=
            std::string::npos)
            rejected = true;
    EXPECT_TRUE(rejected);
}

TEST(HwFlowScreen, AnOverflowShowsTheErrorReportAndAKeyGivesTheScreenBack) {
    const auto r = run_here("veldor", "1\n1\n1e30\n3\n1\n4\n1e30\n7\n" + fkey(10));
    // An empty line, the message, the location line, the cause (the step
    // that failed and its value), then the wait for a key on the line below.
    const int at = dump_with(r, "計算結果がオーバーフローしました(ERR=6)");
    ASSERT_GE(at, 0);
    const auto lines = lines_of(r.dumps[static_cast<std::size_t>(at)]);
    EXPECT_EQ(lines[19], "");
    EXPECT_EQ(lines[20], "計算結果がオーバーフローしました(ERR=6)");
    EXPECT_EQ(lines[21], "[No line number]  module=VELDOR   at address 0031:0007");
    EXPECT_EQ(lines[22], "Ｄ^2.63：Ｄ＝1e+30");
    EXPECT_EQ(lines[23], "    なにか、キーを押してください。");
    // The function key's first byte is the key; the rest of its string is
    // typed at the selection line of the screen drawn again, which selects
    // nothing: the program stays on the screen, the conditions as entered
    // and the result as before the compute.
    EXPECT_EQ(r.status, 0);
    const auto after = lines_of(r.last());
    EXPECT_EQ(after[13], "        [Ｆ・１]  Ｄ：管内径（ｍ）         % 1.0000E+30");
    EXPECT_EQ(after[19], "           ＝  0.0000（ｍ3／sec）");
}

TEST(HwFlowScreen, ANegativeDiameterIsAnUndefinedPower) {
    const auto r = run_here("veldor", "1\n1\n-0.3\n7\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.last().find("引数が許される範囲ではありません(ERR=5)"), std::string::npos);
}

}  // namespace
