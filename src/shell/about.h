// The about screen: the product's credits, until any key.
#pragma once

#include "console/console.h"

namespace veldor {

void show_about(Console& con);

}  // namespace veldor
