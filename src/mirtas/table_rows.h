// The rows of MIRTAS's tables, apart from where they are written: the
// screen, the printer and the command line take the same rows from here.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "mirtas/gradient_table.h"
#include "screen_kit/calc_screen.h"
#include "screen_kit/pipe_formulas.h"

namespace veldor::gradient_table {

enum class Method : std::uint8_t { Manning, Kutter };

// A row as the screen and the printer write it: D, n, I, V, Q.
inline constexpr const char* kRowImage = "       ##.####   ##.####    ##.####       ##.####       ##.####";

inline constexpr GuardOf<Quantity> kManningGuards[] = {
    {Quantity::n, "    ***      ０で除算しました。ｎを再入力   ***"},
};
// Kutter tests the first gradient I0, not the gradients of the rows.
inline constexpr GuardOf<Quantity> kKutterGuards[] = {
    {Quantity::n, "    ***      ０で除算しました。ｎを再入力   ***"},
    {Quantity::I0, "    ***      ０で除算しました。Ｉを再入力   ***"},
    {Quantity::D, "    ***      ０で除算しました。Ｄを再入力   ***"},
};

// From 2^24 on, j + 1 rounds back to j in single precision: a count that
// large would never let the row number pass it and the table would never
// end. Such a count is refused like a guarded 0, asking for k again.
inline constexpr float kUncountable = 16777216.0f;
inline constexpr const char* kCountTooLarge = "    ***      個数が大きすぎます。ｋを再入力   ***";

// The input screen's quantities of one table, the rest 0.
inline Values table_values(Single D, Single n, Single I0, Single p, Single k) {
    Values values{};
    ValuesOf<Quantity> v(values);
    v[Quantity::D] = D;
    v[Quantity::n] = n;
    v[Quantity::I0] = I0;
    v[Quantity::p] = p;
    v[Quantity::k] = k;
    return values;
}

// The message (UTF-8, as shown) that refuses the table before its first
// row: the first guarded quantity that is 0, or a count too large; nullptr
// when the table may be written.
inline const char* refusal(Method m, const Values& values) {
    const std::span<const Guard> guards = m == Method::Manning ? std::span<const Guard>(kUntyped<kManningGuards>)
                                                               : std::span<const Guard>(kUntyped<kKutterGuards>);
    if (const Guard* g = first_zero_guard(guards, values)) return g->message;
    if (values[static_cast<std::size_t>(index(Quantity::k))] >= kUncountable) return kCountTooLarge;
    return nullptr;
}

// Rows from the current v[j] on, at most `batch` of them; false once the
// table has ended. Never inlined: a WebAssembly engine compiles a function
// first in a quick baseline tier and moves it to its optimising tier only
// between calls (it has no on-stack replacement), so a loop of a million
// rows entered once would run in baseline code to its end. Entered again
// every few thousand rows, the loop's body soon runs optimised.
template <typename Row>
[[gnu::noinline]] bool rows_of_batch(Method m, ValuesOf<Quantity>& v, Row& row, int batch) {
    using enum Quantity;
    for (; batch > 0; --batch) {
        if (!(v[j] <= v[limit])) return false;
        v[I] = v[I0] + (v[j] * v[p]);
        if (m == Method::Manning) {
            v[V] = manning_velocity(v[D], v[I], v[n]);
        } else {
            keep_kutter_terms(v, kutter_velocity(v[D], v[I], v[n]));
        }
        v[Q] = full_pipe_flow(v[D], v[V]);
        row(std::as_const(v));
        v[j] = v[j] + 1.0f;
    }
    return true;
}

// The row loop. The first row's gradient is I0 + p, not I0; a count of 2.5
// gives rows 1 and 2, a count of 0 or below none. `row` is called with the
// values as soon as a row is computed, so a row that fails (the system's
// error, thrown) leaves the rows before it written.
template <typename Row>
void for_each_row(Method m, Values& values, Row&& row) {
    using enum Quantity;
    ValuesOf<Quantity> v(values);
    v[limit] = v[k];
    v[j] = 1.0f;
    // The first row on its own: a function called from one place only is
    // put back in line by the WebAssembly optimiser, whatever the source
    // says, and the batches would run in this one call again.
    if (!rows_of_batch(m, v, row, 1)) return;
    while (rows_of_batch(m, v, row, 4096)) {
    }
}

}  // namespace veldor::gradient_table
