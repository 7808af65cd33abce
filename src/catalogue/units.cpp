/*
 * Holds the unit table and rewrites a value from one unit into another by shift and divisor. The
 * lookups hand out pointers into that static table, whose units then serve as from and to. Neither
 * conversion function checks that the two dimensions agree.
 */
#include "catalogue/units.h"

#include <cmath>

#include "console/shortest.h"

namespace veldor::registry {

namespace {

constexpr Unit kUnits[] = {
    {"m", Dimension::Length, 0, 1.0},      {"mm", Dimension::Length, -3, 1.0},   {"cm", Dimension::Length, -2, 1.0},
    {"km", Dimension::Length, 3, 1.0},     {"m3/s", Dimension::Flow, 0, 1.0},    {"L/s", Dimension::Flow, -3, 1.0},
    {"L/min", Dimension::Flow, -3, 60.0},  {"m3/min", Dimension::Flow, 0, 60.0}, {"m3/h", Dimension::Flow, 0, 3600.0},
    {"m3/d", Dimension::Flow, 0, 86400.0}, {"cm3/s", Dimension::Flow, -6, 1.0},  {"m/s", Dimension::Velocity, 0, 1.0},
    {"", Dimension::Gradient, 0, 1.0},     {"%", Dimension::Gradient, -2, 1.0},  {"‰", Dimension::Gradient, -3, 1.0},
};

}  // namespace

std::span<const Unit> units() { return kUnits; }

const Unit* unit_named(Dimension d, std::string_view symbol) {
    for (const Unit& u : kUnits)
        if (u.dimension == d && symbol == u.symbol) return &u;
    return nullptr;
}

const Unit* base_unit_of(Dimension d) {
    for (const Unit& u : kUnits)
        if (u.dimension == d) return &u;
    return nullptr;
}

void append_in_unit(std::string& out, float v, const Unit& from, const Unit& to) {
    if (from.divisor == to.divisor) {
        ShortestDigits s = shortest_digits(v);
        // Zero has no point to move, so its exponent stays. For 0.3 m in mm the shift is 0 - (-3)
        // = 3, giving 300.
        if (!(s.count == 1 && s.digits[0] == '0')) s.exponent += from.shift - to.shift;
        append_digits(out, s);
        return;
    }
    const int k = from.shift - to.shift;
    double x = static_cast<double>(v) * (to.divisor / from.divisor);
    // Negative powers of ten are inexact in double, so a negative k divides instead: 5 L/s in m3/h
    // is 5 * 3600 / 10^3 = 18.
    x = k >= 0 ? x * std::pow(10.0, k) : x / std::pow(10.0, -k);
    const auto f = static_cast<float>(x);
    if (std::isinf(f))
        append_shortest(out, x);
    else
        append_shortest(out, f);
}

std::string value_in(float v, const Unit& from, const Unit& to) {
    std::string out;
    append_in_unit(out, v, from, to);
    return out;
}

}  // namespace veldor::registry
