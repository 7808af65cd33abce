// Up and Down at a condition's prompt bring back the values typed there
// before: newest first, per condition, across screens and across the
// hand-over to MIRTAS and back; nothing on the screen changes until one is
// brought back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_support.h"

using veldor::e2e::dump_with;
using veldor::e2e::fkey;
using veldor::e2e::lines_of;
using veldor::e2e::Options;
using veldor::e2e::read_file;
using veldor::e2e::run;
using veldor::e2e::run_here;
using veldor::e2e::scratch_dir;

namespace {

const std::string kUp = "\x1b[A";
const std::string kDown = "\x1b[B";
const std::string kFlowD = "        [Ｆ・１]  Ｄ：管内径（ｍ）          ";

// The flow screen's D as its last dump shows it.
std::string last_d(const veldor::e2e::Run& r) {
    for (const std::string& l : lines_of(r.last()))
        if (l.rfind(kFlowD, 0) == 0) return l.substr(kFlowD.size());
    return "(no D line)";
}

TEST(RememberedValues, UpAndDownWalkTheValuesTypedBefore) {
    // 0.1, 0.2, 0.3 typed at D; then D's prompt again with these keys.
    const std::string typed = "1\n1\n0.1\n1\n0.2\n1\n0.3\n1\n";
    const struct {
        const char* what;
        std::string keys;
        const char* d;
    } cases[] = {
        {"the newest", kUp, "0.3000"},
        {"the one before", kUp + kUp, "0.2000"},
        {"the oldest", kUp + kUp + kUp, "0.1000"},
        {"past the oldest: it stays", kUp + kUp + kUp + kUp, "0.1000"},
        {"and back towards the newest", kUp + kUp + kUp + kDown, "0.2000"},
        {"back to the line typed", "5" + kUp + kDown, "5.0000"},
        {"back to an empty line", kUp + kDown, "0.0000"},
        {"Down with none brought back", "4" + kDown, "4.0000"},
        {"brought back, then edited", kUp + "5", "0.3500"},
        {"brought back, a digit taken back",
         kUp + "\x7f"
               "5",
         "0.5000"},
        {"typed over what was brought back",
         kUp + "\x7f\x7f\x7f"
               "7",
         "7.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = run_here("veldor", typed + c.keys + "\n");
        EXPECT_EQ(last_d(r), c.d);
    }
}

TEST(RememberedValues, OneEachAndPerCondition) {
    // 0.2 typed twice is one value; I's values are not D's.
    const auto r = run_here("veldor", "1\n1\n0.2\n1\n0.1\n1\n0.2\n3\n0.005\n1\n" + kUp + kUp + "\n");
    EXPECT_EQ(last_d(r), "0.1000");
    const auto i = run_here("veldor", "1\n1\n0.2\n3\n" + kUp + kUp + "\n1\n" + kUp + "\n");
    EXPECT_EQ(last_d(i), "0.2000");
    const std::vector<std::string> last = lines_of(i.last());
    EXPECT_NE(std::find(last.begin(), last.end(), "        [Ｆ・３]  Ｉ：動水勾配（ｈ／Ｌ）    0.0000"), last.end());
}

TEST(RememberedValues, NothingChangesUntilOneIsBroughtBack) {
    // With values to recall, the prompt looks as without; Down there, or Up
    // at the selection prompt, changes nothing.
    const std::string before = "1\n1\n0.1\n1\n";
    const auto plain = run_here("veldor", before + "0.5\n" + "\n");
    const auto down = run_here("veldor", before + kDown + "0.5\n" + kUp + "\n");
    EXPECT_EQ(down.dumps, plain.dumps);
    const auto fresh = run_here("veldor", "1\n1\n0.5\n\n");
    // The same prompt, nothing typed before it: the same screen.
    EXPECT_EQ(plain.dumps.back(), fresh.dumps.back());
}

TEST(RememberedValues, AcrossScreens) {
    // D typed on the flow screen; the velocity screen's D has its own.
    const auto r =
        run_here("veldor", "1\n1\n0.25\n" + fkey(10) + "5\n1\n" + kUp + "\n" + fkey(10) + "1\n1\n" + kUp + "\n");
    EXPECT_GE(dump_with(r, "        [Ｆ・１]  Ｄ：管内径（ｍ）          0.0000"), 0);
    EXPECT_EQ(last_d(r), "0.2500");
    // A conversion's too, after the menus between.
    const auto c = run_here("veldor", "N\n9\n2\n0.3\n" + fkey(10) + "B\n" + "N\n9\n2\n" + kUp + "\n");
    EXPECT_GE(dump_with(c, "0.3000", static_cast<int>(c.dumps.size()) - 1), 0) << c.last();
}

// The real programs: VELDOR hands over to MIRTAS and MIRTAS back, each a
// new process; the values come back from the history file.
TEST(RememberedValues, AcrossTheTableProgramAndBack) {
    const std::string dir = scratch_dir();
    const std::string file = dir + "/history";
    const Options o{.env = {{"VELDOR_HISTORY", file}}, .dir = dir, .args = {}};
    // Manning: D and n typed, the hand-over (F5), I0 typed in MIRTAS, its
    // exit back to VELDOR, Manning again: D's prompt and Up.
    const std::string there = "8\n1\n0.35\n6\n0.013\n" + fkey(5) + "3\n0.002\n" + fkey(10);
    const auto r = run("veldor", there + "8\n1\n" + kUp + "\n" + fkey(5) + "3\n" + kUp + "\n", o);
    const int back = dump_with(r, "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）         0.3500");
    ASSERT_GE(back, 0) << "VELDOR again, D brought back";
    // And in MIRTAS the second time, its I0 brought back (the hand-over
    // carries D and n, not I0).
    EXPECT_GE(dump_with(r, "0.0020", back), 0);
    EXPECT_EQ(r.status, 0);
    const std::string kept = read_file(file);
    EXPECT_NE(kept.find("0038.F1\t0.35\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("0050.F3\t0.002\n"), std::string::npos) << kept;
}

// Two programs at once on one file: every value of both is in it at the
// end (each new value is merged under the lock, never written over).
TEST(RememberedValues, TwoProgramsAtOnceLoseNothing) {
    const std::string file = scratch_dir() + "/history";
    // Each in a folder of its own (its keys and dumps are files there).
    const Options oa{.env = {{"VELDOR_HISTORY", file}}, .dir = scratch_dir(), .args = {}};
    const Options ob{.env = {{"VELDOR_HISTORY", file}}, .dir = scratch_dir(), .args = {}};
    // The flow screen's D, I and C (keys 1, 3, 4) and the diameter
    // screen's Q, I and C (keys 2, 3, 4), 20 values each.
    auto keys = [](const std::string& screen, const char* first) {
        std::string k = screen + "\n";
        for (int i = 1; i <= 20; ++i)
            for (const char* key : {first, "3", "4"}) k += std::string(key) + "\n" + std::to_string(i) + "\n";
        return k;
    };
    veldor::e2e::Run a, b;
    std::thread ta([&] { a = run("veldor", keys("1", "1"), oa); });
    std::thread tb([&] { b = run("veldor", keys("2", "2"), ob); });
    ta.join();
    tb.join();
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    const std::string kept = read_file(file);
    for (const auto& [screen, first] : {std::pair{"0031", "F1"}, std::pair{"0032", "F2"}}) {
        for (const char* key : {first, "F3", "F4"}) {
            for (int i = 1; i <= 20; ++i) {
                const std::string line = std::string(screen) + "." + key + "\t" + std::to_string(i) + "\n";
                EXPECT_NE(kept.find(line), std::string::npos) << line;
            }
        }
    }
}

TEST(RememberedValues, TheHeadlessModeKeepsNoFileUnlessNamed) {
    const std::string dir = scratch_dir();
    const Options o{.env = {{"HOME", dir}, {"XDG_STATE_HOME", dir + "/state"}}, .dir = dir, .args = {}};
    const auto r = run("veldor", "1\n1\n0.25\n1\n" + kUp + "\n", o);
    EXPECT_EQ(last_d(r), "0.2500");  // kept for the run
    EXPECT_EQ(read_file(dir + "/state/veldor/history"), "");
    EXPECT_EQ(read_file(dir + "/.local/state/veldor/history"), "");
    // Named but empty: none either; a path that cannot be written: the run
    // goes on, its values its own.
    for (const std::string& named : {std::string(), dir + "/no/such/folder/history"}) {
        const Options n{.env = {{"VELDOR_HISTORY", named}}, .dir = dir, .args = {}};
        const auto m = run("veldor", "1\n1\n0.25\n1\n" + kUp + "\n", n);
        EXPECT_EQ(last_d(m), "0.2500");
        EXPECT_EQ(m.status, 0);
        EXPECT_EQ(m.errors, "");
    }
}

}  // namespace
