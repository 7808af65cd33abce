// The field formatter alone: one row of a MIRTAS table (five values in the
// row image), over the values of the table's first rows.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/sjis.h"
#include "console/using_format.h"
#include "screen_kit/pipe_formulas.h"

namespace veldor::bench {
namespace {

void using_format_table_row(benchmark::State& state) {
    const std::string& image = sjis::lit("       ##.####   ##.####    ##.####       ##.####       ##.####");
    std::vector<std::array<Single, 5>> rows;
    const Single D = 0.3f;
    const Single n = 0.013f;
    for (Single j = 1.0f; j <= 4096.0f; j = j + 1.0f) {
        const Single I = Single(0.001f) + (j * Single(0.000001f));
        const Single V = manning_velocity(D, I, n);
        rows.push_back({D, n, I, V, full_pipe_flow(D, V)});
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(using_format(image, rows[i++ % rows.size()]));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(using_format_table_row)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace veldor::bench
