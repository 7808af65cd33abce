// The command line's calculations and tables, through the same entry
// points the programs call, with standard output and error in strings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/csv.h"
#include "console/error.h"
#include "e2e_support.h"
#include "shell/screen_registry.h"

namespace {

using veldor::e2e::fkey;
namespace cli = veldor::cli;
namespace registry = veldor::registry;

struct Result {
    int status = -1;
    std::string out;
    std::vector<std::string> faults;
};

Result run(std::vector<std::string> args, const std::string& input = "", bool table = false) {
    Result r;
    cli::Io io;
    io.out = [&](std::string_view s) { r.out += s; };
    io.fault = [&](std::string_view s) { r.faults.emplace_back(s); };
    // In small pieces, so that records and quotes span reads.
    io.open_input = [&](std::string_view name, std::string& why) -> cli::InputReader {
        if (name == "cases.csv" || name == "-") return cli::text_reader(input, 7);
        why = "no such file";
        return {};
    };
    r.status = table ? cli::table_command(args, io) : cli::calc_command(args, io);
    return r;
}

std::vector<std::vector<std::string>> csv(const std::string& text) {
    std::string error;
    auto rows = cli::read_csv(text, error);
    EXPECT_TRUE(rows.has_value()) << error;
    return rows.value_or(std::vector<std::vector<std::string>>{});
}

// ===== The command line and the screen give the same results =====

// A value for each condition of a case, by what it measures; the case
// number and the condition's place vary them.
std::string value_for(const registry::QuantityInfo& q, int condition, int c) {
    const double scale = 1.0 + 0.37 * condition + 0.61 * c;
    // Lengths of pipe and head losses in their own ranges, not a diameter's.
    if (q.symbol[0] == 'L') return std::to_string(250.0 * scale);
    if (q.symbol[0] == 'h') return std::to_string(3.0 * scale);
    switch (q.dimension) {
        case registry::Dimension::Length: return std::to_string(0.15 * scale);
        case registry::Dimension::Flow: return std::to_string(0.02 * scale);
        case registry::Dimension::Gradient: return std::to_string(0.004 * scale);
        case registry::Dimension::Coefficient: return std::to_string(c == 1 ? 0.013 : 100.0 * scale);
        case registry::Dimension::Count: return std::to_string(2.0 * scale);
        default: return "1";
    }
}

// The keys that open a screen from the main menu.
std::string open_screen(const registry::ScreenEntry& e) {
    if (e.menu == registry::MenuPlace::Main) return fkey(e.number);
    return "N\n" + (e.number <= 3 ? fkey(e.number) : std::to_string(e.number) + "\n");
}

// The key of the screen that reads quantity q.
int key_of(const veldor::CalcScreen& s, int q) {
    for (int k = 1; k <= 10; ++k) {
        const veldor::CalcKey& key = s.keys[static_cast<std::size_t>(k - 1)];
        if (key.action == veldor::KeyAction::Condition && key.quantity == q) return k;
    }
    return 0;
}

// True when `line` holds `value` with no digit or point right beside it.
bool shows(const std::string& line, const std::string& value) {
    for (std::size_t at = line.find(value); at != std::string::npos; at = line.find(value, at + 1)) {
        auto digitish = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
        const bool before = at > 0 && digitish(line[at - 1]);
        const bool after = at + value.size() < line.size() && digitish(line[at + value.size()]);
        if (!before && !after) return true;
    }
    return false;
}

TEST(CalcCommand, EveryScreenGivesTheScreensResults) {
    for (const registry::ScreenEntry& e : registry::screens()) {
        const veldor::CalcScreen& s = e.screen();
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(std::string(e.name) + " case " + std::to_string(c));
            std::vector<std::string> args = {e.name, "--format", "csv", "--digits", "screen"};
            std::string keys = open_screen(e);
            for (std::size_t i = 0; i < e.conditions.size(); ++i) {
                const registry::QuantityInfo& q = e.conditions[i];
                const std::string v = value_for(q, static_cast<int>(i), c);
                args.push_back(std::string(q.symbol) + "=" + v);
                const int k = key_of(s, q.index);
                ASSERT_NE(k, 0) << q.symbol;
                keys += fkey(k) + v + "\n";
            }
            keys += fkey(7);
            const Result r = run(args);
            ASSERT_EQ(r.status, 0) << (r.faults.empty() ? r.out : r.faults[0]);
            const auto rows = csv(r.out);
            ASSERT_EQ(rows.size(), 2u);
            const auto screen = veldor::e2e::run_here("veldor", keys);
            ASSERT_FALSE(screen.dumps.empty());
            const std::string& dump = screen.last();
            for (std::size_t i = 0; i < e.results.size(); ++i) {
                const std::string& value = rows[1][e.conditions.size() + i];
                EXPECT_FALSE(value.empty());
                EXPECT_TRUE(shows(dump, value)) << e.results[i].symbol << " = " << value << "\n" << dump;
            }
        }
    }
}

// The keys and arguments of one case of a screen.
struct ScreenCase {
    std::vector<std::string> args;
    std::string keys;
};
ScreenCase screen_case(const registry::ScreenEntry& e, const std::vector<std::string>& values) {
    const veldor::CalcScreen& s = e.screen();
    ScreenCase c{{e.name, "--format", "csv", "--digits", "screen"}, open_screen(e)};
    for (std::size_t i = 0; i < e.conditions.size(); ++i) {
        c.args.push_back(std::string(e.conditions[i].symbol) + "=" + values[i]);
        c.keys += fkey(key_of(s, e.conditions[i].index)) + values[i] + "\n";
    }
    c.keys += fkey(7);
    return c;
}

TEST(CalcCommand, EveryScreensGuardAndErrorAsTheScreenShowsThem) {
    for (const registry::ScreenEntry& e : registry::screens()) {
        SCOPED_TRACE(e.name);
        const veldor::CalcScreen& s = e.screen();
        std::vector<std::string> values;
        for (std::size_t i = 0; i < e.conditions.size(); ++i) values.push_back(value_for(e.conditions[i], static_cast<int>(i), 0));
        // Each guard: its quantity 0, the others not, so that it is the one shown.
        for (const veldor::Guard& g : s.guards) {
            std::vector<std::string> v = values;
            for (std::size_t i = 0; i < e.conditions.size(); ++i)
                if (e.conditions[i].index == g.quantity) v[i] = "0";
            const ScreenCase c = screen_case(e, v);
            const Result r = run(c.args);
            EXPECT_EQ(r.status, 1);
            const auto rows = csv(r.out);
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[1].end()[-2], "guard");
            const std::string message = rows[1].back();
            EXPECT_EQ(std::string(g.message).find(message), 4u) << message;
            const auto screen = veldor::e2e::run_here("veldor", c.keys);
            EXPECT_NE(veldor::e2e::dump_with(screen, message), -1) << message;
        }
        // An error: a negative condition where a power of it is taken.
        bool found = false;
        for (std::size_t i = 0; i < e.conditions.size() && !found; ++i) {
            std::vector<std::string> v = values;
            v[i] = "-" + v[i];
            const ScreenCase c = screen_case(e, v);
            const Result r = run(c.args);
            const auto rows = csv(r.out);
            ASSERT_EQ(rows.size(), 2u);
            if (rows[1].end()[-2] != "error") continue;
            found = true;
            EXPECT_EQ(r.status, 1);
            const std::string message = rows[1].back();
            EXPECT_EQ(message, veldor::error_message(veldor::err::kBadArgument));
            const auto screen = veldor::e2e::run_here("veldor", c.keys);
            EXPECT_EQ(screen.status, 1);
            EXPECT_NE(screen.last().find(message), std::string::npos) << screen.last();
        }
        EXPECT_TRUE(found);
    }
}

TEST(CalcCommand, ScreenDigitsOverflowAsTheScreenShowsThem) {
    // Results too wide for their field: after a "%", and far beyond it in
    // exponential form.
    for (const std::string d : {"50", "5000"}) {
        SCOPED_TRACE(d);
        const registry::ScreenEntry& e = *registry::by_name("hw-flow");
        const ScreenCase c = screen_case(e, {d, "0.5", "140"});
        const auto rows = csv(run(c.args).out);
        ASSERT_EQ(rows.size(), 2u);
        const std::string& q = rows[1][3];
        EXPECT_EQ(q[0], '%');
        const auto screen = veldor::e2e::run_here("veldor", c.keys);
        EXPECT_TRUE(shows(screen.last(), q)) << q << "\n" << screen.last();
    }
}

TEST(CalcCommand, AGuardAndAnErrorAsTheScreensGiveThem) {
    // Manning guards n; a negative diameter has no power 2/3 (error 5).
    Result r = run({"manning", "D=0.3", "I=0.01", "n=0,0.013", "--format", "csv"});
    EXPECT_EQ(r.status, 1);
    auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"0.3", "0.01", "0", "", "", "guard",
                                                  "***      ０で除算しました。ｎを再入力   ***"}));
    EXPECT_EQ(rows[2][5], "ok");
    r = run({"manning", "D=-0.3", "I=0.01", "n=0.013", "--format", "csv"});
    EXPECT_EQ(r.status, 1);
    rows = csv(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][5], "error");
    EXPECT_EQ(rows[1][6], veldor::error_message(veldor::err::kBadArgument));
    // A quotient past the binary32 range: error 6 of the Tokyo formula's power.
    r = run({"parallel-count", "d1=1e30", "d2=1e-30", "--format", "csv"});
    EXPECT_EQ(r.status, 1);
    rows = csv(r.out);
    EXPECT_EQ(rows[1][3], "error");
    EXPECT_EQ(rows[1][4], veldor::error_message(veldor::err::kOverflow));
}

// ===== Values, sweeps, input =====

TEST(CalcCommand, FullDigitsReadBackToTheSameSingle) {
    const Result r = run({"hw-flow", "D=0.05", "I=0.005", "C=120", "--format", "csv"});
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"D [m]", "I", "C", "Q [m3/s]", "status", "message"}));
    // The screen shows 0.0007; the value is the single-precision one.
    EXPECT_EQ(rows[1][3], "0.00072408235");
    EXPECT_EQ(std::stof(rows[1][3]), 0.00072408235f);
}

TEST(CalcCommand, UnitsScaleTheDecimalBeforeTheOneRounding) {
    struct Case {
        std::string with_unit, plain;
    };
    const Case cases[] = {
        {"D=300mm", "D=0.3"},  {"D=30cm", "D=0.3"},     {"D=0.0003km", "D=0.3"}, {"D=0.3m", "D=0.3"},
        {"I=0.5%", "I=0.005"}, {"I=5‰", "I=0.005"},     {"D=３００ｍｍ", "D=0.3"}, {"D=3D2mm", "D=0.3"},
        {"D= 0.3 ", "D=0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.with_unit);
        const std::string other = c.with_unit[0] == 'D' ? "I=0.005" : "D=0.3";
        const Result a = run({"hw-flow", c.with_unit, other, "C=120", "--format", "csv"});
        const Result b = run({"hw-flow", c.plain, other, "C=120", "--format", "csv"});
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(a.out, b.out);
    }
    // Per-minute flows are divided in double and rounded once.
    const Result m = run({"hw-diameter", "Q=3m3/min", "I=0.005", "C=120", "--format", "csv"});
    EXPECT_EQ(csv(m.out)[1][0], "0.05");
    const Result l = run({"hw-diameter", "Q=50L/s", "I=0.005", "C=120", "--format", "csv"});
    EXPECT_EQ(csv(l.out)[1][0], "0.05");
}

TEST(CalcCommand, AResultInAnotherUnitHasTheSameDigits) {
    const Result r = run({"hw-flow", "D=0.05", "I=0.005", "C=120", "--format", "csv", "--unit", "Q=L/s"});
    const auto rows = csv(r.out);
    EXPECT_EQ(rows[0][3], "Q [L/s]");
    EXPECT_EQ(rows[1][3], "0.72408235");
}

TEST(CalcCommand, SweepsGiveEveryCombinationFirstNamedSlowest) {
    const Result r = run({"hw-flow", "C=100,120", "D=0.1:0.3:0.1", "I=0.005", "--format", "csv"});
    EXPECT_EQ(r.status, 0);
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 7u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"0.1", "100"}, {"0.2", "100"}, {"0.3", "100"}, {"0.1", "120"}, {"0.2", "120"}, {"0.3", "120"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rows[i + 1][0], expected[i].first);
        EXPECT_EQ(rows[i + 1][2], expected[i].second);
    }
}

TEST(CalcCommand, ARangeEndsWithinHalfAStepOfItsStop) {
    struct Case {
        std::string range;
        std::size_t count;
        std::string last;
    };
    const Case cases[] = {
        {"D=0.1:0.5:0.05", 9, "0.5"},    // 0.1 + 8 x 0.05 is 0.5 in double, give or take
        {"D=0.1:0.52:0.05", 9, "0.5"},   // 0.52 is less than half a step past 0.5
        {"D=0.1:0.53:0.05", 10, "0.55"}, // ... 0.53 is more
        {"D=0.5:0.1:-0.1", 5, "0.1"},    // downwards
        {"D=100:300:100mm", 3, "0.3"},   // the unit of the last part for all
        {"D=0.2:0.2:1", 1, "0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const Result r = run({"hw-flow", c.range, "I=0.005", "C=120", "--format", "csv"});
        ASSERT_EQ(r.status, 0);
        const auto rows = csv(r.out);
        ASSERT_EQ(rows.size(), c.count + 1);
        EXPECT_EQ(rows.back()[0], c.last);
    }
}

TEST(CalcCommand, InputRowsWithUnitsInTheHeaderComeOutInOrder) {
    const std::string input = "C,D [mm],\"I [‰]\"\r\n130,100,5\r\n120,300,2.5\n\n110,\"50\",10";
    const Result r = run({"hw-flow", "--input", "cases.csv", "--format", "csv"}, input);
    EXPECT_EQ(r.status, 0);
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "0.1");
    EXPECT_EQ(rows[1][1], "0.005");
    EXPECT_EQ(rows[1][2], "130");
    EXPECT_EQ(rows[2][0], "0.3");
    EXPECT_EQ(rows[2][1], "0.0025");
    EXPECT_EQ(rows[3][0], "0.05");
    // A spreadsheet's byte order mark before the header is no part of it.
    const Result bom = run({"hw-flow", "--input", "-", "--format", "csv"}, "\xEF\xBB\xBF" "D,I,C\n0.3,0.005,120\n");
    EXPECT_EQ(bom.status, 0);
    // A condition not in the file comes from the command line.
    const Result mixed = run({"hw-flow", "--input", "-", "C=120", "--format", "csv"}, "D,I\n0.3,0.005\n");
    EXPECT_EQ(csv(mixed.out)[1][2], "120");
}

// --input is read a record at a time: a record split across reads at any
// byte (here a byte per read), a line end inside quotes, sweeps over each
// row, a fault found at its row with the file's own line number, a record
// past the length limit, a count of cases past the limit by rows.
TEST(CalcCommand, InputIsReadARecordAtATime) {
    auto streamed = [](const std::string& input, std::vector<std::string> args, std::uint64_t most = 100'000'000) {
        Result r;
        cli::Io io;
        io.out = [&](std::string_view s) { r.out += s; };
        io.fault = [&](std::string_view s) { r.faults.emplace_back(s); };
        io.open_input = [&](std::string_view, std::string&) { return cli::text_reader(input, 1); };
        io.most_cases = most;
        args.insert(args.begin(), {"hw-flow", "--input", "cases.csv", "--format", "csv"});
        r.status = cli::calc_command(args, io);
        return r;
    };
    const Result r = streamed("\"D [mm]\",I\r\n300,0.005\r\n\"1\n\"\"x\",0.005\n", {"C=100,120"});
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_EQ(r.faults[0], "cases.csv: row 3: unreadable value \"1\\x0a\"x\"");
    EXPECT_EQ(r.status, 2);
    const Result ok = streamed("D [mm],I\r\n300,0.005\r\n\n\"400\",0.005", {"C=100,120"});
    EXPECT_EQ(ok.status, 0);
    const auto rows = csv(ok.out);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2][0], "0.3");
    EXPECT_EQ(rows[2][2], "120");
    EXPECT_EQ(rows[3][0], "0.4");
    EXPECT_EQ(rows[3][2], "100");
    struct Case {
        std::string input;
        std::uint64_t most;
        std::string says;
    };
    const Case faults[] = {
        {"D,I,C\n1,2,3\n\n\n1,2\"x,3\n", 100, "cases.csv: a quote inside an unquoted field on line 5"},
        {"D,I,C\n1,2,3\n" + std::string(70000, '1') + "\n", 100, "cases.csv: line 3 is longer than 65536 bytes"},
        {"D,I,C\n1,2,3\n\"" + std::string(70000, '\n'), 100, "cases.csv: line 3 is longer than 65536 bytes"},
        {"D,I,C\n1,2,3\n1,2,3\n1,2,3\n", 2, "too many cases (3 rows of cases.csv by 1; at most 2)"},
    };
    for (const Case& c : faults) {
        SCOPED_TRACE(c.says);
        const Result f = streamed(c.input, {}, c.most);
        EXPECT_EQ(f.status, 2);
        ASSERT_EQ(f.faults.size(), 1u);
        EXPECT_EQ(f.faults[0], c.says);
    }
}

TEST(CalcCommand, UsageFaultsWriteOneLineAndNothingElse) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string says;
    };
    const Case cases[] = {
        {{"hw-flw", "D=1", "I=1", "C=1"}, "", "unknown calculation"},
        {{}, "", "no calculation named"},
        {{"hw-flow", "D=1", "I=1"}, "", "missing condition C"},
        {{"hw-flow", "D=1", "I=1", "C=1", "X=1"}, "", "unknown quantity \"X\""},
        {{"hw-flow", "D\n=1", "I=1", "C=1"}, "", "unknown quantity \"D\\x0a\""},  // still one line
        {{"hw-flow", "D=1", "I=1", "C=1", "Q=1"}, "", "Q is a result"},
        {{"hw-flow", "D=1", "I=1", "C=1", "d=1"}, "", "unknown quantity \"d\""},
        {{"hw-flow", "D=1", "D=2", "I=1", "C=1"}, "", "D given twice"},
        {{"hw-flow", "D=abc", "I=1", "C=1"}, "", "unreadable value"},
        {{"hw-flow", "D=1inch", "I=1", "C=1"}, "", "unreadable value"},
        {{"hw-flow", "D=1e39", "I=1", "C=1"}, "", "out of range"},
        {{"hw-flow", "D=0.1:0.5", "I=1", "C=1"}, "", "bad range"},
        {{"hw-flow", "D=0.1:0.5:0", "I=1", "C=1"}, "", "bad range"},
        {{"hw-flow", "D=0.5:0.1:0.1", "I=1", "C=1"}, "", "bad range"},
        {{"hw-flow", "D=0:1:1e-9", "I=0:1:1e-9", "C=1"}, "", "too many cases"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--format", "xml"}, "", "unknown format"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--digits"}, "", "--digits needs a value"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--bogus"}, "", "unknown option"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--unit", "Q=gal"}, "", "unknown unit"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--unit", "D=mm"}, "", "not a result"},
        {{"hw-flow", "--input", "missing.csv"}, "", "cannot read missing.csv"},
        {{"hw-flow", "--input", "cases.csv"}, "D,I,C\n1,2\n", "row 2 has 2 fields"},
        {{"hw-flow", "--input", "cases.csv"}, "D,I\n1,2\n", "missing condition C"},
        {{"hw-flow", "--input", "cases.csv"}, "D [in],I,C\n1,2,3\n", "unknown unit"},
        {{"hw-flow", "--input", "cases.csv"}, "D,I,C\n1,\"2,3\n", "never closed"},
        {{"hw-flow", "--input", "cases.csv"}, "D,I,C\n", "no cases"},
        {{"hw-flow", "--input", "cases.csv", "D=1"}, "D,I,C\n1,2,3\n", "D given twice"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--format", "csv", "--format=json"}, "", "--format given twice"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--format=csv", "--format=csv"}, "", "--format given twice"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--digits=full", "--digits", "screen"}, "", "--digits given twice"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--unit", "Q=L/s", "--unit=Q=m3/h"}, "", "--unit Q given twice"},
        {{"--list", "--list"}, "", "--list given twice"},
        {{"--help", "-h"}, "", "--help given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const Result r = run(c.args, c.input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        ASSERT_EQ(r.faults.size(), 1u);
        EXPECT_NE(r.faults[0].find(c.says), std::string::npos) << r.faults[0];
        EXPECT_EQ(r.faults[0].find('\n'), std::string::npos);
    }
}

// A fault quotes what was typed: a terminal's commands in it (C0, DEL, C1,
// a byte that is not UTF-8) are shown as escapes, a huge argument is cut
// between characters, and a count past every integer type still comes out
// as the real figure.
TEST(CalcCommand, FaultsQuoteArgumentsSafelyAndCountExactly) {
    struct Case {
        std::vector<std::string> args;
        bool table;
        std::string line;
    };
    const Case cases[] = {
        {{"\x1b[2J"}, false, "unknown calculation \"\\x1b[2J\" (veldor calc --list shows them)"},
        {{"hw\xc2\x9b" "6n\x7f\xff"}, false, "unknown calculation \"hw\\u009b6n\\x7f\\xff\" (veldor calc --list shows them)"},
        {{"kutter", "D=1", "n=1", "x\x1b]0;T\a=1"}, true, "unknown quantity \"x\\x1b]0;T\\x07\" for table (D n I0 p k)"},
        {{"hw-flow", "D=0:1:1e-7", "I=0:1:1e-7", "C=0:1:1e-7"}, false,
         "too many cases (1000000300000030000001; at most 100000000)"},
        {{"hw-flow", "D=1:1e12:1", "I=1:1e12:1", "C=1:1e12:1"}, false,
         "too many cases (1000000000000000000000000000000000000; at most 100000000)"},
        {{"hw-gradient", "D=1:1e12:1", "Q=1:1e12:1", "C=1:1e12:1", "L=1:1e12:1"}, false,
         "too many cases (about 1e+48; at most 100000000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Result r = run(c.args, "", c.table);
        EXPECT_EQ(r.status, 2);
        ASSERT_EQ(r.faults.size(), 1u);
        EXPECT_EQ(r.faults[0], c.line);
    }
    // Japanese text of 3 bytes a character, long past the cut: the line
    // ends in "..." right after a whole character.
    std::string name;
    for (int i = 0; i < 500; ++i) name += "管";
    const Result r = run({name});
    ASSERT_EQ(r.faults.size(), 1u);
    const std::string& line = r.faults[0];
    EXPECT_LE(line.size(), 400u);
    ASSERT_GE(line.size(), 3u);
    EXPECT_EQ(line.substr(line.size() - 3), "...");
    const std::string kept = line.substr(line.find('"') + 1, line.size() - 3 - line.find('"') - 1);
    EXPECT_EQ(kept.size() % 3, 0u);
    for (std::size_t i = 0; i < kept.size(); i += 3) EXPECT_EQ(kept.substr(i, 3), "管");
}

TEST(CalcCommand, ListNamesEveryScreenWithItsQuantities) {
    const Result r = run({"--list"});
    EXPECT_EQ(r.status, 0);
    for (const registry::ScreenEntry& e : registry::screens()) {
        const std::size_t at = r.out.find(std::string(e.name) + "  ");
        ASSERT_NE(at, std::string::npos) << e.name;
        for (const auto& q : e.results) EXPECT_NE(r.out.find(q.meaning, at), std::string::npos);
    }
    EXPECT_NE(r.out.find("hw-flow  Ｈazen－Ｗilliams　式より流量Ｑを求める。\n"), std::string::npos);
    EXPECT_NE(r.out.find("    Q   流量 [m3/s]\n"), std::string::npos);
}

// ===== Tables =====

TEST(TableCommand, RowsAsTheScreensTableWritesThem) {
    // Rows from I0 + p; the screen's own table shows the same values with
    // four decimals.
    const Result r = run({"manning", "D=0.3", "n=0.013", "--format", "csv", "--digits", "screen", "k=3"}, "", true);
    EXPECT_EQ(r.status, 0);
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"j", "D [m]", "n", "I", "V [m/s]", "Q [m3/s]", "status", "message"}));
    const auto screen = veldor::e2e::run_here("mirtas", fkey(1) + "0.3\n" + fkey(4) + "3\n" + fkey(6) + "0.013\n" +
                                                            fkey(7) + "MANN\n");
    const std::string& dump = screen.last();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], std::to_string(i));
        const std::string line = "        " + rows[i][1] + "    " + rows[i][2] + "     " + rows[i][3];
        EXPECT_NE(dump.find(rows[i][4]), std::string::npos) << dump;
        EXPECT_NE(dump.find(rows[i][5]), std::string::npos) << dump;
    }
}

TEST(TableCommand, AGuardGivesOneRecordAndNoRows) {
    const Result r = run({"kutter", "D=0.3", "n=0.013", "I0=0", "--format", "csv"}, "", true);
    EXPECT_EQ(r.status, 1);
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][6], "guard");
    EXPECT_EQ(rows[1][7], "***      ０で除算しました。Ｉを再入力   ***");
}

TEST(TableCommand, ARowThatFailsEndsTheTable) {
    // The gradients go negative from row 3: I^0.5 is error 5 there.
    const Result r = run({"manning", "D=0.3", "n=0.013", "I0=0.003", "p=-0.001", "--format", "csv"}, "", true);
    EXPECT_EQ(r.status, 1);
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3][6], "ok");
    EXPECT_EQ(rows[4][0], "4");
    EXPECT_EQ(rows[4][6], "error");
    EXPECT_EQ(rows[4][7], veldor::error_message(veldor::err::kBadArgument));
}

TEST(TableCommand, TheCsvFunctionWritesWhatTheCommandWrites) {
    std::string rows;
    const int status = cli::write_table_csv(cli::TableMethod::Kutter, 0.2f, 0.012f, 0.001f, 0.002f, 5.0f,
                                            [&](std::string_view s) { rows += s; });
    const Result r = run({"kutter", "D=0.2", "n=0.012", "I0=0.001", "p=0.002", "k=5", "--format", "csv"}, "", true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rows, r.out);
    EXPECT_EQ(csv(rows).size(), 6u);
}

}  // namespace
