// The fields of the form on the screen for the page: where each quantity's
// value stands and what it is (its symbol, meaning, what it measures, every
// digit of its value), so that a tap or the keyboard's focus on a number
// shows it whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/backend.h"

namespace veldor::web {

// A JSON object: {"name" (the command line's name of the form, "" for
// none of VELDOR's listed screens), "computed" ("ok", "guard", "error"
// when the form is drawn just after a compute, else ""), "fields"}; the
// fields an array, one object per field: {"row","col","width" (1-based
// columns, as the screen's), "role" ("condition" or "result"),
// "symbol","meaning","dimension" (empty where
// the form is none of VELDOR's listed screens), "unit" (its base unit),
// "value" (the shortest decimal that reads back to the value), "in" (the
// value in the kind's other units, [unit, digits] pairs, as `veldor calc
// --unit` writes them)}.
std::string fields_json(std::uint16_t screen_id, std::span<const FieldSpot> fields, Computed computed);

}  // namespace veldor::web
