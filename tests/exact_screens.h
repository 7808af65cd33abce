// The formulas of the screens reached as a user reaches them: values put
// into the quantities that the screen's condition keys fill, the screen's own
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

// The values typed into the screen's conditions, by their symbols (as on
// the command line).
using Typed = std::vector<std::pair<std::string, float>>;

// The screens by their names on the command line (the registry's), and the
// gradient table's two methods, table-manning and table-kutter (inputs D,
// I0, k, p, n; results the last row's I, V and Q).
std::vector<std::string> screen_names();

// The results of the screen's compute, by symbol; for kutter also its three
// terms Num, Root and Den. A numbered error of the arithmetic is thrown as
// the console's Error.
std::map<std::string, float> compute(std::string_view screen, const Typed& typed);

// A number as the screens read it from a typed line.
float typed_value(std::string_view text);

}  // namespace veldor::exact
