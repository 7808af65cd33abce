// The Manning and Kutter screens in this process on the scripted backend,
// and their hand-over to MIRTAS and back through the headless mode of the
// built programs.
#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

using veldor::e2e::dir_with_programs;
using veldor::e2e::dump_with;
using veldor::e2e::fkey;
using veldor::e2e::lines_of;
using veldor::e2e::Options;
using veldor::e2e::Run;
using veldor::e2e::run;
using veldor::e2e::run_here;

namespace {

// The worked example of both screens: D = 0.2, I = 0.001, n = 0.013.
const std::string kExample = "1\n0.2\n3\n0.001\n" + fkey(6) + "0.013\n";

// Each title is the whole of screen row 2, leading blanks included, because the tests compare it
// both with a complete row and as a text searched for in a dump. Changing the number of blanks
// breaks the first use even where the second still matches.
const std::string kManningTitle = "        Ｍａｎｎｉｎｇ  式より管の流速Ｖ・流量Ｑを求める。";
const std::string kKutterTitle = "        Ｋｕｔｔｅｒ  式より管の流速Ｖ・流量Ｑを求める。";
const std::string kMirtasTitle = "     Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式より管の流速Ｖ・流量Ｑを求める。";
const std::string kMenuTitle = "     ノルカミエラトス    Ｖｅｒ１．００                          1993-11-03";
// Row 25 is the same on both screens. Keys 2 and 4 have no label here. The text of label 5, 一覧,
// can also be typed at the selection line in place of pressing the key, which the hand-over tests
// use.
const std::string kLabels = "1管径↵  2       3勾配↵  4       5一覧↵  6Ｎ↵    7計算↵  8消去↵  9印刷↵  10終了↵";

// Compares a dump row by row from the top. The expected list may be shorter than the screen, and
// then the rows below it go unchecked, but it must not have more than 25 entries.
void expect_screen(const std::string& dump, const std::vector<std::string>& expected) {
    const auto lines = lines_of(dump);
    // This assertion leaves only the helper when it fails; the calling test goes on. It has to
    // come before the loop, which indexes the rows without a check.
    ASSERT_EQ(lines.size(), 25u);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// ===== The worked examples =====

TEST(ManningScreen, WorkedExampleOnScreenAndOnPaper) {
    // The 8 opens Manning from the main menu, key 7 computes and key 9 prints. Two presses of key
    // 10 are needed: the first goes back to the menu, the second ends the program.
    const auto r = run_here("veldor", "8\n" + kExample + fkey(7) + fkey(9) + fkey(10) + fkey(10));
    ASSERT_EQ(r.status, 0);
    const int computed = dump_with(r, "＝    0.3301（ｍ／sec）");
    // A text found in no dump gives -1, which the cast below would turn into a huge index, so the
    // test has to stop here.
    ASSERT_GE(computed, 0);
    expect_screen(r.dumps[static_cast<std::size_t>(computed)],
                  {
                      "",
                      kManningTitle,
                      "                1       2/3     1/2",
                      "        Ｖ ＝ ── × Ｒ   × Ｉ",
                      "               ｎ",
                      "        ここに、",
                      "        Ｖ：流速（ｍ／sec）",
                      "        ｎ：粗度係数",
                      "        Ｒ：径深（Ｄ／4　ｍ）",
                      "        Ｄ：管内径（ｍ）",
                      "        Ｉ：勾配（ｈ／Ｌ）",
                      "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）         0.2000",
                      "              [Ｆ・３]  Ｉ：勾配    （ｈ／Ｌ）   0.0010",
                      "              [Ｆ・６]  ｎ：粗度係数             0.0130",
                      "                1       2/3     1/2",
                      "        Ｖ ＝ ── × Ｒ   × Ｉ",
                      "               ｎ",
                      "           ＝    0.3301（ｍ／sec）",
                      "",
                      "        Ｑ ＝ Ａ × Ｖ ＝   0.0104（ｍ3／sec）",
                      "        （[Ｆ・７]計算キーは必ず押してください。）",
                      "        10キー・ファンクションキーより選択  ?",
                      "",
                      "",
                      kLabels,
                  });
    // On paper: n with three decimals, V at the end of the formula line, Q
    // through four integer places.
    EXPECT_EQ(r.printed,
              "\r\n"
              "        Ｍａｎｎｉｎｇ  式より管の流速Ｖ・流量Ｑを求める。                 \r\n"
              "                1       2/3     1/2    \r\n"
              "        Ｖ ＝ ── × Ｒ   × Ｉ       \r\n"
              "               ｎ                      \r\n"
              "        ここに、\r\n"
              "        Ｖ：流速（ｍ／sec）\r\n"
              "        ｎ：粗度係数\r\n"
              "        Ｒ：径深（Ｄ／4　ｍ）\r\n"
              "        Ｄ：管内径（ｍ） \r\n"
              "        Ｉ：勾配（ｈ／Ｌ）\r\n"
              "        条件 \r\n"
              "        Ｄ：管内径（ｍ）         0.2000\r\n"
              "        Ｉ：勾配（ｈ／Ｌ）       0.0010\r\n"
              "        ｎ：粗度係数             0.013\r\n"
              "\r\n"
              "                1       2/3     1/2    \r\n"
              "        Ｖ ＝ ── × Ｒ   × Ｉ    ＝    0.3301（ｍ／sec） \r\n"
              "               ｎ                      \r\n"
              "\r\n"
              "        Ｑ ＝ Ａ × Ｖ ＝    0.0104（ｍ3／sec）\r\n");
}

TEST(KutterScreen, WorkedExampleOnScreenAndOnPaper) {
    // Apart from the roughness key inside the example, the selections are typed as numbers with a
    // line end, so this run also covers the numeric way to compute, print and leave. The 9 after
    // the first 10-free stretch is repeated on purpose to print twice.
    const auto r = run_here("veldor", "9\n" + kExample + "7\n9\n9\n10\n10\n");
    ASSERT_EQ(r.status, 0);
    // The numerator is 23 + 76.923 + 1.55 = 101.473 and the denominator 1 + 24.55 × 0.013 /
    // 0.2236, about 2.427. Their quotient, about 41.8, times the root of R × I, about 0.00707,
    // gives 0.2956.
    const int computed = dump_with(r, "Ｖ ＝    0.2956（ｍ／sec）");
    ASSERT_GE(computed, 0);
    expect_screen(r.dumps[static_cast<std::size_t>(computed)],
                  {
                      "",
                      kKutterTitle,
                      "                       1      0.00155",
                      "                23 ＋ ── ＋ ────",
                      "                       ｎ　      Ｉ",
                      "        Ｖ ＝ ──────────────── × √（Ｒ × Ｉ）",
                      "                            0.00155      　 ｎ",
                      "               1 ＋ （23 ＋ ────） × ───",
                      "                               Ｉ　       √Ｒ",
                      "        ここに、 Ｖ：流速（ｍ／sec）",
                      "                 ｎ：粗度係数",
                      "                 Ｒ：径深（Ｄ／4　ｍ）",
                      "                 Ｄ：管内径（ｍ）",
                      "                 Ｉ：勾配（ｈ／Ｌ）",
                      "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）         0.2000",
                      "              [Ｆ・３]  Ｉ：勾配（ｈ／Ｌ）       0.0010",
                      "              [Ｆ・６]  ｎ：粗度係数             0.0130",
                      "",
                      "        Ｖ ＝    0.2956（ｍ／sec）",
                      "        Ｑ ＝ Ａ × Ｖ ＝    0.0093（ｍ3／sec）",
                      "        （[Ｆ・７]計算キーは必ず押してください。）",
                      "        10キー・ファンクションキーより選択　　?",
                      "",
                      "",
                      kLabels,
                  });
    // The paper is compared byte for byte, so the blanks before some line ends and the CR LF pairs
    // are part of the expectation. Unlike Manning's printout, this one shows n with four decimals.
    const std::string block =
        "\r\n"
        "        Ｋｕｔｔｅｒ  式より管の流速Ｖ・流量Ｑを求める。                 \r\n"
        "\r\n"
        "\r\n"
        "                       1      0.00155  \r\n"
        "                23 ＋ ── ＋ ──── \r\n"
        "                       ｎ　      Ｉ    \r\n"
        "        Ｖ ＝ ──────────────── × √（Ｒ × Ｉ）\r\n"
        "                            0.00155      　 ｎ  \r\n"
        "               1 ＋ （23 ＋ ────） × ───\r\n"
        "                               Ｉ　       √Ｒ  \r\n"
        "        ここに、\r\n"
        "                 Ｖ：流速（ｍ／sec）\r\n"
        "                 ｎ：粗度係数\r\n"
        "                 Ｒ：径深（Ｄ／4　ｍ）\r\n"
        "                 Ｄ：管内径（ｍ） \r\n"
        "                 Ｉ：勾配（ｈ／Ｌ）\r\n"
        "        条件 \r\n"
        "                 Ｄ：管内径（ｍ）         0.2000\r\n"
        "                 Ｉ：勾配（ｈ／Ｌ）       0.0010\r\n"
        "                 ｎ：粗度係数             0.0130\r\n"
        "\r\n"
        "        Ｖ ＝    0.2956（ｍ／sec） \r\n"
        "        Ｑ ＝ Ａ × Ｖ ＝    0.0093（ｍ3／sec）\r\n";
    // Printed twice: the second block follows the first directly.
    EXPECT_EQ(r.printed, block + block);
}

TEST(ManningKutterScreens, EdgeValuesGiveResultsWithoutMessage) {
    // The menu field is the number typed at the main menu, 8 for Manning and 9 for Kutter. The
    // entries are the keys typed on that screen, each ending in a line end so that the compute key
    // added later is read as a selection.
    struct Case {
        std::string menu;
        std::string entries;
        std::string V;  // the velocity line
    };
    const Case cases[] = {
        {"8", "1\n0\n3\n0.001\n6\n0.013\n", "           ＝    0.0000（ｍ／sec）"},  // D = 0
        {"8", "1\n0.2\n3\n0\n6\n0.013\n", "           ＝    0.0000（ｍ／sec）"},    // I = 0
        {"8", "1\n0.2\n3\n0.001\n6\n-0.013\n", "           ＝   -0.3301（ｍ／sec）"},
    };
    for (const Case& c : cases) {
        const auto r = run_here("veldor", c.menu + "\n" + c.entries + "7\n");
        SCOPED_TRACE(c.entries);
        EXPECT_EQ(r.status, 0);
        // Here -1 is the wanted answer: no dump of the whole run shows the division message.
        EXPECT_EQ(dump_with(r, "０で除算しました"), -1);
        EXPECT_GE(dump_with(r, c.V), 0);
    }
    // Kutter takes a negative n too.
    const auto r = run_here("veldor", "9\n1\n0.2\n3\n0.001\n6\n-0.013\n7\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dump_with(r, "０で除算しました"), -1);
    // With n = -0.013 both halves of Kutter's quotient turn negative, about -52.37 over -0.427, so
    // V comes out positive at about 0.867. The check is only that the zero shown before the
    // compute has been replaced.
    EXPECT_EQ(r.last().find("Ｖ ＝    0.0000"), std::string::npos);
}

TEST(ManningKutterScreens, ANegativeDiameterShowsTheErrorReport) {
    // The cause: the first power of R = D / 4 < 0 that each formula takes.
    for (const auto& [menu, cause] :
         {std::pair{std::string("8"), std::string("Ｒ^(2/3)：Ｒ＝－0.05")},
          std::pair{std::string("9"), std::string("（Ｒ × Ｉ）^0.5：Ｒ × Ｉ＝－0.000050000002")}}) {
        // R is -0.2 / 4 = -0.05. Manning raises R itself to a power, while Kutter first takes the
        // root of R × I, so the reported value differs between the two screens.
        const auto r = run_here("veldor", menu + "\n1\n-0.2\n3\n0.001\n6\n0.013\n7\n");
        // The input ends while the report waits for its key.
        EXPECT_EQ(r.status, 1);
        const auto lines = lines_of(r.last());
        EXPECT_EQ(lines[20], "引数が許される範囲ではありません(ERR=5)");
        // The menu number doubles as the last digit before the colon: 0038 for Manning, 0039 for
        // Kutter.
        EXPECT_EQ(lines[21], "[No line number]  module=VELDOR   at address 003" + menu + ":0007");
        // The minus sign is full-width, and Kutter's value carries the rounding of the computed
        // product instead of reading as a plain 0.00005.
        EXPECT_EQ(lines[22], cause);
        EXPECT_EQ(lines[23], "    なにか、キーを押してください。");
    }
}

// ===== Guards =====

TEST(ManningKutterScreens, GuardsInOrderAndTheResultsKeepTheirValues) {
    const std::string kN = "    ***      ０で除算しました。ｎを再入力   ***";
    const std::string kI = "    ***      ０で除算しました。Ｉを再入力   ***";
    const std::string kD = "    ***      ０で除算しました。Ｄを再入力   ***";
    struct Case {
        std::string menu;
        std::string entries;
        std::string message;
    };
    // Quantities not entered are zero. Kutter checks n, then I, then D, so each of its first three
    // cases fills in one more quantity and meets the next guard. Manning guards n alone.
    const Case cases[] = {
        {"8", "", kN},
        {"8", "1\n0.2\n3\n0.001\n", kN},
        {"9", "", kN},
        {"9", "6\n0.013\n", kI},
        {"9", "6\n0.013\n3\n0.001\n", kD},
        // After a result, a guarded 0 changes nothing.
        {"8", kExample + "7\n6\n0\n", kN},
        {"9", kExample + "7\n1\n0\n", kD},
    };
    for (const Case& c : cases) {
        const auto r = run_here("veldor", c.menu + "\n" + c.entries + "7\n");
        SCOPED_TRACE(c.menu + " " + c.message);
        // A guard is not an error report: the screen keeps running and the end of input then gives
        // status 0, where the report for a negative diameter gives 1.
        ASSERT_EQ(r.status, 0);
        const int guard = dump_with(r, c.message);
        ASSERT_GE(guard, 0);
        // On the row after the selection line.
        EXPECT_EQ(lines_of(r.dumps[static_cast<std::size_t>(guard)])[22], c.message);
        // Then the screen again, results as they were.
        const std::string& after = r.dumps.at(static_cast<std::size_t>(guard + 1));
        // Looks for a compute among the entries themselves; the one the loop appends is not part
        // of them. A case without an earlier result must therefore have no entry that ends in 7,
        // since 0.27 and a line end would count as a compute.
        const bool had_result = c.entries.find("7\n") != std::string::npos;
        // Without an earlier compute the velocity still reads zero. With one it keeps the worked
        // example's value, even though the screen now holds a zero n or D.
        const std::string V = c.menu == "8" ? (had_result ? "＝    0.3301" : "＝    0.0000")
                                            : (had_result ? "Ｖ ＝    0.2956" : "Ｖ ＝    0.0000");
        EXPECT_NE(after.find(V), std::string::npos);
    }
}

// ===== Selection =====

TEST(ManningKutterScreens, FiveAndAsciiNOnlyRedraw) {
    for (const std::string& menu : {std::string("8"), std::string("9")}) {
        // The typed number 5 is not function key 5, which starts MIRTAS, and the ASCII N is not
        // the full-width Ｎ of the key 6 label. The 0.02 at the end is meant for the prompt that Ｎ
        // opens.
        const auto r = run_here("veldor", menu + "\n5\nN\nＮ\n0.02\n");
        SCOPED_TRACE(menu);
        ASSERT_EQ(r.status, 0);
        const std::string title = menu == "8" ? kManningTitle : kKutterTitle;
        // The screen, then "5" and "N": the same screen, no prompt of their own.
        const int first = dump_with(r, title);
        ASSERT_GE(first, 0);
        // Five dumps are needed from the first screen on: the screen, its redraw after 5, its
        // redraw after N, the roughness prompt, and the screen with the new n.
        ASSERT_GE(r.dumps.size(), static_cast<std::size_t>(first + 5));
        for (int i = first; i <= first + 2; ++i) {
            EXPECT_EQ(r.line(i, 2), title) << "dump " << i;
            // Row 23 is where an entry prompt would appear, so an empty row shows that neither
            // choice asked for a value.
            EXPECT_EQ(r.line(i, 23), "") << "dump " << i;
        }
        EXPECT_EQ(dump_with(r, kMirtasTitle), -1);
        // "Ｎ" is the roughness entry.
        EXPECT_EQ(r.line(first + 3, 23), "        粗度係数（ｎ）を入力  ?");
        EXPECT_NE(r.last().find("ｎ：粗度係数             0.0200"), std::string::npos);
    }
}

// ===== The hand-over =====

TEST(HandOver, VeldorToMirtasAndBackInOneRun) {
    // Manning's key 5, a D in MIRTAS, its key 10; then Kutter's typed "一覧",
    // MIRTAS again, its typed "10"; then VELDOR's end. All typed ahead.
    const auto r = run("veldor", "8\n" + fkey(5) + "1\n0.3\n" + fkey(10) + "9\n一覧\n10\n" + fkey(10));
    ASSERT_EQ(r.status, 0);
    // Holds the dump of the last stop reached. Each search starts one dump further on, so the
    // stops must come in this order, though other dumps may lie between them.
    int at = dump_with(r, kManningTitle);
    ASSERT_GE(at, 0);
    // The D lines here have two full-width blanks after the unit, where the Manning and Kutter
    // screens have ordinary ones. That keeps a D line of VELDOR from matching a MIRTAS stop.
    const std::vector<std::string> road = {
        "[Ｆ・１]  Ｄ：管内径（ｍ）　　       0.0000",  // MIRTAS, from its start-up
        "[Ｆ・１]  Ｄ：管内径（ｍ）　　       0.3000",
        kMenuTitle,  // VELDOR, from its start-up
        kKutterTitle,
        "[Ｆ・１]  Ｄ：管内径（ｍ）　　       0.0000",  // the Kutter screen's pipe: D = 0
        kMenuTitle,
    };
    for (const std::string& stop : road) {
        const int next = dump_with(r, stop, at + 1);
        // Also fails when the stop is not found, since -1 is below any dump reached so far.
        ASSERT_GT(next, at) << stop;
        at = next;
    }
    // The 0.3 is typed in MIRTAS alone, so the first dump with 0.3000 must be one of its screens.
    EXPECT_EQ(r.line(dump_with(r, "0.3000"), 2), kMirtasTitle);
    EXPECT_EQ(r.line(dump_with(r, "0.3000"), 10), "              [Ｆ・４]  ｋ：勾配の個数            10");
    EXPECT_EQ(r.line(-1, 2), "        終了します。おつかれさま。。。。。");
}

TEST(HandOver, WithoutMirtasTheScreensGoBackToTheMainMenu) {
    Options o;
    // The directory holds VELDOR without MIRTAS, so each hand-over finds no program to start.
    o.bin_dir = dir_with_programs({"veldor"});
    // Twice by the key from Manning, then by the typed label from Kutter.
    const auto r = run("veldor", "8\n" + fkey(5) + "8\n" + fkey(5) + "9\n一覧\n" + fkey(10), o);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(dump_with(r, kMirtasTitle), -1);
    // Each failed start shows the handler's notice in a dump of its own,
    // taken at the pause before the menu clears it.
    const std::string notice = "      エラーがおきました。初期画面に戻ります。";
    // Starting at -1 makes the first stop have to be dump 0, which is the main menu.
    int at = -1;
    for (const std::string& stop : {kMenuTitle, kManningTitle, notice, kMenuTitle, kManningTitle, notice, kMenuTitle,
                                    kKutterTitle, notice, kMenuTitle}) {
        const int next = dump_with(r, stop, at + 1);
        ASSERT_EQ(next, at + 1) << stop;  // one dump per screen and per notice: nothing in between
        if (stop == notice) {
            const auto lines = lines_of(r.dumps[static_cast<std::size_t>(next)]);
            const auto line = std::find(lines.begin(), lines.end(), notice);
            ASSERT_NE(line, lines.end());
            // below the screen that failed, an empty line before it
            EXPECT_EQ(*(line - 1), "");
            // The stops are dumps 0 to 9, with the notices at 2, 5 and 8. The first two follow
            // Manning and the last follows Kutter, so 6 divides them. The title must still be
            // there because the notice is added to the screen that was showing.
            EXPECT_NE(r.dumps[static_cast<std::size_t>(next)].find(next < 6 ? kManningTitle : kKutterTitle),
                      std::string::npos);
        }
        at = next;
    }
    EXPECT_EQ(r.line(-1, 2), "        終了します。おつかれさま。。。。。");
}

}  // namespace
