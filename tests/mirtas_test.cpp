// MIRTAS: its input screen, the Manning and Kutter tables on the screen and
// on paper (in this process on the scripted backend), its end (through the
// headless mode of the built program), and the colours of its messages on
// the console model.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/sjis.h"
#include "e2e_support.h"
#include "mirtas/mirtas.h"
#include "screen_kit/credits.h"

using veldor::e2e::dir_with_programs;
using veldor::e2e::dump_with;
using veldor::e2e::fkey;
using veldor::e2e::lines_of;
using veldor::e2e::Options;
using veldor::e2e::Run;
using veldor::e2e::run;
using veldor::e2e::run_here;

namespace {

// A condition entered by its key's number.
std::string set(int key, const std::string& value) { return std::to_string(key) + "\n" + value + "\n"; }

// The pipe of the worked examples: D = 0.2 m, n = 0.013.
const std::string kPipe = set(1, "0.2") + set(6, "0.013");

// The lines of dump `index` from the one equal to `first` on.
std::vector<std::string> lines_from(const Run& r, int index, const std::string& first) {
    const auto lines = lines_of(r.dumps.at(static_cast<std::size_t>(index)));
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == first) return {lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end()};
    return {};
}

// The first 35 columns of a row: D, n and the gradient I.
std::string start_of_row(const std::string& line) { return line.substr(0, 35); }

// A table row as the five-field image writes it.
std::string row(const char* D, const char* n, const char* I, const char* V, const char* Q) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "       %7s   %7s    %7s       %7s       %7s", D, n, I, V, Q);
    return buf;
}

const std::string kManningTitle = "       Ｍａｎｎｉｎｇの公式";
const std::string kManningHeading = " 　　  Ｄ（ｍ）   　Ｎ　　　 勾配　　　Ｖ（ｍ／sec） Ｑ（ｍ3／sec）";
const std::string kKutterTitle = "       Ｋｕｔｔｅｒの公式";
const std::string kKutterHeading = " 　　  Ｄ（ｍ）   　Ｎ　　 　勾配　　　Ｖ（ｍ／sec） Ｑ（ｍ3／sec）";
const std::string kAnyKey = "    なにか、キーを押してください。";
const std::string kInputLabels = "1管径↵  2       3勾配↵  4個数↵  5間隔↵  6Ｎ↵    7計算↵  8消去↵  9印刷↵  10終了↵";

// ===== The input screen =====

TEST(MirtasInput, StartsWithTenGradientsAtAPitchOfFiveTenThousandths) {
    const auto r = run_here("mirtas", "");
    ASSERT_EQ(r.status, 0);
    const auto lines = lines_of(r.dumps.at(0));
    ASSERT_EQ(lines.size(), 25u);
    const std::string credit = veldor::sjis::from_utf8(veldor::credits::kMirtasCredit);
    const std::string credit_line =
        std::string(static_cast<std::size_t>(78 - veldor::sjis::width(credit)), ' ') + veldor::credits::kMirtasCredit;
    const std::vector<std::string> expected = {
        "",
        "     Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式より管の流速Ｖ・流量Ｑを求める。",
        credit_line,
        "   　　     Ｖ：流速（ｍ／sec）        　　ｎ：粗度係数",
        "       　　 Ｒ：径深（Ｄ／4　ｍ）      　　Ｄ：管内径（ｍ）",
        "        　　Ｉ：勾配（ｈ／Ｌ）",
        "",
        "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）　　       0.0000",
        "              [Ｆ・３]  Ｉ：最初の勾配（ｈ／Ｌ）   0.0000",
        "              [Ｆ・４]  ｋ：勾配の個数            10",
        "              [Ｆ・５]  ｐ：勾配のピッチ           0.0005",
        "              [Ｆ・６]  ｎ：粗度係数               0.0000",
        "        （[Ｆ・７]計算キーは必ず押してください。）",
        "        10キー・ファンクションキーより選択  ?",
    };
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    for (std::size_t i = expected.size(); i < 24; ++i) EXPECT_EQ(lines[i], "") << "line " << i + 1;
    EXPECT_EQ(lines[24], kInputLabels);
}

TEST(MirtasInput, EntriesByKeyOrNumberAndClearKeepsTheSeries) {
    // Every entry, then clear; ASCII "N" and the blank key's "2" only redraw.
    const std::string entries =
        fkey(1) + "0.3\n" + fkey(3) + "0.001\n" + "4\n25\n" + fkey(5) + "0.0002\n" + "6\n0.011\n";
    const auto r = run_here("mirtas", entries + "N\n2\n" + fkey(8) + "Ｎ\n0.02\n");
    ASSERT_EQ(r.status, 0);
    const int found = dump_with(r, "[Ｆ・６]  ｎ：粗度係数               0.0110");
    ASSERT_GE(found, 0);
    const auto entered = static_cast<std::size_t>(found);
    EXPECT_NE(r.dumps[entered].find("Ｄ：管内径（ｍ）　　       0.3000"), std::string::npos);
    EXPECT_NE(r.dumps[entered].find("Ｉ：最初の勾配（ｈ／Ｌ）   0.0010"), std::string::npos);
    EXPECT_NE(r.dumps[entered].find("ｋ：勾配の個数            25"), std::string::npos);
    EXPECT_NE(r.dumps[entered].find("ｐ：勾配のピッチ           0.0002"), std::string::npos);
    // "N" and "2": the same screen twice more, no prompt of their own.
    for (int i = found + 1; i <= found + 2; ++i) {
        EXPECT_EQ(lines_of(r.dumps.at(static_cast<std::size_t>(i)))[14], "") << "dump " << i;
        EXPECT_NE(r.dumps[static_cast<std::size_t>(i)].find("ｎ：粗度係数               0.0110"), std::string::npos);
    }
    // Clear: D and n are 0, I0, k and p as they were.
    const std::string& cleared = r.dumps.at(static_cast<std::size_t>(entered + 3));
    EXPECT_NE(cleared.find("Ｄ：管内径（ｍ）　　       0.0000"), std::string::npos);
    EXPECT_NE(cleared.find("ｎ：粗度係数               0.0000"), std::string::npos);
    EXPECT_NE(cleared.find("Ｉ：最初の勾配（ｈ／Ｌ）   0.0010"), std::string::npos);
    EXPECT_NE(cleared.find("ｋ：勾配の個数            25"), std::string::npos);
    EXPECT_NE(cleared.find("ｐ：勾配のピッチ           0.0002"), std::string::npos);
    // The full-width "Ｎ" opens the roughness entry.
    EXPECT_EQ(r.line(static_cast<int>(entered + 4), 15), "        粗度係数（ｎ）を入力  ?");
    EXPECT_NE(r.last().find("ｎ：粗度係数               0.0200"), std::string::npos);
}

// ===== The tables on the screen =====

TEST(MirtasTable, ManningAtTheStartUpSeriesRunsFromTheFirstPitch) {
    const auto r = run_here("mirtas", kPipe + fkey(7) + fkey(2) + "x");
    ASSERT_EQ(r.status, 0);
    // The method prompt, with the keys redefined.
    const int asked = dump_with(r, "  画面表示します。（　Ｍａｎｎｉｎｇ公式か、Ｋｕｔｔｅｒ公式か）?");
    ASSERT_GE(asked, 0);
    EXPECT_EQ(r.line(asked, 25), "1MANN↵  2MANN↵  3MANN↵  4MANN↵  5MANN↵  6KUTT↵  7KUTT↵  8KUTT↵  9KUTT↵  10KUTT↵");
    // The table: I0 + j x p for j = 1 to 10, so 0.0005 to 0.0050.
    const int table = dump_with(r, kAnyKey);
    ASSERT_GE(table, 0);
    const auto lines = lines_from(r, table, kManningTitle);
    ASSERT_EQ(lines.size(), 15u);  // scrolled: the table ends at the bottom
    EXPECT_EQ(lines[1], kManningHeading);
    const char* const gradients[10] = {"0.0005", "0.0010", "0.0015", "0.0020", "0.0025",
                                       "0.0030", "0.0035", "0.0040", "0.0045", "0.0050"};
    for (int i = 0; i < 10; ++i) {
        const std::string& l = lines[static_cast<std::size_t>(2 + i)];
        EXPECT_EQ(start_of_row(l), start_of_row(row("0.2000", "0.0130", gradients[i], "", ""))) << "row " << i + 1;
    }
    // The worked example of the Manning screen is row 2.
    EXPECT_EQ(lines[3], row("0.2000", "0.0130", "0.0010", "0.3301", "0.0104"));
    EXPECT_EQ(lines[12], kAnyKey);
    // Back on the input screen afterwards, with its own keys.
    EXPECT_EQ(r.line(table + 1, 25), kInputLabels);
    EXPECT_EQ(r.line(table + 1, 2), "     Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式より管の流速Ｖ・流量Ｑを求める。");
}

TEST(MirtasTable, KutterRowsOnceTheFirstGradientIsSet) {
    const auto r = run_here("mirtas", kPipe + set(3, "0.0005") + "4\n2\n7\nKUTT\n");
    ASSERT_EQ(r.status, 0);
    const int table = dump_with(r, kAnyKey);
    ASSERT_GE(table, 0);
    const auto lines = lines_from(r, table, kKutterTitle);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], kKutterHeading);
    // Row 1 is the worked example of the Kutter screen: I = 0.001.
    EXPECT_EQ(lines[2], row("0.2000", "0.0130", "0.0010", "0.2956", "0.0093"));
    EXPECT_EQ(start_of_row(lines[3]), start_of_row(row("0.2000", "0.0130", "0.0015", "", "")));
    EXPECT_EQ(lines[4], kAnyKey);
}

TEST(MirtasTable, GuardsShowTheirMessageAndWriteNoTable) {
    struct Case {
        std::string entries;
        std::string method;
        std::string message;
    };
    const std::string kN = "    ***      ０で除算しました。ｎを再入力   ***";
    const std::string kI = "    ***      ０で除算しました。Ｉを再入力   ***";
    const std::string kD = "    ***      ０で除算しました。Ｄを再入力   ***";
    const std::string kK = "    ***      個数が大きすぎます。ｋを再入力   ***";
    const Case cases[] = {
        {"", "MANN", kN},
        {"", "KUTT", kN},               // n before I0 and D
        {set(6, "0.013"), "KUTT", kI},  // the start-up I0 = 0
        {kPipe, "KUTT", kI},
        {set(6, "0.013") + set(3, "0.001"), "KUTT", kD},
        {set(1, "0.2"), "MANN", kN},  // Manning guards n only
        // From 2^24 on the row number cannot pass the count.
        {kPipe + set(4, "16777216"), "MANN", kK},
        {kPipe + set(3, "0.001") + set(4, "1e30"), "KUTT", kK},
    };
    for (const Case& c : cases) {
        for (const std::string& key : {std::string("7"), std::string("9")}) {
            const auto r = run_here("mirtas", c.entries + key + "\n" + c.method + "\n");
            SCOPED_TRACE(c.message + " " + c.method + " " + key);
            ASSERT_EQ(r.status, 0);
            const int guard = dump_with(r, c.message);
            ASSERT_GE(guard, 0);
            // The message on the row after the method prompt.
            const auto lines = lines_of(r.dumps[static_cast<std::size_t>(guard)]);
            EXPECT_EQ(lines[15], c.message);
            EXPECT_EQ(dump_with(r, "の公式"), -1);
            EXPECT_EQ(dump_with(r, kAnyKey), -1);
            EXPECT_EQ(r.printed, "");
            // Then the input screen again.
            EXPECT_EQ(r.line(guard + 1, 14), "        10キー・ファンクションキーより選択  ?");
        }
    }
}

TEST(MirtasTable, AnyOtherMethodLineDrawsTheInputScreenAgain) {
    // A key's number is not the key here: the line is compared with the
    // method names alone.
    for (const std::string& choice : {std::string("7\nmann\n"), std::string("7\n1\n"), std::string("7\n6\n"),
                                      std::string("7\n\n"), std::string("9\n") + fkey(5), std::string("9\n") + fkey(6),
                                      std::string("9\n中止\n"), std::string("9\n1\n"), std::string("9\n7\n")}) {
        const auto r = run_here("mirtas", kPipe + choice);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(dump_with(r, "の公式"), -1);
        EXPECT_EQ(r.printed, "");
        EXPECT_EQ(r.line(-1, 25), kInputLabels);
    }
}

TEST(MirtasTable, TheCountIsCountedInSinglesFromOne) {
    struct Case {
        const char* k;
        int rows;
    };
    for (const Case c : {Case{"0", 0}, Case{"-3", 0}, Case{"2.5", 2}, Case{"1", 1}, Case{"0.99", 0}}) {
        const auto r = run_here("mirtas", kPipe + set(4, c.k) + "7\nMANN\n");
        SCOPED_TRACE(c.k);
        ASSERT_EQ(r.status, 0);
        const int table = dump_with(r, kAnyKey);
        ASSERT_GE(table, 0);
        const auto lines = lines_from(r, table, kManningTitle);
        ASSERT_GE(lines.size(), static_cast<std::size_t>(c.rows + 3));
        EXPECT_EQ(lines[1], kManningHeading);
        for (int i = 0; i < c.rows; ++i)
            EXPECT_EQ(lines[static_cast<std::size_t>(2 + i)].substr(0, 21), "        0.2000    0.0");
        EXPECT_EQ(lines[static_cast<std::size_t>(2 + c.rows)], kAnyKey);
    }
}

TEST(MirtasTable, ALongTableLeavesItsLastRowsInView) {
    // 40 rows at a pitch of 1/16: only the last ones stay on the screen,
    // in order, right above the message.
    const auto m = run_here("mirtas", kPipe + set(4, "40") + set(5, "0.0625") + "7\nMANN\n");
    ASSERT_EQ(m.status, 0);
    const int table = dump_with(m, kAnyKey);
    ASSERT_GE(table, 0);
    const auto lines = lines_of(m.dumps[static_cast<std::size_t>(table)]);
    // Rows 19 to 40 on lines 1 to 22, the message on 23; the cursor stands
    // on line 24 after it.
    EXPECT_EQ(lines[22], kAnyKey);
    for (int line = 0; line < 22; ++line) {
        const int j = 19 + line;
        char I[16];
        std::snprintf(I, sizeof I, "%.4f", j * 0.0625);
        EXPECT_EQ(start_of_row(lines[static_cast<std::size_t>(line)]), start_of_row(row("0.2000", "0.0130", I, "", "")))
            << "line " << line + 1;
    }
    EXPECT_EQ(lines[23], "");
}

TEST(MirtasTable, AFunctionKeyAtTheWaitTypesItsRestIntoTheNextPrompt) {
    // An ordinary key is taken whole: the input screen, then the end.
    // A function key gives "M" to the wait and "ANN" to the selection
    // prompt, which selects nothing: the input screen is drawn once more.
    struct Case {
        std::string key;
        int dumps_after;
    };
    for (const Case& c : {Case{"x", 2}, Case{fkey(1), 3}, Case{fkey(10), 3}}) {
        const auto r = run_here("mirtas", kPipe + "7\nMANN\n" + c.key);
        ASSERT_EQ(r.status, 0);
        const int table = dump_with(r, kAnyKey);
        ASSERT_GE(table, 0);
        EXPECT_EQ(static_cast<int>(r.dumps.size()) - table - 1, c.dumps_after);
        for (std::size_t i = static_cast<std::size_t>(table) + 1; i < r.dumps.size(); ++i)
            EXPECT_EQ(lines_of(r.dumps[i])[13], "        10キー・ファンクションキーより選択  ?");
    }
}

TEST(MirtasTable, ANegativeGradientShowsTheErrorReportUnderTheRows) {
    // From 1.5 down by 1/16: row 24 reaches exactly 0, row 25 goes below.
    // Manning takes 0 (V = 0, Q = 0) and fails on the root of the negative
    // gradient; Kutter already divides by the 0.
    struct Case {
        std::string method;
        std::string message;
        std::string cause;
        int last_good;
    };
    for (const Case& c : {Case{"MANN", "引数が許される範囲ではありません(ERR=5)", "Ｉ^(1/2)：Ｉ＝－0.0625", 24},
                          Case{"KUTT", "0 で除算しました(ERR=11)", "0.00155／Ｉ：Ｉ＝0", 23}}) {
        const auto r =
            run_here("mirtas", kPipe + set(3, "1.5") + set(5, "-0.0625") + set(4, "40") + "7\n" + c.method + "\n");
        SCOPED_TRACE(c.method);
        // The input ends while the report waits for its key.
        EXPECT_EQ(r.status, 1);
        const auto lines = lines_of(r.last());
        EXPECT_EQ(lines[23], "    なにか、キーを押してください。");
        EXPECT_EQ(lines[22], c.cause);
        EXPECT_EQ(lines[21].rfind("[No line number]  module=MIRTAS   at address ", 0), 0u) << lines[21];
        EXPECT_EQ(lines[20], c.message);
        EXPECT_EQ(lines[19], "");
        // The rows before the failing one stay, the last right above.
        for (int line = 18; line >= 0; --line) {
            const int j = c.last_good - (18 - line);
            char I[16];
            std::snprintf(I, sizeof I, "%.4f", 1.5 - j * 0.0625);
            EXPECT_EQ(start_of_row(lines[static_cast<std::size_t>(line)]),
                      start_of_row(row("0.2000", "0.0130", I, "", "")))
                << "line " << line + 1;
        }
        if (c.method == "MANN") {
            EXPECT_EQ(lines[18], row("0.2000", "0.0130", "0.0000", "0.0000", "0.0000"));
        }
    }
}

// ===== The table on paper =====

TEST(MirtasTable, PrintedAfterABlankLineAndThenTheWaitOnTheScreen) {
    const auto r = run_here("mirtas", kPipe + set(3, "0.0005") + set(4, "2") + fkey(9) + fkey(1) + "x" + fkey(9) +
                                          fkey(7) + "x" + fkey(9) + fkey(5));
    ASSERT_EQ(r.status, 0);
    const std::string manning = "\r\n" + kManningTitle + "\r\n" + kManningHeading + "\r\n" +
                                row("0.2000", "0.0130", "0.0010", "0.3301", "0.0104") + "\r\n" +
                                row("0.2000", "0.0130", "0.0015", "0.4043", "0.0127") + "\r\n";
    const std::string kutter_start = "\r\n" + kKutterTitle + "\r\n" + kKutterHeading + "\r\n" +
                                     row("0.2000", "0.0130", "0.0010", "0.2956", "0.0093") + "\r\n";
    // Manning, then Kutter straight after it; the cancelled third prints nothing.
    ASSERT_EQ(r.printed.substr(0, manning.size()), manning);
    EXPECT_EQ(r.printed.substr(manning.size(), kutter_start.size()), kutter_start);
    EXPECT_EQ(lines_of(r.printed.substr(manning.size())).size(), 5u);
    // On the screen: the print prompt, then only the wait.
    const int asked = dump_with(r, "  印刷します（　Ｍａｎｎｉｎｇ公式か、Ｋｕｔｔｅｒ公式か）?");
    ASSERT_GE(asked, 0);
    EXPECT_EQ(r.line(asked, 25), "1MANN↵  2MANN↵  3MANN↵  4MANN↵  5中止↵  6中止↵  7KUTT↵  8KUTT↵  9KUTT↵  10KUTT↵");
    const int wait = dump_with(r, kAnyKey);
    ASSERT_GE(wait, 0);
    EXPECT_EQ(r.line(wait, 16), kAnyKey);
    EXPECT_EQ(dump_with(r, "の公式"), -1);
}

// ===== Leaving =====

TEST(MirtasLeave, WithoutVeldorTheFarewellAndTheEnd) {
    Options o;
    o.bin_dir = dir_with_programs({"mirtas"});
    for (const std::string& leave : {fkey(10), std::string("10\n"), std::string("終了\n")}) {
        const auto r = run("mirtas", leave + "1\n", o);
        EXPECT_EQ(r.status, 0);
        const auto lines = lines_of(r.last());
        ASSERT_GE(lines.size(), 18u);
        // Under the input screen: an empty line, the farewell, the handler's two lines.
        const std::string typed = leave == fkey(10) ? "終了" : leave.substr(0, leave.size() - 1);
        EXPECT_EQ(lines[13], "        10キー・ファンクションキーより選択  ? " + typed);
        EXPECT_EQ(lines[14], "");
        EXPECT_EQ(lines[15], "　　　　　おつかれさま。。。");
        EXPECT_EQ(lines[16], " 　　終了します。");
        EXPECT_EQ(lines[17], "     おつかれさま。。。。。。");
        EXPECT_EQ(r.last().find("1管径"), std::string::npos);  // the key labels hidden
        // The input screen, then the handler's lines at its pause (so they
        // are seen before the end), then the end; the "1" after it is never
        // read.
        ASSERT_EQ(r.dumps.size(), 3u);
        EXPECT_EQ(r.dumps[1], r.last());
    }
}

// ===== Colours, on the console model =====

// Keys from a list; the end of the list ends the input. The screen is kept
// at every guard pause.
class Keys : public veldor::Backend {
public:
    explicit Keys(const std::string& typed, int rows = 25) : rows_(rows) {
        for (char c : typed)
            keys_.push_back(c == '\n' ? veldor::Key::of(veldor::KeyKind::Enter)
                                      : veldor::Key::character(std::string(1, c)));
    }
    std::vector<veldor::Screen> at_pauses;

    int rows() const override { return rows_; }
    void show(const veldor::Screen& s, veldor::Moment m) override {
        if (m == veldor::Moment::Pause) at_pauses.push_back(s);
    }
    veldor::Key next_key(const veldor::Screen&) override {
        if (keys_.empty()) return veldor::Key::of(veldor::KeyKind::End);
        veldor::Key k = keys_.front();
        keys_.pop_front();
        return k;
    }
    std::optional<veldor::Key> poll_key(const veldor::Screen& s) override { return next_key(s); }
    void pause() override {}
    void restore() override {}
    void resume(const veldor::Screen&) override {}

private:
    int rows_;
    std::deque<veldor::Key> keys_;
};

// The program to start is found, but its start fails.
class FailingStart : public veldor::ProgramStarter {
public:
    std::vector<std::string> started;
    void check(std::string_view) override {}
    int replace(std::string_view name, std::span<const std::string>) override {
        started.emplace_back(name);
        return veldor::err::kFileNotFound;
    }
};

// Row `row` of a screen as text (UTF-8, trailing blanks dropped).
std::string text(const veldor::Screen& s, int row) {
    std::string out;
    for (int col = 1; col <= veldor::Screen::kColumns; ++col) {
        const veldor::Cell& c = s.cell(row, col);
        if (c.kind == veldor::CellKind::Half) out += static_cast<char>(c.b0);
        if (c.kind == veldor::CellKind::WideLeft) out += std::string{static_cast<char>(c.b0), static_cast<char>(c.b1)};
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return veldor::sjis::to_utf8(out);
}

// The colour of the first cell of a row that is not blank.
int colour(const veldor::Screen& s, int row) {
    for (int col = 1; col <= veldor::Screen::kColumns; ++col) {
        const veldor::Cell& c = s.cell(row, col);
        if (!(c.kind == veldor::CellKind::Half && c.b0 == ' ')) return c.colour;
    }
    return -1;
}

// MIRTAS run on the console model until its input ends.
struct Model {
    Keys keys;
    FailingStart starter;
    veldor::Console con;
    int status = -1;

    explicit Model(const std::string& typed, int rows = 25)
        : keys(typed, rows),
          con(
              keys, [] { return std::unique_ptr<veldor::PrinterSink>(); }, starter, "MIRTAS") {
        try {
            veldor::mirtas_program(con);
        } catch (const veldor::ProgramExit& e) {
            status = e.status;
        }
    }
    std::string text(int row) const { return ::text(con.screen(), row); }
    int colour(int row) const { return ::colour(con.screen(), row); }
};

TEST(MirtasModel, AFailedStartOfVeldorSaysGoodbyeInBlinkingRed) {
    Model m("10\n");
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.starter.started, std::vector<std::string>{"VELDOR"});
    EXPECT_EQ(m.text(16), "　　　　　おつかれさま。。。");
    EXPECT_EQ(m.colour(16), 3);
    EXPECT_EQ(m.text(17), " 　　終了します。");
    EXPECT_EQ(m.colour(17), 20);
    EXPECT_EQ(m.text(18), "     おつかれさま。。。。。。");
    EXPECT_EQ(m.colour(18), 20);
}

TEST(MirtasModel, GuardInBlinkingReverseTableInCyanWaitInYellow) {
    Model guarded("7\nMANN\n");
    ASSERT_EQ(guarded.keys.at_pauses.size(), 1u);
    EXPECT_EQ(text(guarded.keys.at_pauses[0], 16), "    ***      ０で除算しました。ｎを再入力   ***");
    EXPECT_EQ(colour(guarded.keys.at_pauses[0], 16), 30);

    Model table("1\n0.2\n6\n0.013\n4\n2\n7\nMANN\n");
    // The screen at the end of the input: the wait after the table.
    EXPECT_EQ(table.text(2), "     Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式より管の流速Ｖ・流量Ｑを求める。");
    EXPECT_EQ(table.colour(2), 14);
    EXPECT_EQ(table.colour(3), 14);  // the credit
    EXPECT_EQ(table.text(16), "       Ｍａｎｎｉｎｇの公式");
    EXPECT_EQ(table.colour(16), 3);
    EXPECT_EQ(table.colour(18), 3);
    EXPECT_EQ(table.colour(19), 3);
    EXPECT_EQ(table.text(20), "    なにか、キーを押してください。");
    EXPECT_EQ(table.colour(20), 6);
}

TEST(MirtasModel, ALongTableOnTwentyLinesLeavesItsLastRowsInView) {
    Model m("1\n0.2\n6\n0.013\n4\n30\n5\n0.0625\n7\nMANN\n", 20);
    // Text lines 1 to 19: rows 13 to 30, then the message.
    EXPECT_EQ(m.text(18), "    なにか、キーを押してください。");
    EXPECT_EQ(m.text(19), "");
    for (int line = 1; line <= 17; ++line) {
        char I[16];
        std::snprintf(I, sizeof I, "%.4f", (13 + line) * 0.0625);
        EXPECT_EQ(start_of_row(m.text(line)), start_of_row(row("0.2000", "0.0130", I, "", ""))) << "line " << line;
    }
}

}  // namespace
