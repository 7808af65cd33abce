// A gradient table for the page: told to the page when it is written, its
// rows for the chart and as CSV computed when the page asks for them, by
// the table's own row loop (the chart: every row up to kChartRows, beyond
// that kChartRows of them evenly spread from the first to the last row; the
// CSV: every row, as `mirtas table … --format csv` writes it).
#pragma once

#include <cstdint>
#include <vector>

#include "console/written_table.h"

namespace veldor::web {

inline constexpr std::int32_t kChartRows = 10000;

// Four floats a row: j, I, V, Q. Stops before a row that cannot be computed
// (on the screen that row ended the table with its error).
std::vector<float> chart_rows(const WrittenTable& table, std::int32_t most = kChartRows);

// Tells the page of a table written whole.
void send_table(const WrittenTable& table);

}  // namespace veldor::web
