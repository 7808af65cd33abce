#include "catalogue/digits_view.h"

#include <string_view>

#include "catalogue/units.h"
#include "console/padded.h"
#include "console/shortest.h"
#include "console/sjis.h"

namespace veldor {

namespace {

using registry::Dimension;
using registry::Unit;
using registry::unit_named;
using registry::value_in;

// The unit a screen shows a quantity in, as the registry holds it (Tokyo's
// D in cm and Q in cm3/s); nullptr for a coefficient or a count.
const Unit* screen_unit(const registry::QuantityInfo& q) {
    if (*q.unit != '\0') return unit_named(q.dimension, q.unit);
    return registry::base_unit_of(q.dimension);
}

// A symbol as the screens write it: letters full-width, digits not ("ｄ1").
// The full-width letters keep ASCII's order, capitals and small alike.
std::string screen_symbol(std::string_view ascii) {
    std::string out;
    for (const char c : ascii) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            sjis::append_utf8(out, U'Ａ' + static_cast<char32_t>(c - 'A'));
        else
            out += c;
    }
    return out;
}

int width_of(std::string_view utf8) { return sjis::width(sjis::from_utf8(utf8)); }

void append_padded(std::string& line, int column) {
    const int w = width_of(line);
    if (w < column) line.append(static_cast<std::size_t>(column - w), ' ');
}

constexpr int kNameColumn = 8;
constexpr int kValueColumn = 40;
constexpr int kOtherColumn = 14;

// One quantity: its name and value in the screen's unit on one line, the
// other units of its kind below it, as many to a line as fit.
void quantity_lines(std::vector<std::string>& lines, const registry::QuantityInfo& q, const Values& v) {
    const float value = v[static_cast<std::size_t>(q.index)].value();
    std::string line(kNameColumn, ' ');
    line += screen_symbol(q.symbol) + "：" + q.meaning;
    append_padded(line, kValueColumn - 1);
    line += ' ';
    const Unit* unit = screen_unit(q);
    if (unit == nullptr) {
        append_shortest(line, value);
        lines.push_back(line);
        return;
    }
    line += value_in(value, *unit, *unit);
    if (*unit->symbol != '\0') line += std::string(" ") + unit->symbol;
    lines.push_back(line);
    std::string others;
    for (const Unit& u : registry::units()) {
        if (u.dimension != unit->dimension || &u == unit) continue;
        std::string cell = "＝ " + value_in(value, *unit, u);
        if (*u.symbol != '\0') cell += std::string(" ") + u.symbol;
        if (!others.empty() && width_of(others) + 3 + width_of(cell) > Screen::kColumns) {
            lines.push_back(others);
            others.clear();
        }
        if (others.empty())
            others.assign(kOtherColumn, ' ');
        else
            others += "   ";
        others += cell;
    }
    if (!others.empty()) lines.push_back(others);
}

constexpr const char* kHeading = "        全桁表示（単精度の値の最短の十進表記）　なにかキーを押すと戻ります。";
constexpr const char* kConditions = "        条件";
constexpr const char* kResults = "        結果";

}  // namespace

std::vector<std::string> digits_view_lines(const registry::ScreenEntry& e, const Values& v) {
    std::vector<std::string> lines;
    lines.push_back(kHeading);
    lines.emplace_back();
    lines.push_back(kConditions);
    for (const registry::QuantityInfo& q : e.conditions) quantity_lines(lines, q, v);
    lines.emplace_back();
    lines.push_back(kResults);
    for (const registry::QuantityInfo& q : e.results) quantity_lines(lines, q, v);
    return lines;
}

void digits_view(Console& con, const CalcScreen& screen, const Values& v) {
    for (const registry::ScreenEntry& e : registry::screens()) {
        if (&e.screen() != &screen) continue;
        const std::vector<std::string> lines = digits_view_lines(e, v);
        con.put_line("\f");
        // The heading in the screens' band colour, the values white as the
        // screens' conditions.
        con.set_colour(14);
        con.put_line(padded(lines.front(), 77));
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const bool heading = lines[i] == kConditions || lines[i] == kResults;
            con.set_colour(heading ? 3 : 7);
            con.put_line(sjis::from_utf8(lines[i]));
        }
        con.set_colour(3);
        return;
    }
}

}  // namespace veldor
