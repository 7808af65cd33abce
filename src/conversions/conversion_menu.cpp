#include "conversions/conversion_menu.h"

namespace veldor {

// The conversion screens are not built yet: the main menu is drawn again.
void ConversionMenu::run(Console&) {}

}  // namespace veldor
