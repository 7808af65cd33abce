// The command line's calculations and tables, through the same entry
// points the programs call, with standard output and error in strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/screen_registry.h"
#include "cli/cli.h"
#include "cli/csv.h"
#include "cli/values.h"
#include "console/error.h"
#include "console/line_parse.h"
#include "e2e_support.h"
#include "mirtas/table_rows.h"

namespace {

using veldor::e2e::fkey;
namespace cli = veldor::cli;
namespace registry = veldor::registry;

// Runs the calculation and table commands in process, parses the CSV they write and checks it
// against fixed values or against the same figures keyed into the scripted screens. Every run()
// fills a fresh Result through callbacks, so no state passes from one test to the next. The tests
// expect status 0 when every case computes, 1 when a case meets a guard or a calculation error,
// and 2 for a usage fault, which leaves out empty. Output pieces are joined into one string, but
// each fault call keeps its own entry, so a test can count the faults. The status stays -1 until
// the command returns.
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

// A parse failure is recorded without ending the test and gives an empty table. Where the caller
// then asserts the row count, that assertion stops the test before a row is indexed.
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
    // In the screen's unit: Tokyo takes cm and cm3/s.
    const std::string_view unit = q.unit;
    const double in_unit = unit == "cm" ? 100.0 : unit == "cm3/s" ? 1e6 : 1.0;
    switch (q.dimension) {
        case registry::Dimension::Length: return std::to_string(0.15 * scale * in_unit);
        case registry::Dimension::Flow: return std::to_string(0.02 * scale * in_unit);
        case registry::Dimension::Gradient: return std::to_string(0.004 * scale);
        case registry::Dimension::Coefficient: return std::to_string(c == 1 ? 0.013 : 100.0 * scale);
        case registry::Dimension::Count: return std::to_string(2.0 * scale);
        default: return "1";
    }
}

// The keys that open a screen from the main menu.
std::string open_screen(const registry::ScreenEntry& e) {
    if (e.menu == registry::MenuPlace::Main) return fkey(e.number);
    // Screens off the main menu are reached by typing N first. There, numbers 1 to 3 are function
    // keys, while a higher number is typed and entered: number 5 gives "N\n5\n".
    return "N\n" + (e.number <= 3 ? fkey(e.number) : std::to_string(e.number) + "\n");
}

// The key of the screen that reads quantity q.
int key_of(const veldor::CalcScreen& s, int q) {
    // Keys are numbered from 1 but stored from 0. The action is tested as well as the quantity, so
    // only a key that reads a condition can match. 0 means that no key reads q, and the caller
    // asserts against it before building keystrokes.
    for (int k = 1; k <= 10; ++k) {
        const veldor::CalcKey& key = s.keys[static_cast<std::size_t>(k - 1)];
        if (key.action == veldor::KeyAction::Condition && key.quantity == q) return k;
    }
    return 0;
}

// True when `line` holds `value` with no digit or point right beside it.
bool shows(const std::string& line, const std::string& value) {
    // Looking for "0.30" in "10.300" finds it after a 1 and before a 0, so that place is rejected;
    // a plain find would have accepted it. The search resumes one character further on, so a later
    // or overlapping occurrence can still match.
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
            const auto rows = csv(r.out);
            ASSERT_EQ(rows.size(), 2u) << (r.faults.empty() ? r.out : r.faults[0]);
            // Results out of the formula's range are written, with their
            // message, as the screen shows both.
            const std::string& status = rows[1].end()[-2];
            ASSERT_TRUE(status == "ok" || status == "range") << r.out;
            EXPECT_EQ(r.status, status == "ok" ? 0 : 1);
            const auto screen = veldor::e2e::run_here("veldor", keys);
            ASSERT_FALSE(screen.dumps.empty());
            if (status == "range") {
                EXPECT_NE(veldor::e2e::dump_with(screen, rows[1].back()), -1) << rows[1].back();
            }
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
        for (std::size_t i = 0; i < e.conditions.size(); ++i)
            values.push_back(value_for(e.conditions[i], static_cast<int>(i), 0));
        // Each guard: its quantity 0, the others not, so that it is the one shown.
        for (const veldor::Guard& g : s.guards) {
            std::vector<std::string> v = values;
            for (std::size_t i = 0; i < e.conditions.size(); ++i)
                if (e.conditions[i].index == g.quantity)
                    v[i] = std::string(1, '0');  // not = "0": GCC 12 warns falsely (restrict) there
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
            // The error's message, then the cause the screen shows on the
            // line under its report's location line.
            const std::string message = rows[1].back();
            const std::string error(veldor::error_message(veldor::err::kBadArgument));
            ASSERT_EQ(message.rfind(error + " ", 0), 0u) << message;
            const std::string cause = message.substr(error.size() + 1);
            EXPECT_NE(cause.find("："), std::string::npos) << cause;
            const auto screen = veldor::e2e::run_here("veldor", c.keys);
            EXPECT_EQ(screen.status, 1);
            const auto lines = veldor::e2e::lines_of(screen.last());
            const auto at = std::find(lines.begin(), lines.end(), error);
            ASSERT_LT(at + 2, lines.end()) << screen.last();
            EXPECT_EQ(at[1].rfind("[No line number]", 0), 0u) << at[1];
            EXPECT_EQ(at[2], cause);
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
    // The message, then the step that failed and the value that made it.
    EXPECT_EQ(rows[1][6], std::string(veldor::error_message(veldor::err::kBadArgument)) + " Ｒ^(2/3)：Ｒ＝－0.075");
    // A quotient past the binary32 range: error 6 of the Tokyo formula's power.
    r = run({"parallel-count", "d1=1e30", "d2=1e-30", "--format", "csv"});
    EXPECT_EQ(r.status, 1);
    rows = csv(r.out);
    EXPECT_EQ(rows[1][3], "error");
    EXPECT_EQ(rows[1][4],
              std::string(veldor::error_message(veldor::err::kOverflow)) + " ｄ1 ÷ ｄ2：ｄ1＝1e+30、ｄ2＝1e-30");
}

TEST(CalcCommand, AResultOutOfItsFormulasRangeIsWrittenWithItsMessage) {
    const std::string message = "***   Ｗeston 公式の適用範囲外です（摩擦係数が負）   ***";
    // The large pipe at low velocity is out; the small one in the same run is ok.
    Result r = run({"weston", "D=400mm,100mm", "Q=100L/s", "L=1000", "--format", "csv"});
    EXPECT_EQ(r.status, 1);
    auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"0.4", "0.1", "1000", "0.7957729", "-1.3446062", "range", message}));
    EXPECT_EQ(rows[2][5], "ok");
    EXPECT_EQ(rows[2][6], "");
    r = run({"weston", "D=0.4", "Q=0.1", "L=1000", "--format", "json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "{\"D\":0.4,\"Q\":0.1,\"L\":1000,\"V\":0.7957729,\"h\":-1.3446062,\"status\":\"range\","
              "\"message\":\"" +
                  message + "\"}\n");
    r = run({"weston", "D=0.4", "Q=0.1", "L=1000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("-1.3446062   range  " + message + "\n"), std::string::npos) << r.out;
    // Fast enough, the same pipe is in range: 0.0126 > 0.02609 / sqrt(V) from V = 4.3 m/s on.
    r = run({"weston", "D=0.4", "Q=0.6", "L=1000", "--format", "csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(csv(r.out)[1][5], "ok");
}

TEST(CalcCommand, PositiveConditionsGivePositiveResultsOrARange) {
    // The audit behind the range checks, over a grid of positive conditions
    // from small to large pipes: every result of an ok record is above 0,
    // and only Weston's check calls a result out of range.
    auto grid = [](const registry::QuantityInfo& q) -> std::string {
        const std::string_view unit = q.unit;
        if (q.symbol[0] == 'L' || q.symbol[0] == 'h') return "0.5,20,3000";
        switch (q.dimension) {
            case registry::Dimension::Length: return unit == "cm" ? "2,30,150" : "0.02,0.3,1.5";
            case registry::Dimension::Flow: return unit == "cm3/s" ? "100,50000,2000000" : "0.0001,0.05,2";
            case registry::Dimension::Gradient: return "0.0001,0.005,0.3";
            case registry::Dimension::Count: return "1,2.5,40";
            default: return "0.009,0.02,80,150";  // n or C
        }
    };
    int ok = 0, ranges = 0;
    for (const registry::ScreenEntry& e : registry::screens()) {
        SCOPED_TRACE(e.name);
        std::vector<std::string> args = {e.name, "--format", "csv"};
        for (const registry::QuantityInfo& q : e.conditions) args.push_back(std::string(q.symbol) + "=" + grid(q));
        const Result r = run(args);
        const auto rows = csv(r.out);
        ASSERT_GT(rows.size(), 1u);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto& row = rows[i];
            const std::string& status = row.end()[-2];
            if (status == "range") {
                EXPECT_STREQ(e.name, "weston");
                EXPECT_LE(std::stof(row[e.conditions.size() + 1]), 0.0f);  // its h
                ++ranges;
                continue;
            }
            if (status != "ok") continue;  // an overflow at the grid's corners
            ++ok;
            for (std::size_t k = 0; k < e.results.size(); ++k)
                EXPECT_GT(std::stof(row[e.conditions.size() + k]), 0.0f) << e.results[k].symbol << " in line " << i;
        }
    }
    EXPECT_GT(ok, 500);
    EXPECT_GT(ranges, 0);
    // The tables: positive gradients from I0 on.
    for (const char* method : {"manning", "kutter"}) {
        for (const char* D : {"D=0.02", "D=1.5"}) {
            const Result t = run({method, D, "n=0.013", "I0=0.0001", "p=0.01", "k=30", "--format", "csv"}, "", true);
            EXPECT_EQ(t.status, 0);
            const auto rows = csv(t.out);
            ASSERT_EQ(rows.size(), 31u);
            for (std::size_t i = 1; i < rows.size(); ++i) {
                EXPECT_GT(std::stof(rows[i][4]), 0.0f);
                EXPECT_GT(std::stof(rows[i][5]), 0.0f);
            }
        }
    }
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
        {"D=300mm", "D=0.3"},      {"D=30cm", "D=0.3"},   {"D=0.0003km", "D=0.3"},
        {"D=0.3m", "D=0.3"},       {"I=0.5%", "I=0.005"}, {"I=5‰", "I=0.005"},
        {"D=３００ｍｍ", "D=0.3"}, {"D=3D2mm", "D=0.3"},  {"D= 0.3 ", "D=0.3"},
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

// n x 10^e as a plain decimal.
std::string plain_decimal(std::string digits, int e) {
    if (e >= 0) return digits + std::string(static_cast<std::size_t>(e), '0');
    const auto point = static_cast<std::size_t>(-e);
    if (digits.size() <= point) digits.insert(0, point - digits.size() + 1, '0');
    digits.insert(digits.size() - point, 1, '.');
    return digits;
}

// A plain decimal ("12.5") as its digits and power of ten ("125", -1).
std::pair<long long, int> digits_of(const std::string& decimal) {
    std::string d;
    int e = 0;
    bool after = false;
    for (const char c : decimal) {
        if (c == '.')
            after = true;
        else {
            d += c;
            if (after) --e;
        }
    }
    return {std::stoll(d), e};
}

// Every unit, written out here apart from the program's table: a value in
// it is 10^shift / per of the dimension's base (m, m3/s, m/s, a number).
struct HandUnit {
    std::string symbol;
    registry::Dimension dimension;
    int shift;
    long long per;
};
const HandUnit kHandUnits[] = {
    {"m", registry::Dimension::Length, 0, 1},      {"mm", registry::Dimension::Length, -3, 1},
    {"cm", registry::Dimension::Length, -2, 1},    {"km", registry::Dimension::Length, 3, 1},
    {"m3/s", registry::Dimension::Flow, 0, 1},     {"cm3/s", registry::Dimension::Flow, -6, 1},
    {"L/s", registry::Dimension::Flow, -3, 1},     {"L/min", registry::Dimension::Flow, -3, 60},
    {"m3/min", registry::Dimension::Flow, 0, 60},  {"m3/h", registry::Dimension::Flow, 0, 3600},
    {"m3/d", registry::Dimension::Flow, 0, 86400}, {"m/s", registry::Dimension::Velocity, 0, 1},
    {"", registry::Dimension::Gradient, 0, 1},     {"%", registry::Dimension::Gradient, -2, 1},
    {"‰", registry::Dimension::Gradient, -3, 1},   {"", registry::Dimension::Coefficient, 0, 1},
    {"", registry::Dimension::Count, 0, 1},
};
const HandUnit& hand_unit(registry::Dimension d, std::string_view symbol) {
    for (const HandUnit& u : kHandUnits)
        if (u.dimension == d && u.symbol == symbol) return u;
    ADD_FAILURE() << "no unit " << symbol;
    return kHandUnits[0];
}

// The same quantity as `decimal` in the screen's unit `screen`, in unit `u`:
// the point moved by the shifts, the digits times the divisor (every
// screen's unit is per second, so that stays a whole number).
std::string in_unit(const std::string& decimal, const HandUnit& screen, const HandUnit& u) {
    auto [n, e] = digits_of(decimal);
    n = n * (u.per / screen.per);
    return plain_decimal(std::to_string(n), e + screen.shift - u.shift) + u.symbol;
}

// A decimal, plain or with an exponent, as its digits without trailing
// zeros and its power of ten: "0.050" and "5e-02" are (5, -2).
std::pair<long long, int> exact_decimal(const std::string& text) {
    const std::size_t e_at = text.find('e');
    auto [n, e] = digits_of(text.substr(0, e_at));
    if (e_at != std::string::npos) e += std::stoi(text.substr(e_at + 1));
    while (n != 0 && n % 10 == 0) {
        n /= 10;
        ++e;
    }
    return {n, n == 0 ? 0 : e};
}

std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(CalcCommand, EveryUnitOfEveryConditionGivesTheScreensBits) {
    int compared = 0;
    for (const registry::ScreenEntry& e : registry::screens()) {
        SCOPED_TRACE(e.name);
        const veldor::CalcScreen& s = e.screen();
        std::vector<std::string> values;
        for (std::size_t i = 0; i < e.conditions.size(); ++i)
            values.push_back(value_for(e.conditions[i], static_cast<int>(i), 0));
        // The screen: each value as its prompt reads it, then its formula.
        veldor::Values v{};
        std::vector<float> expected;
        for (std::size_t i = 0; i < e.conditions.size(); ++i) {
            const veldor::NumberResult n = veldor::parse_number_line(values[i]);
            ASSERT_EQ(n.status, veldor::NumberStatus::Ok);
            v[static_cast<std::size_t>(e.conditions[i].index)] = veldor::Single(n.value);
            expected.push_back(n.value);
        }
        s.formula(v);
        for (const registry::QuantityInfo& q : e.results)
            expected.push_back(v[static_cast<std::size_t>(q.index)].value());

        std::vector<std::string> args = {e.name, "--format", "csv"};
        for (std::size_t i = 0; i < values.size(); ++i)
            args.push_back(std::string(e.conditions[i].symbol) + "=" + values[i]);
        const Result plain = run(args);
        const auto rows = csv(plain.out);
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_GE(rows[1].size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(bits(std::strtof(rows[1][k].c_str(), nullptr)), bits(expected[k]))
                << rows[0][k] << " " << rows[1][k];

        // Every other unit of each condition: the same record, from an
        // argument and from a CSV column headed with the unit.
        for (std::size_t i = 0; i < e.conditions.size(); ++i) {
            const registry::QuantityInfo& q = e.conditions[i];
            EXPECT_STREQ(cli::screen_unit(q.dimension, q.unit).symbol, q.unit);
            const HandUnit& screen = hand_unit(q.dimension, q.unit);
            for (const HandUnit& unit : kHandUnits) {
                const HandUnit* u = &unit;
                if (u->dimension != q.dimension || u == &screen || u->symbol.empty()) continue;
                const std::string text = in_unit(values[i], screen, *u);
                SCOPED_TRACE(std::string(q.symbol) + "=" + text);
                std::vector<std::string> a = args;
                a[3 + i] = std::string(q.symbol) + "=" + text;
                const Result r = run(a);
                EXPECT_EQ(r.status, plain.status);
                EXPECT_EQ(r.out, plain.out);
                std::vector<std::string> b = args;
                b.erase(b.begin() + 3 + static_cast<std::ptrdiff_t>(i));
                b.push_back("--input");
                b.push_back("cases.csv");
                const std::string number = text.substr(0, text.size() - u->symbol.size());
                const Result f = run(b, std::string(q.symbol) + " [" + u->symbol + "]\n" + number + "\n");
                EXPECT_EQ(f.out, plain.out);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
    // The hand-written table is the program's, no more and no less.
    for (const registry::Dimension d : {registry::Dimension::Length, registry::Dimension::Flow,
                                        registry::Dimension::Velocity, registry::Dimension::Gradient}) {
        std::vector<std::string> program, hand;
        for (const cli::Unit* u : cli::units_of(d)) program.emplace_back(u->symbol);
        for (const HandUnit& u : kHandUnits)
            if (u.dimension == d) hand.push_back(u.symbol);
        std::sort(program.begin(), program.end());
        std::sort(hand.begin(), hand.end());
        EXPECT_EQ(program, hand);
    }
}

TEST(TableCommand, EveryUnitOfItsConditionsGivesTheSameRows) {
    const std::vector<std::string> base = {"manning", "D=0.3", "n=0.013", "I0=0.002", "p=0.0005", "--format", "csv"};
    const Result plain = run(base, "", true);
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(csv(plain.out)[1][1], "0.3");
    const std::pair<std::size_t, std::string> cases[] = {{1, "D=300mm"}, {1, "D=30cm"},  {1, "D=0.0003km"},
                                                         {1, "D=0.3m"},  {3, "I0=0.2%"}, {3, "I0=2‰"},
                                                         {4, "p=0.05%"}, {4, "p=0.5‰"}};
    for (const auto& [at, text] : cases) {
        SCOPED_TRACE(text);
        std::vector<std::string> args = base;
        args[at] = text;
        EXPECT_EQ(run(args, "", true).out, plain.out);
    }
}

TEST(CalcCommand, AResultInAnotherUnitHasTheSameDigits) {
    const Result r = run({"hw-flow", "D=0.05", "I=0.005", "C=120", "--format", "csv", "--unit", "Q=L/s"});
    const auto rows = csv(r.out);
    EXPECT_EQ(rows[0][3], "Q [L/s]");
    // This is 0.00072408235 m3/s with the decimal point moved three places. Multiplying the single
    // by 1000 and rounding again could change the last digits.
    EXPECT_EQ(rows[1][3], "0.72408235");
}

TEST(CalcCommand, EveryUnitOutIsTheSingleInIt) {
    // hw-flow's Q = 0.00072408235 m3/s, Tokyo's D = 30 cm and Q = 50000
    // cm3/s, each written in every unit of its kind: a power of ten moves
    // the point of the single's shortest digits; a divisor takes the single
    // to double, rounds it once to single in the new unit and writes that
    // single's shortest digits (no more than 9).
    struct Case {
        std::vector<std::string> args;
        std::size_t column;
        std::string symbol;
        std::string screen;  // its unit
    };
    const Case cases[] = {
        {{"hw-flow", "D=0.05", "I=0.005", "C=120"}, 3, "Q", "m3/s"},
        {{"hw-flow", "D=0.05", "I=0.005", "C=120"}, 0, "D", "m"},
        {{"tokyo", "D=30", "Q=50000", "L=1000"}, 0, "D", "cm"},
        {{"tokyo", "D=30", "Q=50000", "L=1000"}, 1, "Q", "cm3/s"},
        {{"weston", "D=0.1", "Q=0.01", "L=50"}, 3, "V", "m/s"},
    };
    int written = 0;
    for (const Case& c : cases) {
        const Result plain = run([&] {
            auto a = c.args;
            a.insert(a.end(), {"--format", "csv"});
            return a;
        }());
        const auto plain_rows = csv(plain.out);
        ASSERT_EQ(plain_rows.size(), 2u);
        const float value = std::strtof(plain_rows[1][c.column].c_str(), nullptr);
        const registry::Dimension d = c.symbol == "V"   ? registry::Dimension::Velocity
                                      : c.symbol == "Q" ? registry::Dimension::Flow
                                                        : registry::Dimension::Length;
        const HandUnit& screen = hand_unit(d, c.screen);
        for (const HandUnit& u : kHandUnits) {
            if (u.dimension != d) continue;
            SCOPED_TRACE(c.args[0] + " " + c.symbol + " in " + u.symbol);
            auto args = c.args;
            args.insert(args.end(), {"--format", "csv", "--unit", c.symbol + "=" + u.symbol});
            const Result r = run(args);
            ASSERT_EQ(r.status, 0) << (r.faults.empty() ? "" : r.faults[0]);
            const auto rows = csv(r.out);
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0][c.column], c.symbol + " [" + u.symbol + "]");
            const std::string& text = rows[1][c.column];
            if (u.per == screen.per) {
                // Back to the screen's unit by moving the point: the
                // screen's own digits.
                auto [n, e] = exact_decimal(text);
                auto [n0, e0] = exact_decimal(plain_rows[1][c.column]);
                EXPECT_EQ(n, n0) << text;
                EXPECT_EQ(e + u.shift, e0 + screen.shift) << text;
            } else {
                double x = static_cast<double>(value) * static_cast<double>(u.per / screen.per);
                x *= std::pow(10.0, screen.shift - u.shift);
                EXPECT_EQ(bits(std::strtof(text.c_str(), nullptr)), bits(static_cast<float>(x))) << text;
                // Significant digits: those of the mantissa less its leading zeros.
                std::string mantissa = text.substr(0, text.find('e'));
                std::erase_if(mantissa, [](char ch) { return ch < '0' || ch > '9'; });
                mantissa.erase(0, mantissa.find_first_not_of('0'));
                EXPECT_LE(mantissa.size(), 9u) << text;
            }
            // The other columns as they were.
            for (std::size_t k = 0; k < rows[1].size(); ++k) {
                if (k == c.column) continue;
                EXPECT_EQ(rows[1][k], plain_rows[1][k]);
            }
            ++written;
        }
    }
    EXPECT_EQ(written, 2 * 7 + 2 * 4 + 1);
    // The figures the user sees.
    const auto q = csv(run({"hw-flow", "D=0.3", "I=0.005", "C=120", "--format", "csv", "--unit", "Q=m3/d"}).out);
    EXPECT_EQ(q[1][3], "6963.693");
    const auto tiny = csv(run({"hw-flow", "D=0.001", "I=1e-12", "C=120", "--format", "csv", "--unit", "Q=m3/d"}).out);
    EXPECT_EQ(tiny[1][3], "1.2318744e-08");  // 1.4257806e-13 m3/s; not 1.2318744246897495e-08
}

TEST(CalcCommand, TextColumnsStayInLineWhateverTheUnits) {
    const Result r =
        run({"hw-flow", "D=0.001,0.3,3000", "I=1e-12,0.005", "C=120", "--unit", "Q=m3/d", "--unit", "D=km"});
    ASSERT_EQ(r.status, 0);
    const auto lines = veldor::e2e::lines_of(r.out);
    ASSERT_GE(lines.size(), 7u);
    // Every field right-aligned to the header's: each "ok" ends where
    // "status" does.
    const std::size_t status_end = lines[0].find("status") + 6;
    for (std::size_t i = 1; i < 7; ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(lines[i].find("ok") + 2, status_end);
        EXPECT_EQ(lines[i].find("   "), 0u);  // room to spare in the first column too
    }
}

TEST(CalcCommand, SweepsGiveEveryCombinationFirstNamedSlowest) {
    const Result r = run({"hw-flow", "C=100,120", "D=0.1:0.3:0.1", "I=0.005", "--format", "csv"});
    EXPECT_EQ(r.status, 0);
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 7u);
    const std::vector<std::pair<std::string, std::string>> expected = {{"0.1", "100"}, {"0.2", "100"}, {"0.3", "100"},
                                                                       {"0.1", "120"}, {"0.2", "120"}, {"0.3", "120"}};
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
        {"D=0.1:0.5:0.05", 9, "0.5"},     // 0.1 + 8 x 0.05 is 0.5 in double, give or take
        {"D=0.1:0.52:0.05", 9, "0.5"},    // 0.52 is less than half a step past 0.5
        {"D=0.1:0.53:0.05", 10, "0.55"},  // ... 0.53 is more
        {"D=0.5:0.1:-0.1", 5, "0.1"},     // downwards
        {"D=100:300:100mm", 3, "0.3"},    // the unit of the last part for all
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
    const Result bom = run({"hw-flow", "--input", "-", "--format", "csv"},
                           "\xEF\xBB\xBF"
                           "D,I,C\n0.3,0.005,120\n");
    EXPECT_EQ(bom.status, 0);
    // A condition not in the file comes from the command line.
    const Result mixed = run({"hw-flow", "--input", "-", "C=120", "--format", "csv"}, "D,I\n0.3,0.005\n");
    EXPECT_EQ(csv(mixed.out)[1][2], "120");
}

TEST(CalcCommand, AValueIsReadWholeOrRefused) {
    // Refused, as an argument, a list item, a CSV cell and a table's
    // condition: the fault names the value as given, invalid bytes as \xHH.
    struct Refused {
        std::string value, says;
    };
    const Refused refused[] = {
        {"300\x82\x8d\x82\x8d", "unreadable value \"300\\x82\\x8d\\x82\\x8d\""},  // Shift-JIS "300ｍｍ"
        {"1\xD9\xAB"
         "5",
         "unreadable value \"1\xD9\xAB"
         "5\""},  // Arabic decimal separator
        {"0\xF0\x9F\x98\x80.3", "unreadable value \"0\xF0\x9F\x98\x80.3\""},
        {"\xC2\xBD", "unreadable value \"\xC2\xBD\""},  // a vulgar half
        {"\xff\xfe", "unreadable value \"\\xff\\xfe\""},
        {"\xC0\xB0.3", "unreadable value \"\\xc0\\xb0.3\""},  // an overlong "0"
        {"0.3x", "unreadable value \"0.3x\""},
        {"", "no number in value \"\""},
        {"-", "no number in value \"-\""},
        {".", "no number in value \".\""},
        {"e5", "no number in value \"e5\""},
        {" mm", "unreadable value \" mm\""},  // a unit alone
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.says);
        for (const std::string& arg : {"D=" + c.value, "D=0.1," + c.value, "D=" + c.value + ",0.1"}) {
            const Result r = run({"hw-flow", arg, "I=0.005", "C=120"});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            ASSERT_EQ(r.faults.size(), 1u);
            EXPECT_EQ(r.faults[0].rfind("D: " + c.says, 0), 0u) << r.faults[0];
        }
        const Result f = run({"hw-flow", "--input", "cases.csv"}, "I,D,C\n0.005,\"" + c.value + "\",120\n");
        EXPECT_EQ(f.status, 2);
        ASSERT_EQ(f.faults.size(), 1u);
        EXPECT_NE(f.faults[0].find(c.says), std::string::npos) << f.faults[0];
        const Result t = run({"manning", "D=" + c.value, "n=0.013"}, "", true);
        EXPECT_EQ(t.status, 2);
        ASSERT_EQ(t.faults.size(), 1u);
        EXPECT_EQ(t.faults[0], "D: " + c.says);
    }
    // A list's or range's empty item: the fault says where.
    const Result trailing = run({"hw-flow", "D=0.1,", "I=0.005", "C=120"});
    ASSERT_EQ(trailing.faults.size(), 1u);
    EXPECT_EQ(trailing.faults[0], "D: no number in value \"\" in list \"0.1,\"");
    const Result range = run({"hw-flow", "D=0.1::0.1", "I=0.005", "C=120"});
    ASSERT_EQ(range.faults.size(), 1u);
    EXPECT_EQ(range.faults[0], "D: no number in value \"\" in range \"0.1::0.1\"");

    // Accepted as the prompt accepts them: the same record as D=0.3.
    const Result plain = run({"hw-flow", "D=0.3", "I=0.005", "C=120", "--format", "csv"});
    for (const std::string v : {"０．３", "３００ｍｍ", " 0.3 ", "0.3\xE3\x80\x80", "3E-1", "3D-1", "3d-1", "+0.3",
                                "0 . 3", "30cm", ".3", "0.3e", "3ｅ－１"}) {
        SCOPED_TRACE(v);
        const Result r = run({"hw-flow", "D=" + v, "I=0.005", "C=120", "--format", "csv"});
        EXPECT_EQ(r.status, 0) << (r.faults.empty() ? "" : r.faults[0]);
        EXPECT_EQ(r.out, plain.out);
    }
}

TEST(CalcCommand, KeptColumnsComeFirstUnchangedForEveryStatus) {
    // A name with a quote and a comma, one in Japanese, a field with a line
    // break; rows giving ok, a guard, a range and an error.
    const std::string input =
        "no,D [mm],\"区間 \"\"A\"\"\",Q,L\r\n"
        "P-1,100,北区,0.01,50\r\n"
        "\"P,2\",0,\"a\"\"b\",0.01,50\r\n"
        "P-3,400,\"two\nlines\",0.1,1000\r\n"
        "P-4,100,,-0.01,50\r\n";
    const Result r = run({"weston", "--input", "cases.csv", "--keep", "no,区間 \"A\"", "--format", "csv"}, input);
    EXPECT_EQ(r.status, 1);
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"no", "区間 \"A\"", "D [m]", "Q [m3/s]", "L [m]", "V [m/s]", "h [m]",
                                                 "status", "message"}));
    const std::vector<std::vector<std::string>> kept = {
        {"P-1", "北区"}, {"P,2", "a\"b"}, {"P-3", "two\nlines"}, {"P-4", ""}};
    const std::vector<std::string> statuses = {"ok", "guard", "range", "error"};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(statuses[i]);
        ASSERT_EQ(rows[i + 1].size(), rows[0].size());
        EXPECT_EQ(std::vector<std::string>(rows[i + 1].begin(), rows[i + 1].begin() + 2), kept[i]);
        EXPECT_EQ(rows[i + 1][7], statuses[i]);
    }
    // The same in JSON (keys in input order) and in text (one line each).
    const Result j = run({"weston", "--input", "cases.csv", "--keep", "区間 \"A\",no", "--format", "json"}, input);
    EXPECT_EQ(j.out.substr(0, j.out.find('\n')),
              "{\"no\":\"P-1\",\"区間 \\\"A\\\"\":\"北区\",\"D\":0.1,\"Q\":0.01,\"L\":50,\"V\":1.2732366,"
              "\"h\":0.76003796,\"status\":\"ok\",\"message\":\"\"}");
    const Result t = run({"weston", "--input", "cases.csv", "--keep", "no,区間 \"A\""}, input);
    const auto lines = veldor::e2e::lines_of(t.out);
    ASSERT_EQ(lines.size(), 5u);
    // Left-aligned to the widest cell, "two\x0alines" (12 columns; 北区 is 4).
    EXPECT_EQ(lines[0].rfind("no   区間 \"A\"      ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("P-1  北区" + std::string(10, ' ') + "  ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3].rfind("P-3  two\\x0alines  ", 0), 0u) << lines[3];
    // With a sweep, each row's texts stay with its cases.
    const Result sweep = run({"weston", "--input", "cases.csv", "L=10,20", "--keep", "no", "--format", "csv"},
                             "no,D,Q\nA,0.1,0.01\nB,0.2,0.01\n");
    const auto srows = csv(sweep.out);
    ASSERT_EQ(srows.size(), 5u);
    EXPECT_EQ(srows[1][0], "A");
    EXPECT_EQ(srows[2][0], "A");
    EXPECT_EQ(srows[3][0], "B");
    EXPECT_EQ(srows[3][3], "10");

    // Faults: a column neither a condition nor kept says --keep; a kept
    // name must be in the file once and not be a field of the records.
    struct Case {
        std::vector<std::string> args;
        std::string input, says;
    };
    const Case faults[] = {
        {{"--input", "cases.csv"},
         "no,D,Q,L\nA,1,1,1\n",
         "unknown quantity \"no\" for weston (conditions: D Q L; --keep"},
        {{"--input", "cases.csv", "--keep", "name"}, "no,D,Q,L\nA,1,1,1\n", "--keep name: no such column"},
        {{"--input", "cases.csv", "--keep", "no"}, "no,no,D,Q,L\nA,B,1,1,1\n", "two columns of that name"},
        {{"--input", "cases.csv", "--keep", "D"}, "D,Q,L\n1,1,1\n", "--keep D: the records have a field"},
        {{"--input", "cases.csv", "--keep", "status"}, "status,D,Q,L\nx,1,1,1\n", "--keep status: the records"},
        {{"--input", "cases.csv", "--keep", "no,"}, "no,D,Q,L\nA,1,1,1\n", "--keep needs column names"},
        {{"D=1", "Q=1", "L=1", "--keep", "no"}, "", "--keep names columns of --input"},
    };
    for (const Case& c : faults) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = {"weston"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result f = run(args, c.input);
        EXPECT_EQ(f.status, 2);
        EXPECT_EQ(f.out, "");
        ASSERT_EQ(f.faults.size(), 1u);
        EXPECT_NE(f.faults[0].find(c.says), std::string::npos) << f.faults[0];
    }
}

TEST(CalcCommand, SpreadsheetTextInAndOut) {
    const std::string comma =
        run({"weston", "--input", "cases.csv", "--format", "csv"}, "D [mm],L,Q [L/s]\n100,50,10\n200,100,20\n").out;
    ASSERT_EQ(csv(comma).size(), 3u);
    // Semicolons and tabs found from the header line; a delimiter inside a
    // quoted header name is no delimiter.
    struct In {
        std::vector<std::string> options;
        std::string input;
    };
    const In inputs[] = {
        {{}, "D [mm];L;Q [L/s]\r\n100;50;10\r\n200;100;20\r\n"},
        {{}, "D [mm]\tL\tQ [L/s]\n100\t50\t10\n200\t100\t20\n"},
        {{"--keep", "a,b"}, "\"a,b\";D [mm];L;Q [L/s]\n1;100;50;10\n2;200;100;20\n"},
        {{"--delimiter", ";"}, "D [mm];L;Q [L/s]\n100;50;10\n200;100;20\n"},
        {{"--delimiter", "tab"}, "D [mm]\tL\tQ [L/s]\n100\t50\t10\n200\t100\t20\n"},
        {{"--delimiter=,"}, "D [mm],L,Q [L/s]\n100,50,10\n200,100,20\n"},
    };
    for (const In& in : inputs) {
        SCOPED_TRACE(in.input);
        std::vector<std::string> args = {"weston", "--input", "cases.csv", "--format", "csv"};
        args.insert(args.end(), in.options.begin(), in.options.end());
        const Result r = run(args, in.input);
        EXPECT_EQ(r.status, 0) << (r.faults.empty() ? "" : r.faults[0]);
        auto rows = csv(r.out);
        if (!in.options.empty() && in.options[0] == "--keep") {
            for (auto& row : rows) row.erase(row.begin());
        }
        EXPECT_EQ(rows, csv(comma));
    }
    // Said outright, the delimiter wins over what the header suggests.
    const Result told =
        run({"weston", "--input", "cases.csv", "--delimiter", "tab", "--keep", "n,o", "--format", "csv"},
            "n,o\tD\tL\tQ\nx,y\t0.1\t50\t0.01\n");
    EXPECT_EQ(told.status, 0) << (told.faults.empty() ? "" : told.faults[0]);
    EXPECT_EQ(csv(told.out)[1][0], "x,y");

    // tsv: the CSV records with tabs, quoted where a field holds a tab.
    const Result tsv = run({"weston", "--input", "cases.csv", "--keep", "no", "--format", "tsv"},
                           "no,D,L,Q\n\"a\tb\",0.1,50,0.01\n\"c,d\",0,50,0.01\n");
    EXPECT_EQ(tsv.out,
              "no\tD [m]\tQ [m3/s]\tL [m]\tV [m/s]\th [m]\tstatus\tmessage\r\n"
              "\"a\tb\"\t0.1\t0.01\t50\t1.2732366\t0.76003796\tok\t\r\n"
              "c,d\t0\t0.01\t50\t\t\tguard\t***      ０で除算しました。Ｄを再入力   ***\r\n");
    std::string error;
    const auto back = cli::read_csv(tsv.out, error, '\t');
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ((*back)[1][0], "a\tb");
    EXPECT_EQ((*back)[2][0], "c,d");
    const Result table = run({"manning", "D=0.3", "n=0.013", "--format", "tsv"}, "", true);
    EXPECT_EQ(table.out.substr(0, table.out.find('\n')), "j\tD [m]\tn\tI\tV [m/s]\tQ [m3/s]\tstatus\tmessage\r");

    // A fault names the file's line: blank lines and a quoted line break
    // before it count.
    const Result at = run({"weston", "--input", "cases.csv", "--keep", "no"},
                          "no,D,L,Q\n\n\"two\nlines\",0.1,50,0.01\n\nx,0.1,50,zero\n");
    ASSERT_EQ(at.faults.size(), 1u);
    EXPECT_EQ(at.faults[0], "cases.csv: line 6, Q: unreadable value \"zero\"");
    const Result open = run({"weston", "--input", "cases.csv"}, "D,L,Q\n\n0.1,\"50\n\n");
    ASSERT_EQ(open.faults.size(), 1u);
    EXPECT_EQ(open.faults[0], "cases.csv: a quoted field never closed, from line 3");
}

// ===== The way out: records, options, progress =====

TEST(CalcCommand, EveryStatusHasItsRecordShapeInEveryFormat) {
    // Weston over four pipes: ok, the D guard, out of range, error 5
    // (a negative flow under the root of V); then error 11 (Q = 0) and
    // error 6 (a power past the single range) from other calculations.
    const std::string input = "D,Q,L\n0.1,0.01,50\n0,0.01,50\n0.4,0.1,1000\n0.2,-0.03,50\n";
    const std::string guard = "***      ０で除算しました。Ｄを再入力   ***";
    const std::string range = "***   Ｗeston 公式の適用範囲外です（摩擦係数が負）   ***";
    const std::string power = "引数が許される範囲ではありません(ERR=5) √Ｖ：Ｖ＝－0.95492744";
    const Result c = run({"weston", "--input", "cases.csv", "--format", "csv"}, input);
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.out,
              "D [m],Q [m3/s],L [m],V [m/s],h [m],status,message\r\n"
              "0.1,0.01,50,1.2732366,0.76003796,ok,\r\n"
              "0,0.01,50,,,guard," +
                  guard +
                  "\r\n"
                  "0.4,0.1,1000,0.7957729,-1.3446062,range," +
                  range +
                  "\r\n"
                  "0.2,-0.03,50,,,error," +
                  power + "\r\n");
    const Result j = run({"weston", "--input", "cases.csv", "--format", "json"}, input);
    EXPECT_EQ(
        j.out,
        "{\"D\":0.1,\"Q\":0.01,\"L\":50,\"V\":1.2732366,\"h\":0.76003796,\"status\":\"ok\",\"message\":\"\"}\n"
        "{\"D\":0,\"Q\":0.01,\"L\":50,\"V\":null,\"h\":null,\"status\":\"guard\",\"message\":\"" +
            guard +
            "\"}\n"
            "{\"D\":0.4,\"Q\":0.1,\"L\":1000,\"V\":0.7957729,\"h\":-1.3446062,\"status\":\"range\",\"message\":\"" +
            range +
            "\"}\n"
            "{\"D\":0.2,\"Q\":-0.03,\"L\":50,\"V\":null,\"h\":null,\"status\":\"error\",\"message\":\"" +
            power + "\"}\n");
    const Result t = run({"weston", "--input", "cases.csv"}, input);
    const auto lines = veldor::e2e::lines_of(t.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "          D [m]         Q [m3/s]            L [m]          V [m/s]            h [m]  status  message");
    EXPECT_EQ(lines[1], "            0.1             0.01               50        1.2732366       0.76003796      ok");
    // Empty results as blanks of their width, 15 each, two between fields.
    const std::string no_results(2 + 15 + 2 + 15 + 2 + 1, ' ');
    EXPECT_EQ(lines[2], "              0             0.01               50" + no_results + "guard  " + guard);
    EXPECT_EQ(lines[3],
              "            0.4              0.1             1000        0.7957729       -1.3446062   range  " + range);
    EXPECT_EQ(lines[4], "            0.2            -0.03               50" + no_results + "error  " + power);
    // Each error number the formulas raise, with its own text.
    const std::pair<std::vector<std::string>, std::string> errors[] = {
        {{"weston", "D=0.2", "Q=0", "L=50"}, "0 で除算しました(ERR=11)"},
        {{"hw-gradient", "D=1e-10", "Q=0.08", "C=120", "L=1"}, "計算結果がオーバーフローしました(ERR=6)"},
        {{"hw-flow", "D=0.3", "I=-0.005", "C=120"}, "引数が許される範囲ではありません(ERR=5)"},
    };
    for (const auto& [args, text] : errors) {
        SCOPED_TRACE(text);
        auto a = args;
        a.insert(a.end(), {"--format", "csv"});
        const Result r = run(a);
        EXPECT_EQ(r.status, 1);
        const auto rows = csv(r.out);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].end()[-2], "error");
        EXPECT_EQ(rows[1].back().rfind(text + " ", 0), 0u) << rows[1].back();
    }
}

TEST(CalcCommand, OptionsAndValuesSpelledEitherWay) {
    const Result plain = run({"hw-flow", "D=0.3", "I=0.005", "C=120", "--format", "csv", "--unit", "Q=L/s"});
    ASSERT_EQ(plain.status, 0);
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"hw-flow", "D=0.3", "I=0.005", "C=120", "--format=csv", "--unit=Q=L/s"},
             std::vector<std::string>{"--format", "csv", "hw-flow", "--unit", "Q=L/s", "C=120", "I=0.005", "D=0.3"},
             // the sign of an exponent next to a unit
             std::vector<std::string>{"hw-flow", "D=3e+2mm", "I=5e-1%", "C=1.2E2", "--format", "csv", "--unit",
                                      "Q=L/s"},
             std::vector<std::string>{"hw-flow", "D=3e-1m", "I=5e0‰", "C=12e1", "--format", "csv", "--unit", "Q=L/s"},
             std::vector<std::string>{"hw-flow", "D=3D-4km", "I=0.5d-2", "C=120", "--format", "csv", "--unit", "Q=L/s"},
         }) {
        SCOPED_TRACE(args[1]);
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << (r.faults.empty() ? "" : r.faults[0]);
        EXPECT_EQ(r.out, plain.out);
    }
    // An option's value is not a quantity, nor a quantity an option.
    EXPECT_EQ(run({"hw-flow", "D=0.3", "I=0.005", "C=120", "--format="}).status, 2);
    EXPECT_EQ(run({"hw-flow", "D=0.3", "I=0.005", "C=120", "--format", "--unit", "Q=L/s"}).status, 2);
    // A row longer than its header, like a shorter one, is refused.
    const Result longer = run({"hw-flow", "--input", "cases.csv"}, "D,I,C\n0.3,0.005,120,7\n");
    EXPECT_EQ(longer.status, 2);
    ASSERT_EQ(longer.faults.size(), 1u);
    EXPECT_EQ(longer.faults[0], "cases.csv: line 2 has 4 fields, the header 3");
}

TEST(CalcCommand, TheProgressLineComesEvery65536CasesWithTheTotal) {
    cli::Io io;
    std::string out;
    io.out = [&](std::string_view s) { out += s; };
    io.fault = [](std::string_view) {};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    io.progress = [&](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); };
    // 2 x 100001 cases.
    const std::vector<std::string> args = {"hw-flow", "D=0.1,0.2", "I=0.001:0.101:0.000001",
                                           "C=120",   "--format",  "csv"};
    EXPECT_EQ(cli::calc_command(args, io), 0);
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
        {65536, 200002}, {131072, 200002}, {196608, 200002}};
    EXPECT_EQ(calls, expected);
    // None for a short run.
    calls.clear();
    EXPECT_EQ(cli::calc_command(std::vector<std::string>{"hw-flow", "D=0.1", "I=0.005", "C=120"}, io), 0);
    EXPECT_TRUE(calls.empty());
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
    EXPECT_EQ(r.faults[0], "cases.csv: line 3, D [mm]: unreadable value \"1\\x0a\"x\"");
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
        {{"hw-flow", "D=1", "I=1", "C=1", "--unit", "V=m/s"}, "", "not a quantity of hw-flow"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--unit", "D=L/s"}, "", "unknown unit"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--unit", "C="}, "", "unknown unit"},
        {{"hw-flow", "--input", "missing.csv"}, "", "cannot read missing.csv"},
        {{"hw-flow", "--input", "cases.csv"}, "D,I,C\n1,2\n", "cases.csv: line 2 has 2 fields, the header 3"},
        {{"hw-flow", "--input", "cases.csv", "--delimiter", "|"}, "D,I,C\n1,2,3\n", "unknown delimiter"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--delimiter", ";"}, "", "--delimiter is that of --input"},
        {{"hw-flow", "--input", "cases.csv"}, "D,I\n1,2\n", "missing condition C"},
        {{"hw-flow", "--input", "cases.csv"}, "D [in],I,C\n1,2,3\n", "unknown unit"},
        {{"hw-flow", "--input", "cases.csv"}, "D,I,C\n1,\"2,3\n", "never closed"},
        {{"hw-flow", "--input", "cases.csv"}, "D,I,C\n", "no cases"},
        {{"hw-flow", "--input", "cases.csv", "D=1"}, "D,I,C\n1,2,3\n", "D given twice"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--format", "csv", "--format=json"}, "", "--format given twice"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--format=csv", "--format=csv"}, "", "--format given twice"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--digits=full", "--digits", "screen"}, "", "--digits given twice"},
        {{"hw-flow", "D=1", "I=1", "C=1", "--unit", "Q=L/s", "--unit=Q=m3/h"}, "", "--unit Q given twice"},
        {{"hw-flow", "--input", "cases.csv", "--delimiter", ";", "--delimiter=tab"},
         "D;I;C\n1;2;3\n",
         "--delimiter given twice"},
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
        {{"hw\xc2\x9b"
          "6n\x7f\xff"},
         false,
         "unknown calculation \"hw\\u009b6n\\x7f\\xff\" (veldor calc --list shows them)"},
        {{"kutter", "D=1", "n=1", "x\x1b]0;T\a=1"},
         true,
         "unknown quantity \"x\\x1b]0;T\\x07\" for table (D n I0 p k)"},
        {{"hw-flow", "D=0:1:1e-7", "I=0:1:1e-7", "C=0:1:1e-7"},
         false,
         "too many cases (1000000300000030000001; at most 100000000)"},
        {{"hw-flow", "D=1:1e12:1", "I=1:1e12:1", "C=1:1e12:1"},
         false,
         "too many cases (1000000000000000000000000000000000000; at most 100000000)"},
        {{"hw-gradient", "D=1:1e12:1", "Q=1:1e12:1", "C=1:1e12:1", "L=1:1e12:1"},
         false,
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
        // The two blanks after the name keep a longer name that merely begins with this one from
        // matching. The meanings are then looked for from this position onwards.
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
    const auto screen =
        veldor::e2e::run_here("mirtas", fkey(1) + "0.3\n" + fkey(4) + "3\n" + fkey(6) + "0.013\n" + fkey(7) + "MANN\n");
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
    // The guard is tested once for the whole table, so there is the header and a single record
    // instead of one record for each gradient. In a table record the row number j comes first,
    // which puts the status in column 6 and the message in column 7.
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
    // The gradient of row 4 in single precision, 0.003 - 4 x 0.001 with its roundings.
    EXPECT_EQ(rows[4][7],
              std::string(veldor::error_message(veldor::err::kBadArgument)) + " Ｉ^(1/2)：Ｉ＝－0.0010000002");
}

TEST(TableCommand, TheCsvFunctionWritesWhatTheCommandWrites) {
    std::string rows;
    const int status = cli::write_table_csv(veldor::gradient_table::Method::Kutter, 0.2f, 0.012f, 0.001f, 0.002f, 5.0f,
                                            [&](std::string_view s) { rows += s; });
    const Result r = run({"kutter", "D=0.2", "n=0.012", "I0=0.001", "p=0.002", "k=5", "--format", "csv"}, "", true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rows, r.out);
    EXPECT_EQ(csv(rows).size(), 6u);
}

}  // namespace
