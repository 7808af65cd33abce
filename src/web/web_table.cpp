#include "web/web_table.h"

#include <emscripten.h>

#include "console/error.h"
#include "gradient_table/gradient_table.h"

// clang-format off
EM_JS(void, js_table, (int kutter, float D, float n, float I0, float p, int rows, int printed, const float* points, int count), {
    Module.page.table({ method: kutter ? 'kutter' : 'manning', D, n, I0, p, rows, printed: printed !== 0 },
                      HEAPF32.slice(points >> 2, (points >> 2) + count * 4));
});
// clang-format on

namespace veldor::web {

std::vector<float> chart_rows(const TableRun& t, std::int32_t most) {
    using gradient_table::Method;
    const Method m = t.kutter ? Method::Kutter : Method::Manning;
    const std::int32_t count = t.rows <= most ? t.rows : most;
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(count) * 4);
    for (std::int32_t i = 0; i < count; ++i) {
        // Evenly spread, the first and the last row among them.
        const std::int32_t j = t.rows <= most || count < 2
                                   ? i + 1
                                   : 1 + static_cast<std::int32_t>(static_cast<double>(i) * (t.rows - 1) / (count - 1) + 0.5);
        try {
            const gradient_table::TableRow r =
                gradient_table::table_row(m, t.D, t.n, t.I0, t.p, static_cast<float>(j));
            out.insert(out.end(), {static_cast<float>(j), r.I.value(), r.V.value(), r.Q.value()});
        } catch (const Error&) {
            break;
        }
    }
    return out;
}

void send_table(const TableRun& t) {
    const std::vector<float> rows = chart_rows(t);
    js_table(t.kutter ? 1 : 0, t.D, t.n, t.I0, t.p, t.rows, t.printed ? 1 : 0, rows.data(), static_cast<int>(rows.size() / 4));
}

}  // namespace veldor::web
