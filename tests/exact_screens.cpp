#include "exact_screens.h"

#include <stdexcept>

#include "calculators/calculators.h"
#include "console/line_parse.h"
#include "conversions/conversion_screens.h"
#include "gradient_table/gradient_table.h"
#include "scripted_backend.h"

namespace veldor::exact {

namespace {

namespace calc = veldor::calculators;
namespace conv = veldor::conversions;
namespace table = veldor::gradient_table;

// Where each screen keeps its results among its quantities: the order of
// the quantities in the screen's own file.
struct Results {
    const char* name;
    const CalcScreen& (*screen)();
    std::vector<std::pair<const char*, int>> results;
};

const std::vector<Results>& screens() {
    static const std::vector<Results> all = {
        {"hw_flow", calc::hw_flow, {{"Q", 3}}},
        {"hw_diameter", calc::hw_diameter, {{"D", 3}}},
        {"hw_gradient", calc::hw_gradient, {{"I", 4}, {"h", 5}}},
        {"hw_coefficient", calc::hw_coefficient, {{"C", 3}}},
        {"hw_velocity", calc::hw_velocity, {{"V", 3}}},
        {"weston", calc::weston, {{"V", 3}, {"h", 4}}},
        {"tokyo", calc::tokyo, {{"h", 3}}},
        {"manning", calc::manning, {{"V", 3}, {"Q", 4}}},
        {"kutter", calc::kutter, {{"Num", 3}, {"Root", 4}, {"Den", 5}, {"V", 6}, {"Q", 7}}},
        {"merge_parallel", conv::merge_parallel, {{"d2", 1}}},
        {"split_parallel", conv::split_parallel, {{"d2", 1}}},
        {"split_count", conv::split_count, {{"n", 2}}},
        {"merge_two", conv::merge_two, {{"D", 3}}},
        {"length_for_diameter", conv::length_for_diameter, {{"L2", 3}}},
        {"diameter_for_length", conv::diameter_for_length, {{"d2", 1}}},
        {"head_loss_for_diameter", conv::head_loss_for_diameter, {{"h2", 3}}},
        {"diameter_for_head_loss", conv::diameter_for_head_loss, {{"d2", 1}}},
        {"flow_for_diameter", conv::flow_for_diameter, {{"Q2", 3}}},
        {"diameter_for_flow", conv::diameter_for_flow, {{"d2", 1}}},
    };
    return all;
}

// The quantity that condition key `key` of the screen fills.
int quantity_of(const CalcScreen& screen, int key) {
    if (key < 1 || key > 10) throw std::invalid_argument("no key " + std::to_string(key));
    const CalcKey& k = screen.keys[static_cast<std::size_t>(key - 1)];
    if (k.action != KeyAction::Condition) throw std::invalid_argument("key " + std::to_string(key) + " is no condition key");
    return k.quantity;
}

void fill(const CalcScreen& screen, const Typed& typed, Values& v) {
    for (const auto& [key, value] : typed) v[static_cast<std::size_t>(quantity_of(screen, key))] = value;
}

// A result read from a quantity no condition key fills, so that a result
// index gone stale with the screen's file cannot read back an input.
float result(const CalcScreen& screen, const Values& v, int q) {
    for (const CalcKey& k : screen.keys) {
        if (k.action == KeyAction::Condition && k.quantity == q) throw std::logic_error("a result read from an input");
    }
    return v[static_cast<std::size_t>(q)].value();
}

// The table action on a console of its own: the method chosen by its
// label, any key after the table. The last row stays in the values.
std::map<std::string, float> table_rows(const char* method, const Typed& typed) {
    const CalcScreen& screen = table::input_screen();
    Values v{};
    fill(screen, typed, v);
    testing::Rig rig;
    rig.backend.type(method);
    rig.backend.type("\n ");
    table::screen_table(rig.con, screen, v);
    if (v[table::limit] < 1.0f) return {};  // guarded, or no row
    return {{"I", v[table::I].value()}, {"V", v[table::V].value()}, {"Q", v[table::Q].value()}};
}

}  // namespace

std::vector<std::string> screen_names() {
    std::vector<std::string> names;
    for (const Results& s : screens()) names.emplace_back(s.name);
    names.emplace_back("table_manning");
    names.emplace_back("table_kutter");
    return names;
}

std::map<std::string, float> compute(std::string_view name, const Typed& typed) {
    if (name == "table_manning") return table_rows("MANN", typed);
    if (name == "table_kutter") return table_rows("KUTT", typed);
    for (const Results& s : screens()) {
        if (name != s.name) continue;
        const CalcScreen& screen = s.screen();
        Values v{};
        fill(screen, typed, v);
        screen.formula(v);
        std::map<std::string, float> out;
        for (const auto& [symbol, q] : s.results) out[symbol] = result(screen, v, q);
        return out;
    }
    throw std::invalid_argument("no screen " + std::string(name));
}

float typed_value(std::string_view text) {
    const NumberResult r = parse_number_line(text);
    if (r.status != NumberStatus::Ok) throw std::invalid_argument("not a number: " + std::string(text));
    return r.value;
}

}  // namespace veldor::exact
