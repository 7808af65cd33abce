// The reminder line under every calculator and conversion screen: steady
// red while the results belong to the conditions shown, blinking red from a
// condition's entry until the next compute or clear. Checked on the
// console model at each wait at the selection line, and through the
// terminal renderer with colours switched off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calculators/calculators.h"
#include "console/screen_text.h"
#include "console/sjis.h"
#include "conversions/conversion_screens.h"
#include "mirtas/gradient_table.h"
#include "posix/terminal_backend.h"
#include "screen_kit/calc_screen.h"
#include "scripted_backend.h"
#include "terminal_emulator.h"

namespace veldor {
namespace {

constexpr int kSteady = 4;
constexpr int kBlinking = 20;

// The reminder's colour each time the screen waits at its selection line
// (the reminder is the row above the prompt).
class ReminderWatch : public testing::ScriptedBackend {
public:
    std::vector<int> colours;
    void show(const Screen& s, Moment m) override {
        testing::ScriptedBackend::show(s, m);
        if (m != Moment::InputWait) return;
        const int r = s.cursor_row() - 1;
        if (r < 1 || line_text(s, r) != "        （[Ｆ・７]計算キーは必ず押してください。）") return;
        colours.push_back(s.cell(r, 9).colour);
    }
};

std::vector<int> reminder_colours(const CalcScreen& screen, const std::string& typed, Values v = {}) {
    ReminderWatch backend;
    backend.type(sjis::from_utf8(typed));
    testing::RecordingStarter starter;
    std::string printed;
    Console con(
        backend, [&printed] { return std::make_unique<testing::StringSink>(printed); }, starter, "VELDOR");
    try {
        enter_screen(con, screen, v);
    } catch (const ProgramExit&) {
        // the typed keys have run out
    }
    return backend.colours;
}

TEST(Reminder, BlinksFromAnEntryUntilComputeOrClear) {
    struct Case {
        const char* name;
        const CalcScreen& screen;
        std::string typed;
        std::vector<int> colours;  // at the first selection line, then after each action
    };
    const Case cases[] = {
        {"entry, compute", calculators::hw_flow(), "1\n0.3\n7\n", {kSteady, kBlinking, kSteady}},
        {"the same value again counts",
         calculators::hw_flow(),
         "1\n0.3\n7\n1\n0.3\n",
         {kSteady, kBlinking, kSteady, kBlinking}},
        {"entry, clear", calculators::hw_flow(), "3\n0.005\n8\n", {kSteady, kBlinking, kSteady}},
        {"a print or an empty line changes nothing",
         calculators::hw_flow(),
         "1\n0.3\n9\n\n7\n9\n",
         {kSteady, kBlinking, kBlinking, kBlinking, kSteady, kSteady}},
        // n = 0: the guard's message, nothing computed, still out of date
        {"a guarded compute",
         calculators::manning(),
         "1\n0.2\n7\n6\n0.013\n7\n",
         {kSteady, kBlinking, kBlinking, kBlinking, kSteady}},
        // C = 0 to a negative power: the error, a key, and the results as before
        {"a failed compute", calculators::hw_diameter(), "2\n0.1\n7\nx", {kSteady, kBlinking, kBlinking}},
        {"a conversion screen",
         conversions::diameter_for_length(),
         "1\n0.2\n2\n100\n3\n300\n7\n",
         {kSteady, kBlinking, kBlinking, kBlinking, kSteady}},
        // its tables go below the screen: nothing on it goes out of date
        {"MIRTAS's input screen", gradient_table::input_screen(), "1\n0.2\n", {kSteady, kSteady}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reminder_colours(c.screen, c.typed), c.colours);
    }
}

// Without colours (NO_COLOR) the blinking reminder still blinks.
TEST(Reminder, BlinksOnATerminalWithoutColours) {
    TermCaps caps = load_term_caps("xterm", -1);
    ASSERT_FALSE(caps.blink.empty());
    caps.fg = caps.bg = {};  // as NO_COLOR leaves them
    Screen s(25);
    s.set_cursor(20, 1);
    s.set_colour(kBlinking);
    s.write(sjis::lit("        （[Ｆ・７]計算キーは必ず押してください。）   "));
    s.set_cursor(21, 1);
    s.set_colour(kSteady);
    s.write(sjis::lit("steady"));
    Front front;
    front.invalidate(s.rows());
    testing::Emu emu(25, 80);
    emu.feed(caps.clear + render_diff(s, front, caps, {25, 80}));
    EXPECT_TRUE(emu.at(19, 9).blink);
    EXPECT_EQ(emu.at(19, 9).fg, 39);  // no colour sent
    EXPECT_FALSE(emu.at(20, 0).blink);
}

}  // namespace
}  // namespace veldor
