// The about screen: the product's credits, until any key. Opened only from
// the conversion menu ("公式", key 4), so it lives beside it.
#pragma once

#include "console/console.h"

namespace veldor {

void show_about(Console& con);

}  // namespace veldor
