// ConversionScreen: one conversion of the menu, run by the shared loop.
#include "conversions/conversion_screens.h"

#include <array>

namespace veldor {

namespace conversions {

const CalcScreen& by_number(int k) {
    using Screen = const CalcScreen& (*)();
    static constexpr std::array<Screen, 10> kScreens = {
        merge_parallel,      split_parallel,         split_count,            merge_two,         length_for_diameter,
        diameter_for_length, head_loss_for_diameter, diameter_for_head_loss, flow_for_diameter, diameter_for_flow,
    };
    return kScreens.at(static_cast<std::size_t>(k - 1))();
}

}  // namespace conversions

Outcome ConversionScreen::run(Console& con, int k) {
    // Every entry starts from nothing: the values live only as long as
    // the screen.
    Values v{};
    return veldor::run(con, conversions::by_number(k), v);
}

}  // namespace veldor
