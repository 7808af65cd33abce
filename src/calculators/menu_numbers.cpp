#include <array>

#include "calculators/calculators.h"

namespace veldor::calculators {

const CalcScreen& by_menu_number(int k) {
    using Screen = const CalcScreen& (*)();
    static constexpr std::array<Screen, 9> kScreens = {
        hw_flow, hw_diameter, hw_gradient, hw_coefficient, hw_velocity, weston, tokyo, manning, kutter,
    };
    return kScreens.at(static_cast<std::size_t>(k - 1))();
}

}  // namespace veldor::calculators
