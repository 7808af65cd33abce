/*
 * Looks up a main menu number in the screen registry and builds its screen, throwing when no entry
 * matches.
 */
#include <stdexcept>

#include "calculators/calculators.h"
#include "shell/screen_registry.h"

namespace veldor::calculators {

const CalcScreen& by_menu_number(int k) {
    const registry::ScreenEntry* e = registry::on_menu(registry::MenuPlace::Main, k);
    if (e == nullptr) throw std::out_of_range("no formula screen of that number");
    return e->screen();
}

}  // namespace veldor::calculators
