// Kept for the printer code: the rule lives with the pure layers, where the
// command line reaches it too.
#pragma once

#include "console/safe_text.h"
