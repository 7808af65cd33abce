// The fields a form tells its backend about: on every screen drawn from its
// tables, each condition and result of the screen has a place whose cells
// show that quantity's value as the screen rounds it, and the value given
// is the quantity's own, every digit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "calculators/calculators.h"
#include "catalogue/screen_registry.h"
#include "console/sjis.h"
#include "screen_kit/calc_screen.h"
#include "scripted_backend.h"

namespace veldor {
namespace {

class SpotWatch : public testing::ScriptedBackend {
public:
    std::vector<FieldSpot> spots;    // the last list told
    std::vector<std::string> texts;  // the cells of each, at the wait after it
    int lists = 0;
    std::vector<Computed> computes;  // of each list told after a compute
    void fields_shown(std::uint16_t, std::span<const FieldSpot> fields, Computed computed) override {
        spots.assign(fields.begin(), fields.end());
        ++lists;
        if (computed != Computed::Not) computes.push_back(computed);
    }
    void show(const Screen& s, Moment m) override {
        testing::ScriptedBackend::show(s, m);
        if (m != Moment::InputWait) return;
        texts.clear();
        for (const FieldSpot& f : spots) {
            std::string t;
            for (int c = f.col; c < f.col + f.width; ++c) t += static_cast<char>(s.cell(f.row, c).b0);
            texts.push_back(t);
        }
    }
};

SpotWatch run_screen(const CalcScreen& screen, const std::string& typed) {
    SpotWatch backend;
    backend.type(sjis::from_utf8(typed));
    testing::RecordingStarter starter;
    std::string printed;
    Console con(
        backend, [&printed] { return std::make_unique<testing::StringSink>(printed); }, starter, "VELDOR");
    Values v{};
    try {
        enter_screen(con, screen, v);
    } catch (const ProgramExit&) {
        // the typed keys have run out
    }
    return backend;
}

// The cells read as a number are the value rounded to their decimals.
void expect_shows(const std::string& text, float value, const std::string& what) {
    char* end = nullptr;
    const double shown = std::strtod(text.c_str(), &end);
    ASSERT_NE(end, text.c_str()) << what << ": \"" << text << "\" is no number";
    const std::size_t point = text.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    EXPECT_LE(std::fabs(shown - static_cast<double>(value)), 0.5 * std::pow(10.0, -decimals) + 1e-9)
        << what << ": \"" << text << "\" for " << value;
}

TEST(FieldSpots, EveryQuantityOfEveryTableDrawnScreenHasItsPlace) {
    int told = 0;
    for (const registry::ScreenEntry& e : registry::screens()) {
        const SpotWatch w = run_screen(e.screen(), "");
        if (e.screen().draw_body != nullptr) continue;  // drawn by its own hook: no places told
        ++told;
        std::set<int> placed;
        for (std::size_t i = 0; i < w.spots.size(); ++i) {
            placed.insert(w.spots[i].quantity);
            expect_shows(w.texts.at(i), w.spots[i].value.value(),
                         std::string(e.name) + " quantity " + std::to_string(w.spots[i].quantity));
        }
        for (const auto* list : {&e.conditions, &e.results})
            for (const registry::QuantityInfo& q : *list)
                EXPECT_TRUE(placed.count(q.index)) << e.name << ": no place for " << q.symbol;
    }
    EXPECT_GE(told, 5);
}

TEST(FieldSpots, AComputedFlowGivesEveryDigitWhereTheScreenShowsFour) {
    const SpotWatch w = run_screen(calculators::hw_flow(), "1\n0.3\n3\n0.005\n4\n120\n7\n");
    bool found = false;
    for (std::size_t i = 0; i < w.spots.size(); ++i) {
        if (w.texts[i] != " 0.0806") continue;
        found = true;
        EXPECT_EQ(w.spots[i].value.value(), 0.080598295f);
    }
    EXPECT_TRUE(found) << "no place showing the flow";
    // The form is drawn afresh at each pass: the list goes with the screen
    // (an empty one at each clearing) and comes again.
    EXPECT_GT(w.lists, 4);
    EXPECT_EQ(w.computes, std::vector<Computed>{Computed::Ok});
}

TEST(FieldSpots, TheFormAfterAComputeTellsHowItEnded) {
    // An overflow is a numbered error (its report waits for a key, x);
    // the flow case then computes; clear tells nothing.
    const SpotWatch w =
        run_screen(calculators::hw_flow(), "1\n1E30\n3\n1E30\n4\n1E30\n7\nx1\n0.3\n3\n0.005\n4\n120\n7\n8\n");
    EXPECT_EQ(w.computes, (std::vector<Computed>{Computed::Error, Computed::Ok}));
}

}  // namespace
}  // namespace veldor
