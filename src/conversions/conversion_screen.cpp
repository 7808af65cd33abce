// ConversionScreen: one conversion of the menu, run by the shared loop.
#include "conversions/conversion_screens.h"

#include <stdexcept>

#include "shell/digits_view.h"
#include "shell/screen_registry.h"

namespace veldor {

namespace conversions {

const CalcScreen& by_number(int k) {
    const registry::ScreenEntry* e = registry::on_menu(registry::MenuPlace::Conversions, k);
    if (e == nullptr) throw std::out_of_range("no conversion of that number");
    return e->screen();
}

}  // namespace conversions

Outcome ConversionScreen::run(Console& con, int k) {
    // Every entry starts from nothing: the values live only as long as
    // the screen.
    Values v{};
    return veldor::run(con, conversions::by_number(k), v, digits_view);
}

}  // namespace veldor
