// An error gives the screen back: a failing table row of MIRTAS (on the
// screen and on paper) and a failing printer, each followed by a key, the
// screen with its values, and the program going on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace veldor {
namespace {

using e2e::dump_with;
using e2e::fkey;
using e2e::lines_of;
using e2e::Options;
using e2e::read_file;
using e2e::report_dump;
using e2e::run;
using e2e::run_here;

std::string set(int key, const std::string& value) { return std::to_string(key) + "\n" + value + "\n"; }

const std::string kMirtasAt = "[No line number]  module=MIRTAS   at address 0050:";
const std::string kPower = "引数が許される範囲ではありません(ERR=5)";
// From 1.5 down by 1/16: row 24's gradient is 0, row 25's below it.
const std::string kFallingSeries = set(1, "0.2") + set(6, "0.013") + set(3, "1.5") + set(5, "-0.0625") + set(4, "40");

std::size_t count(const std::string& s, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
    return n;
}

// ===== MIRTAS =====

TEST(ErrorRecovery, ATableRowFailsTheRowsStayUntilTheKeyThenTheInputScreen) {
    const auto r = run_here("mirtas", kFallingSeries + "7\nMANN\nx" + "10\n");
    const int at = report_dump(r, kPower, kMirtasAt + "0007");
    ASSERT_GE(at, 2);
    // the rows before the failing one stay above the report
    const auto lines = lines_of(r.dumps[static_cast<std::size_t>(at)]);
    EXPECT_EQ(lines[18].substr(0, 35), "        0.2000    0.0130     0.0000");
    // after the key: the input screen of before the table, D, I0, k, p, n as they were
    ASSERT_LT(at + 1, static_cast<int>(r.dumps.size()));
    EXPECT_EQ(r.dumps[static_cast<std::size_t>(at + 1)], r.dumps[static_cast<std::size_t>(at - 2)]);
    // and the program goes on to its own end (the hand-back, refused in process)
    EXPECT_GE(dump_with(r, "おつかれさま", at + 1), 0);
}

TEST(ErrorRecovery, APrintedTableThatFailsIsOneJobAndTheNextPrintIsANewOne) {
    // Each job runs the command once: it counts them.
    const auto r = run("mirtas", kFallingSeries + "9\nMANN\nx" + set(5, "0.0625") + set(4, "2") + "9\nMANN\nx",
                       Options{.env = {{"VELDOR_PRINTER", "|cat >> out.txt; echo job >> jobs.txt"}}, .dir = {}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(r.dir + "/jobs.txt"), "job\njob\n");
    const std::string printed = read_file(r.dir + "/out.txt");
    const int at = report_dump(r, kPower, kMirtasAt + "0009");
    ASSERT_GE(at, 2);
    EXPECT_EQ(r.dumps[static_cast<std::size_t>(at + 1)], r.dumps[static_cast<std::size_t>(at - 2)]);
    // The first job: a blank line, title, heading and the 24 rows before
    // the failing one; the second straight after it, whole.
    std::vector<std::string> paper = lines_of(printed);
    for (std::string& line : paper) {
        ASSERT_FALSE(line.empty()) << "a line without its carriage return";
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
    }
    ASSERT_EQ(count(printed, "Ｍａｎｎｉｎｇの公式"), 2u) << printed;
    ASSERT_GE(paper.size(), 3u + 24u + 3u + 2u);
    EXPECT_EQ(paper[0], "");
    EXPECT_EQ(paper[1], "       Ｍａｎｎｉｎｇの公式");
    EXPECT_EQ(paper[3].substr(0, 35), "        0.2000    0.0130     1.4375");
    EXPECT_EQ(paper[26].substr(0, 35), "        0.2000    0.0130     0.0000");
    EXPECT_EQ(paper[27], "");
    EXPECT_EQ(paper[28], "       Ｍａｎｎｉｎｇの公式");
    EXPECT_EQ(paper[30].substr(0, 35), "        0.2000    0.0130     1.5625");
    EXPECT_EQ(paper[31].substr(0, 35), "        0.2000    0.0130     1.6250");
}

// ===== The printer =====

// A queue that refuses the first job and takes the second.
const std::string kRefusesOnce =
    "|if [ -e tried ]; then cat >> out.txt; else touch tried; cat >/dev/null; echo 'lp: Error - no default destination "
    "available.' >&2; exit 1; fi";

TEST(ErrorRecovery, APrinterThatFailsThenWorksPrintsTheComputedResult) {
    const std::string flow = "1\n" + set(1, "0.3") + set(3, "0.005") + set(4, "120") + "7\n";
    const auto good = run("veldor", flow + fkey(9) + fkey(10) + fkey(10),
                          Options{.env = {{"VELDOR_PRINTER", "|cat > out.txt"}}, .dir = {}});
    ASSERT_EQ(good.status, 0);
    const std::string block = read_file(good.dir + "/out.txt");
    ASSERT_NE(block.find("0.0806"), std::string::npos) << block;

    const auto r = run("veldor", flow + fkey(9) + "x" + fkey(9) + fkey(10) + fkey(10),
                       Options{.env = {{"VELDOR_PRINTER", kRefusesOnce}}, .dir = {}});
    EXPECT_EQ(r.status, 0);
    const int at =
        report_dump(r, "デバイスが異常です(ERR=25)", "[No line number]  module=VELDOR   at address 0031:0009");
    ASSERT_GE(at, 1);
    // the device and its cause, cut to the screen's 80 columns
    const std::string cause = "printer command \"" + kRefusesOnce.substr(1) +
                              "\": exited with status 1: lp: Error - no default destination available.";
    const auto lines = lines_of(r.dumps[static_cast<std::size_t>(at)]);
    EXPECT_NE(std::find(lines.begin(), lines.end(), cause.substr(0, 80)), lines.end())
        << r.dumps[static_cast<std::size_t>(at)];
    // the key: the screen with its computed result
    EXPECT_EQ(r.dumps[static_cast<std::size_t>(at + 1)], r.dumps[static_cast<std::size_t>(at - 1)]);
    // the second print opened the printer afresh and went through whole
    EXPECT_EQ(read_file(r.dir + "/out.txt"), block);
    // the user saw the report and went on: nothing more to tell at the end
    EXPECT_EQ(r.errors, "");
}

TEST(ErrorRecovery, TheCauseOfAShortFaultIsShownWhole) {
    const auto r =
        run("veldor", "1\n" + fkey(9), Options{.env = {{"VELDOR_PRINTER", "/nonexistent/x.txt"}}, .dir = {}});
    EXPECT_EQ(r.status, 1);  // the input ended at the report
    const int at = report_dump(r, "デバイスが準備されていません(ERR=68)",
                               "[No line number]  module=VELDOR   at address 0031:0009");
    ASSERT_GE(at, 0);
    EXPECT_EQ(r.line(at, 23), "printer file \"/nonexistent/x.txt\": No such file or directory");
    EXPECT_EQ(r.line(at, 24), "    なにか、キーを押してください。");
    EXPECT_EQ(r.errors, "veldor: printer file \"/nonexistent/x.txt\": No such file or directory\n");
}

}  // namespace
}  // namespace veldor
