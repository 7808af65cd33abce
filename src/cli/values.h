// Values of the command line: a number as the screen's prompt reads it,
// with an optional unit, and the sweeps made of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/dimension.h"
#include "catalogue/units.h"

namespace veldor::cli {

using registry::Dimension;

// A unit a quantity may be given or written in: the registry's one table
// of units. Against the dimension's base (m, m3/s, m/s, a plain number) it
// is 10^shift / divisor: a value goes from one unit to another by moving
// its decimal point by the difference of the shifts (exactly, before the
// one rounding), then by the ratio of the divisors in double where they
// differ. The unitless dimensions have one unit, "", which is never written
// after a number.
using registry::Unit;

// The unit of that symbol for the dimension, or nullptr.
const Unit* find_unit(Dimension d, std::string_view symbol);

// The unit a quantity's screen shows it in (the registry's symbol). Every
// registry quantity has one (checked by the tests); an unknown symbol
// falls back to the dimension's base unit.
const Unit& screen_unit(Dimension d, std::string_view symbol);

// The units of a dimension, in the order of the table.
std::vector<const Unit*> units_of(Dimension d);

// A usage fault: what is wrong, in one line.
struct Fault {
    std::string message;
};

// A message as one line: control characters of the input it quotes (C0,
// DEL, C1 and the like) are written as escapes and bytes that are not
// UTF-8 as \xHH, so that a fault is never more (or less) than a line and
// never a terminal's command; a very long one is cut between characters.
std::string one_line(std::string_view message);

// One value (UTF-8) of a quantity whose screen takes it in `target`, with
// its unit if it ends in one of that dimension's units; `unit` is the unit
// to take when it has none (nullptr: `target`). The value in `target`, or
// the fault.
struct ReadValue {
    float value = 0.0f;
    std::optional<Fault> fault;
};
ReadValue read_value(std::string_view text, const Unit& target, const Unit* unit = nullptr);

// The values a condition takes: one value, a list (a,b,c) or an inclusive
// range start:stop:step. A unit on the last item applies to the items
// without one. Value i of a range is start + i x step in double, rounded
// once; the range ends at the last value not past stop by more than half a
// step.
struct Sweep {
    std::vector<float> list;  // a value or a list
    double start = 0.0;       // a range
    double step = 0.0;
    std::uint64_t count = 0;  // cases: the list's size or the range's
    bool range = false;
    float at(std::uint64_t i) const {
        return range ? static_cast<float>(start + static_cast<double>(i) * step) : list[static_cast<std::size_t>(i)];
    }
};
struct ReadSweep {
    Sweep sweep;
    std::optional<Fault> fault;
};
ReadSweep read_sweep(std::string_view text, const Unit& target);

}  // namespace veldor::cli
