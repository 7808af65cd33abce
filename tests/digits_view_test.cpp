// Ctrl-E over a calculator or conversion screen: every digit of each
// condition and result, in its unit and the others of its kind; any key
// closes it and leaves the screen as it was. In this process on the
// scripted backend (the same keys and dumps as the headless mode).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/digits_view.h"
#include "catalogue/units.h"
#include "e2e_support.h"
#include "screen_kit/calc_screen.h"

using veldor::e2e::fkey;
using veldor::e2e::lines_of;
using Run = veldor::e2e::Run;
using veldor::e2e::run_here;

namespace {

constexpr const char* kCtrlE = "\x05";
const std::string kHeading = "        全桁表示（単精度の値の最短の十進表記）　なにかキーを押すと戻ります。";

bool has_line(const std::string& dump, const std::string& line) {
    for (const std::string& l : lines_of(dump))
        if (l == line) return true;
    return false;
}

int view_dump(const ::Run& r) {
    for (std::size_t i = 0; i < r.dumps.size(); ++i)
        if (has_line(r.dumps[i], kHeading)) return static_cast<int>(i);
    return -1;
}

// The flow screen with a 50 mm pipe, I = 0.01, C = 110, computed.
const std::string kFlow = "1\n1\n0.05\n3\n0.01\n4\n110\n7\n";

TEST(DigitsView, FlowScreenShowsEveryDigitAndTheOtherUnits) {
    const ::Run r = run_here("veldor", kFlow + kCtrlE + "x" + fkey(10) + fkey(10));
    const int at = view_dump(r);
    ASSERT_GT(at, 0);
    const std::string& view = r.dumps[static_cast<std::size_t>(at)];
    // The screen shows Q as 0.0010; the command line writes the same
    // single as 0.0009650629.
    for (const char* line : {
             "        Ｄ：管内径                      0.05 m",
             "              ＝ 50 mm   ＝ 5 cm   ＝ 5e-05 km",
             "        Ｉ：動水勾配（ｈ／Ｌ）          0.01",
             "              ＝ 1 %   ＝ 10 ‰",
             "        Ｃ：流速係数                    110",
             "        Ｑ：流量                        0.0009650629 m3/s",
             "              ＝ 0.9650629 L/s   ＝ 57.903774 L/min   ＝ 0.057903774 m3/min",
             "              ＝ 3.4742265 m3/h   ＝ 83.38143 m3/d   ＝ 965.0629 cm3/s",
         })
        EXPECT_TRUE(has_line(view, line)) << line << "\n" << view;
    // Closed by the key: the screen exactly as before it, the key not typed.
    ASSERT_LT(static_cast<std::size_t>(at + 1), r.dumps.size());
    EXPECT_EQ(r.dumps[static_cast<std::size_t>(at + 1)], r.dumps[static_cast<std::size_t>(at - 1)]);
    EXPECT_EQ(r.status, 0);
}

TEST(DigitsView, ConversionScreenShowsItsQuantities) {
    // Conversion 9: Q1 = 0.1 m3/s in a 300 mm pipe, as a 200 mm one.
    const ::Run r = run_here(
        "veldor", "N\n9\n1\n0.1\n2\n0.3\n3\n0.2\n7\n" + std::string(kCtrlE) + "\n" + fkey(10) + "B\n" + fkey(10));
    const int at = view_dump(r);
    ASSERT_GT(at, 0);
    const std::string& view = r.dumps[static_cast<std::size_t>(at)];
    const std::vector<std::string> lines = lines_of(view);
    // Every quantity of the conversion, conditions then results, by name.
    std::vector<std::string> names;
    for (const std::string& l : lines)
        if (l.rfind("        ", 0) == 0 && l.find("：") != std::string::npos)
            names.push_back(l.substr(8, l.find("：") - 8));
    EXPECT_EQ(names, (std::vector<std::string>{"Ｑ1", "ｄ1", "ｄ2", "Ｑ2"})) << view;
    EXPECT_TRUE(has_line(view, "              ＝ 100 L/s   ＝ 6000 L/min   ＝ 6 m3/min   ＝ 360 m3/h")) << view;
    EXPECT_EQ(r.dumps[static_cast<std::size_t>(at + 1)], r.dumps[static_cast<std::size_t>(at - 1)]);
}

// Every screen of the catalogue shows its view: its conditions, then its
// results, each by name.
TEST(DigitsView, OnEveryCalculatorAndConversion) {
    for (const veldor::registry::ScreenEntry& e : veldor::registry::screens()) {
        SCOPED_TRACE(e.name);
        const bool main = e.menu == veldor::registry::MenuPlace::Main;
        const std::string open = main ? std::to_string(e.number) + "\n"
                                      : "N\n" + (e.number <= 3 ? fkey(e.number) : std::to_string(e.number) + "\n");
        const ::Run r = run_here("veldor", open + kCtrlE + "x");
        const int at = view_dump(r);
        ASSERT_GT(at, 0);
        std::vector<std::string> names;
        for (const std::string& l : lines_of(r.dumps[static_cast<std::size_t>(at)]))
            if (l.rfind("        ", 0) == 0 && l.find("：") != std::string::npos)
                names.push_back(l.substr(l.find("：") + 3, l.find("  ", 8) - l.find("：") - 3));
        std::vector<std::string> meanings;
        for (const auto& q : e.conditions) meanings.emplace_back(q.meaning);
        for (const auto& q : e.results) meanings.emplace_back(q.meaning);
        EXPECT_EQ(names, meanings);
        EXPECT_EQ(r.dumps[static_cast<std::size_t>(at + 1)], r.dumps[static_cast<std::size_t>(at - 1)]);
    }
}

TEST(DigitsView, TokyoQuantitiesInTheScreensCentimetres) {
    veldor::Values v{};
    const veldor::registry::ScreenEntry& tokyo = *veldor::registry::by_name("tokyo");
    v[static_cast<std::size_t>(tokyo.conditions[0].index)] = veldor::Single(30.0f);     // D, cm
    v[static_cast<std::size_t>(tokyo.conditions[1].index)] = veldor::Single(50000.0f);  // Q, cm3/s
    const std::vector<std::string> lines = veldor::digits_view_lines(tokyo, v);
    auto has = [&](const std::string& l) {
        for (const std::string& x : lines)
            if (x == l) return true;
        return false;
    };
    EXPECT_TRUE(has("        Ｄ：管内径                      30 cm"));
    EXPECT_TRUE(has("              ＝ 0.3 m   ＝ 300 mm   ＝ 3e-04 km"));
    EXPECT_TRUE(has("        Ｑ：流量                        50000 cm3/s"));
    EXPECT_TRUE(has("              ＝ 0.05 m3/s   ＝ 50 L/s   ＝ 3000 L/min   ＝ 3 m3/min"));
    EXPECT_TRUE(has("              ＝ 180 m3/h   ＝ 4320 m3/d"));
}

// A value in another unit of its kind: a power of ten apart, the same
// shortest digits with the point moved (0.1 m3/s is 1e+05 cm3/s, not the
// 100000.0015 that the single 0.1 times a million is); otherwise rounded
// once in single precision, then shortest.
TEST(Units, AValueInAnotherUnitOfItsKind) {
    using veldor::registry::Dimension;
    using veldor::registry::unit_named;
    const struct {
        float v;
        Dimension d;
        const char* from;
        const char* to;
        const char* text;
    } cases[] = {
        {0.05f, Dimension::Length, "m", "mm", "50"},
        {0.05f, Dimension::Length, "m", "km", "5e-05"},
        {30.0f, Dimension::Length, "cm", "m", "0.3"},
        {-0.25f, Dimension::Length, "m", "cm", "-25"},
        {0.0f, Dimension::Length, "m", "mm", "0"},
        {0.1f, Dimension::Flow, "m3/s", "cm3/s", "1e+05"},
        {50000.0f, Dimension::Flow, "cm3/s", "L/s", "50"},
        {0.0009650629f, Dimension::Flow, "m3/s", "m3/h", "3.4742265"},
        {3600.0f, Dimension::Flow, "m3/h", "L/s", "1000"},
        {1.0f, Dimension::Flow, "m3/s", "m3/d", "86400"},
        {0.005f, Dimension::Gradient, "", "‰", "5"},
        {0.005f, Dimension::Gradient, "", "%", "0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        const auto* from = unit_named(c.d, c.from);
        const auto* to = unit_named(c.d, c.to);
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        EXPECT_EQ(veldor::registry::value_in(c.v, *from, *to), c.text);
    }
    EXPECT_EQ(veldor::registry::base_unit_of(Dimension::Coefficient), nullptr);
    EXPECT_EQ(veldor::registry::base_unit_of(Dimension::Count), nullptr);
}

// Any key closes the view and is taken by it: the screen comes back as it
// was, and the key does not reach the prompt (F7 or 7 there would compute).
TEST(DigitsView, EveryKeyClosesItAndIsTaken) {
    const struct {
        const char* what;
        std::string key;
    } closers[] = {
        {"a letter", "x"},
        {"a digit", "7"},
        {"Enter", "\n"},
        {"a function key", fkey(7)},
        {"Esc then a digit",
         "\x1b"
         "7"},
        {"Backspace", "\x7f"},
        {"Ctrl-T", "\x14"},
        {"Ctrl-E", kCtrlE},
        {"the cursor up", "\x1b[A"},
        {"a full-width character", "あ"},
        {"a lone Esc", "\x1b"},
    };
    // D, I and C entered but not computed: a compute would change Q.
    const std::string before = "1\n1\n0.05\n3\n0.01\n4\n110\n";
    for (const auto& c : closers) {
        SCOPED_TRACE(c.what);
        const ::Run r = run_here("veldor", before + kCtrlE + c.key + "\n" + fkey(10) + fkey(10));
        const int at = view_dump(r);
        ASSERT_GT(at, 0);
        const std::string& shown = r.dumps[static_cast<std::size_t>(at - 1)];
        EXPECT_EQ(r.dumps[static_cast<std::size_t>(at + 1)], shown);
        // The empty line after it redraws the same screen: nothing computed.
        EXPECT_EQ(r.dumps[static_cast<std::size_t>(at + 2)], shown);
        EXPECT_EQ(r.status, 0);
    }
}

TEST(DigitsView, AtANumberPromptTheTypedLineGoesOn) {
    // Half a value typed, the view shown and closed, the rest typed.
    const ::Run r = run_here("veldor", "1\n1\n0.0" + std::string(kCtrlE) + "x5\n" + kCtrlE + "x" + fkey(10) + fkey(10));
    const int first = view_dump(r);
    ASSERT_GT(first, 0);
    // Back as it was when Ctrl-E came: the half value still on its line.
    EXPECT_TRUE(has_line(r.dumps[static_cast<std::size_t>(first + 1)], "        管径Ｄ（ｍ）を入力  ? 0.0"));
    bool shown = false;
    for (std::size_t i = static_cast<std::size_t>(first) + 1; i < r.dumps.size(); ++i)
        shown |= has_line(r.dumps[i], "        Ｄ：管内径                      0.05 m");
    EXPECT_TRUE(shown) << "the value typed across the view is 0.05";
}

TEST(DigitsView, TheEndOfInputInTheViewEndsTheProgram) {
    const ::Run r = run_here("veldor", kFlow + kCtrlE);
    EXPECT_GT(view_dump(r), 0);
    EXPECT_EQ(r.status, 0);
}

TEST(DigitsView, NotOnTheMenus) {
    const ::Run r = run_here("veldor", std::string(kCtrlE) + "N\n" + kCtrlE + fkey(10) + fkey(10));
    EXPECT_EQ(view_dump(r), -1);
}

}  // namespace
