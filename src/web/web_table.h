// A gradient table for the page's chart: its rows, every one up to
// kChartRows, beyond that kChartRows of them evenly spread from the first to
// the last, each computed by the table's own row function.
#pragma once

#include <cstdint>
#include <vector>

#include "console/table_run.h"

namespace veldor::web {

inline constexpr std::int32_t kChartRows = 10000;

// Four floats a row: j, I, V, Q. Stops before a row that cannot be computed
// (on the screen that row ended the table with its error).
std::vector<float> chart_rows(const TableRun& table, std::int32_t most = kChartRows);

// Sends the table and its chart rows to the page.
void send_table(const TableRun& table);

}  // namespace veldor::web
