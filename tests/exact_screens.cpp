#include "exact_screens.h"

#include <span>
#include <stdexcept>

#include "catalogue/screen_registry.h"
#include "console/line_parse.h"
#include "mirtas/gradient_table.h"
#include "scripted_backend.h"

namespace veldor::exact {

namespace {

namespace calc = veldor::calculators;
namespace table = veldor::gradient_table;

// A quantity filled from the typed values must be one a condition key of
// the screen fills, so that the test reaches the formula as a user does.
void check_condition(const CalcScreen& screen, int q) {
    for (const CalcKey& k : screen.keys) {
        if (k.action == KeyAction::Condition && k.quantity == q) return;
    }
    throw std::logic_error("quantity " + std::to_string(q) + " is filled by no condition key");
}

int index_of(std::span<const registry::QuantityInfo> list, std::string_view symbol) {
    for (const registry::QuantityInfo& q : list) {
        if (symbol == q.symbol) return q.index;
    }
    throw std::invalid_argument("no quantity " + std::string(symbol));
}

// The table action on a console of its own: the method chosen by its
// label, any key after the table. The last row stays in the values.
std::map<std::string, float> table_rows(const char* method, const Typed& typed) {
    using Q = table::Quantity;
    const CalcScreen& screen = table::input_screen();
    Values values{};
    ValuesOf<Q> tv(values);
    const std::pair<const char*, Q> inputs[] = {{"D", Q::D}, {"I0", Q::I0}, {"k", Q::k}, {"p", Q::p}, {"n", Q::n}};
    for (const auto& [symbol, value] : typed) {
        bool known = false;
        for (const auto& [name, q] : inputs) {
            if (symbol != name) continue;
            check_condition(screen, index(q));
            tv[q] = value;
            known = true;
        }
        if (!known) throw std::invalid_argument("no quantity " + symbol);
    }
    testing::Rig rig;
    rig.backend.type(method);
    rig.backend.type("\n ");
    table::screen_table(rig.con, screen, values);
    if (tv[Q::limit] < 1.0f) return {};  // guarded, or no row
    return {{"I", tv[Q::I].value()}, {"V", tv[Q::V].value()}, {"Q", tv[Q::Q].value()}};
}

}  // namespace

std::vector<std::string> screen_names() {
    std::vector<std::string> names;
    for (const registry::ScreenEntry& e : registry::screens()) names.emplace_back(e.name);
    names.emplace_back("table-manning");
    names.emplace_back("table-kutter");
    return names;
}

std::map<std::string, float> compute(std::string_view name, const Typed& typed) {
    if (name == "table-manning") return table_rows("MANN", typed);
    if (name == "table-kutter") return table_rows("KUTT", typed);
    const registry::ScreenEntry* e = registry::by_name(name);
    if (e == nullptr) throw std::invalid_argument("no screen " + std::string(name));
    const CalcScreen& screen = e->screen();
    Values v{};
    for (const auto& [symbol, value] : typed) {
        const int q = index_of(e->conditions, symbol);
        check_condition(screen, q);
        v[static_cast<std::size_t>(q)] = value;
    }
    screen.formula(v);
    std::map<std::string, float> out;
    for (const registry::QuantityInfo& q : e->results) out[q.symbol] = v[static_cast<std::size_t>(q.index)].value();
    // Kutter's three terms, never shown, tell its steps apart best.
    if (name == "kutter") {
        using K = calc::KutterQuantity;
        const ValuesOf<K> k(v);
        out["Num"] = k[K::Num].value();
        out["Root"] = k[K::Root].value();
        out["Den"] = k[K::Den].value();
    }
    return out;
}

float typed_value(std::string_view text) {
    const NumberResult r = parse_number_line(text);
    if (r.status != NumberStatus::Ok) throw std::invalid_argument("not a number: " + std::string(text));
    return r.value;
}

}  // namespace veldor::exact
