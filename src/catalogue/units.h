// The units each kind of quantity is shown in, and a value written in
// another unit of its kind: the full-digit view's, and the one table for
// the command line's units to come to.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "catalogue/dimension.h"

namespace veldor::registry {

// A value x in this unit is x x 10^shift / divisor in its kind's base unit
// (m, m3/s, m/s, a gradient as a decimal).
struct Unit {
    const char* symbol;  // "" for a gradient as a decimal
    Dimension dimension;
    int shift;
    double divisor;
};

// Every unit, each kind's base unit first among its kind's.
std::span<const Unit> units();

// The unit of that symbol for the kind, or nullptr.
const Unit* unit_named(Dimension d, std::string_view symbol);

// The kind's base unit; nullptr for a coefficient or a count.
const Unit* base_unit_of(Dimension d);

// v, a value in unit `from`, appended as the shortest decimal in unit `to`
// of the same kind. Between units a power of ten apart the digits are v's
// and only the point moves, so that the value written is exactly the value
// held; into the others (per minute, hour or day) the value is computed in
// double and rounded once to single precision in the new unit, so that no
// digit is written that the value does not have (beyond the single range,
// which no screen shows, the double is written).
void append_in_unit(std::string& out, float v, const Unit& from, const Unit& to);
std::string value_in(float v, const Unit& from, const Unit& to);

}  // namespace veldor::registry
