#include "web/web_table.h"

#include <emscripten.h>

#include <string>
#include <string_view>

#include "cli/cli.h"
#include "console/error.h"
#include "mirtas/table_rows.h"

// clang-format off
EM_JS(void, js_table, (int kutter, float D, float n, float I0, float p, float k, int printed), {
    Module.page.table({ method: kutter ? 'kutter' : 'manning', D, n, I0, p, k, printed: printed !== 0 });
});
EM_JS(void, js_chart_rows, (const float* rows, int count), {
    Module.page.chartRows(HEAPF32.slice(rows >> 2, (rows >> 2) + count * 4));
});
EM_JS(void, js_table_csv, (const char* bytes, int size, int last), {
    Module.page.tableCsv(HEAPU8.slice(bytes, bytes + size), last !== 0);
});
// clang-format on

namespace veldor::web {

namespace {

using gradient_table::Quantity;

// The table's row count: rows 1, 2, ... while j <= k (k below 2^24).
std::int32_t row_count(float k) { return k >= 1.0f ? static_cast<std::int32_t>(k) : 0; }

WrittenTable written_table(int kutter, float D, float n, float I0, float p, float k) {
    return {kutter != 0, D, n, I0, p, k, false};
}

}  // namespace

std::vector<float> chart_rows(const WrittenTable& t, std::int32_t most) {
    const std::int32_t rows = row_count(t.k);
    const std::int32_t count = rows < most ? rows : most;
    // Row i of the chart is table row 1 + round(i (rows - 1) / (count - 1)).
    auto wanted = [&](std::int32_t i) {
        return rows <= most ? i + 1
                            : 1 + static_cast<std::int32_t>(static_cast<double>(i) * (rows - 1) / (count - 1) + 0.5);
    };
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(count) * 4);
    Values values = gradient_table::table_values(t.D, t.n, t.I0, t.p, t.k);
    std::int32_t next = 0;
    try {
        gradient_table::for_each_row(
            t.kutter ? gradient_table::Method::Kutter : gradient_table::Method::Manning, values,
            [&](const ValuesOf<Quantity>& r) {
                if (next >= count || static_cast<std::int32_t>(r[Quantity::j].value()) != wanted(next)) return;
                out.insert(out.end(), {r[Quantity::j].value(), r[Quantity::I].value(), r[Quantity::V].value(),
                                       r[Quantity::Q].value()});
                ++next;
            });
    } catch (const Error&) {
        // the rows before the failing one stand, as on the screen
    }
    return out;
}

void send_table(const WrittenTable& t) { js_table(t.kutter ? 1 : 0, t.D, t.n, t.I0, t.p, t.k, t.printed ? 1 : 0); }

}  // namespace veldor::web

// The page asks for these (program_worker.js) after a table, while the
// program waits: plain calls that never wait themselves.
extern "C" {

EMSCRIPTEN_KEEPALIVE void web_chart_rows(int kutter, float D, float n, float I0, float p, float k) {
    const std::vector<float> rows = veldor::web::chart_rows(veldor::web::written_table(kutter, D, n, I0, p, k));
    js_chart_rows(rows.data(), static_cast<int>(rows.size() / 4));
}

// The CSV goes out in the writer's pieces (whole records, about 64 KiB
// each), so that the largest table never stands whole in the module's
// memory; the page gathers them into the file.
EMSCRIPTEN_KEEPALIVE void web_table_csv(int kutter, float D, float n, float I0, float p, float k) {
    veldor::cli::write_table_csv(
        kutter ? veldor::gradient_table::Method::Kutter : veldor::gradient_table::Method::Manning, D, n, I0, p, k,
        [](std::string_view s) { js_table_csv(s.data(), static_cast<int>(s.size()), 0); });
    js_table_csv(nullptr, 0, 1);
}
}
