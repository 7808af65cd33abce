// The two table actions of MIRTAS: the Manning or Kutter velocity and flow
// of one pipe over a series of gradients, on the screen (key 7) or on the
// printer (key 9).
//
// Each action asks for the method through temporarily redefined function
// keys, guards, writes one row per gradient and waits for any key; the
// loop of the input screen then draws it again, which also gives the keys
// back their own strings.
#include <optional>

#include "calc_screen/pipe_formulas.h"
#include "console/sjis.h"
#include "gradient_table/gradient_table.h"

namespace veldor::gradient_table {

namespace {

// ===== Method choice =====

constexpr const char* kScreenKeys[10] = {"MANN", "MANN", "MANN", "MANN", "MANN",
                                         "KUTT", "KUTT", "KUTT", "KUTT", "KUTT"};
constexpr const char* kScreenPrompt = "  画面表示します。（　Ｍａｎｎｉｎｇ公式か、Ｋｕｔｔｅｒ公式か）";

// Keys 5 and 6 cancel: any line other than the two methods does.
constexpr const char* kPrintKeys[10] = {"MANN", "MANN", "MANN", "MANN", "中止",
                                        "中止", "KUTT", "KUTT", "KUTT", "KUTT"};
constexpr const char* kPrintPrompt = "  印刷します（　Ｍａｎｎｉｎｇ公式か、Ｋｕｔｔｅｒ公式か）";

std::optional<Method> choose_method(Console& con, const char* const (&keys)[10], const char* prompt) {
    define_label_keys(con, keys);
    con.set_colour(3);
    const std::string choice = con.read_line(sjis::lit(prompt));
    if (names_key(choice, "MANN", 0)) return Method::Manning;
    if (names_key(choice, "KUTT", 0)) return Method::Kutter;
    return std::nullopt;
}

// ===== Guards =====

constexpr Guard kManningGuards[] = {
    {n, "    ***      ０で除算しました。ｎを再入力   ***"},
};
// Kutter tests the first gradient I0, not the gradients of the rows.
constexpr Guard kKutterGuards[] = {
    {n, "    ***      ０で除算しました。ｎを再入力   ***"},
    {I0, "    ***      ０で除算しました。Ｉを再入力   ***"},
    {D, "    ***      ０で除算しました。Ｄを再入力   ***"},
};

// From 2^24 on, j + 1 rounds back to j in single precision: a count that
// large would never let the row number pass it and the table would never
// end. Such a count is refused like a guarded 0, asking for k again.
constexpr float kUncountable = 16777216.0f;
constexpr const char* kCountTooLarge = "    ***      個数が大きすぎます。ｋを再入力   ***";

// True when the table may be written; otherwise a message was shown and
// the pause taken (colour 30 stays until the table's colour 3).
bool guards_pass(Console& con, Method m, const Values& v) {
    if (zero_divisor_guard(con, m == Method::Manning ? std::span<const Guard>(kManningGuards)
                                                     : std::span<const Guard>(kKutterGuards),
                           v)) {
        return false;
    }
    if (v[k] >= kUncountable) {
        con.put_line(sjis::lit(kCountTooLarge));
        con.pause();
        return false;
    }
    return true;
}

// ===== The table =====

constexpr const char* kManningTitle = "       Ｍａｎｎｉｎｇの公式";
constexpr const char* kManningHeading = " 　　  Ｄ（ｍ）   　Ｎ　　　 勾配　　　Ｖ（ｍ／sec） Ｑ（ｍ3／sec）";
constexpr const char* kKutterTitle = "       Ｋｕｔｔｅｒの公式";
constexpr const char* kKutterHeading = " 　　  Ｄ（ｍ）   　Ｎ　　 　勾配　　　Ｖ（ｍ／sec） Ｑ（ｍ3／sec）";
constexpr const char* kRow = "       ##.####   ##.####    ##.####       ##.####       ##.####";

// Title and heading, to the screen or the printer (both take the same calls).
template <typename Target>
void write_heading(Target& out, Method m) {
    out.put_line(sjis::lit(m == Method::Manning ? kManningTitle : kKutterTitle));
    out.put_line(sjis::lit(m == Method::Manning ? kManningHeading : kKutterHeading));
}

// The row loop. The first row's gradient is I0 + p, not I0; a count of 2.5
// gives rows 1 and 2, a count of 0 or below none. Each row is written as
// soon as it is computed, so a row that fails leaves the rows before it on
// the screen or on paper. On the screen the rows scroll and there is no
// paging: of a long table only the last rows stay in view.
template <typename Target>
void row_loop(Method m, Values& v, Target& out) {
    const std::string& image = sjis::lit(kRow);
    v[limit] = v[k];
    for (v[j] = 1.0f; v[j] <= v[limit]; v[j] = v[j] + 1.0f) {
        const TableRow r = table_row(m, v[D], v[n], v[I0], v[p], v[j]);
        v[I] = r.I;
        if (m == Method::Kutter) {
            v[Num] = r.kutter.numerator;
            v[Root] = r.kutter.root;
            v[Den] = r.kutter.denominator;
        }
        v[V] = r.V;
        v[Q] = r.Q;
        out.put_field_line(image, {v[D], v[n], v[I], v[V], v[Q]});
    }
}

TableRun run_of(Method m, const Values& v, bool printed) {
    return {m == Method::Kutter, v[D].value(), v[n].value(), v[I0].value(), v[p].value(), table_rows(v[limit]), printed};
}

// The wait after a table, on the screen in both cases.
void wait_for_key(Console& con) {
    con.set_colour(6);
    con.put_line(sjis::lit("    なにか、キーを押してください。"));
    con.wait_for_key();
    con.set_colour(3);
}

}  // namespace

TableRow table_row(Method m, Single D, Single n, Single I0, Single p, Single j) {
    TableRow r;
    r.I = I0 + (j * p);
    if (m == Method::Manning) {
        r.V = manning_velocity(D, r.I, n);
    } else {
        r.kutter = kutter_velocity(D, r.I, n);
        r.V = r.kutter.V;
    }
    r.Q = full_pipe_flow(D, r.V);
    return r;
}

std::int32_t table_rows(Single k) {
    // j counts 1, 2, ... while j <= k; k is below 2^24 (refused otherwise).
    return k.value() >= 1.0f ? static_cast<std::int32_t>(k.value()) : 0;
}

void screen_table(Console& con, const CalcScreen&, Values& v) {
    const std::optional<Method> m = choose_method(con, kScreenKeys, kScreenPrompt);
    if (!m || !guards_pass(con, *m, v)) return;
    con.set_colour(3);
    write_heading(con, *m);
    row_loop(*m, v, con);
    con.table_written(run_of(*m, v, false));
    wait_for_key(con);
}

void printed_table(Console& con, const CalcScreen&, Values& v) {
    const std::optional<Method> m = choose_method(con, kPrintKeys, kPrintPrompt);
    if (!m || !guards_pass(con, *m, v)) return;
    con.set_colour(3);
    Printer& printer = con.printer();
    printer.put_line();
    write_heading(printer, *m);
    row_loop(*m, v, printer);
    printer.end_job();  // the table is one print job
    con.table_written(run_of(*m, v, true));
    wait_for_key(con);
}

}  // namespace veldor::gradient_table
