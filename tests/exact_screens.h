// The formulas of the screens reached as a user reaches them: values put
// into the quantities of the screen's condition keys, the screen's own
// compute (or, for the gradient table, its table action on a scripted
// console), the results read back by their symbols. Shared by the exact
// number tests and tools/exact_search, so that both see the same code.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldor::exact {

// A value typed at condition key `key` of the screen.
using Typed = std::vector<std::pair<int, float>>;

// The screens by name: the nine calculators (hw_flow, hw_diameter,
// hw_gradient, hw_coefficient, hw_velocity, weston, tokyo, manning,
// kutter), the ten conversions (merge_parallel, split_parallel,
// split_count, merge_two, length_for_diameter, diameter_for_length,
// head_loss_for_diameter, diameter_for_head_loss, flow_for_diameter,
// diameter_for_flow) and the gradient table's two methods (table_manning,
// table_kutter: the last row's I, V and Q).
std::vector<std::string> screen_names();

// The results of the screen's compute, by symbol. A numbered error of the
// arithmetic is thrown as the console's Error.
std::map<std::string, float> compute(std::string_view screen, const Typed& typed);

// A number as the screens read it from a typed line.
float typed_value(std::string_view text);

}  // namespace veldor::exact
