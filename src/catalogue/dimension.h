// What a quantity of the catalogue measures: its own header, so that the
// units and the command line's values need not take the whole catalogue.
#pragma once

#include <cstdint>

namespace veldor::registry {

// What a quantity measures, which gives the units it may be given in.
enum class Dimension : std::uint8_t {
    Length,       // m, cm, ...
    Flow,         // m3/s, cm3/s, L/s, ...
    Velocity,     // m/s
    Gradient,     // h/L as a decimal
    Coefficient,  // C, n: no unit
    Count,        // a number of pipes
};

}  // namespace veldor::registry
