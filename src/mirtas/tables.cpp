// The two table actions of MIRTAS: the Manning or Kutter velocity and flow
// of one pipe over a series of gradients, on the screen (key 7) or on the
// printer (key 9).
//
// Each action asks for the method through temporarily redefined function
// keys, guards, writes one row per gradient and waits for any key; the
// loop of the input screen then draws it again, which also gives the keys
// back their own strings.
#include <array>
#include <optional>
#include <span>

#include "console/sjis.h"
#include "console/using_format.h"
#include "mirtas/gradient_table.h"
#include "mirtas/table_rows.h"

namespace veldor::gradient_table {

namespace {

using enum Quantity;

// ===== Method choice =====

constexpr const char* kScreenKeys[10] = {"MANN", "MANN", "MANN", "MANN", "MANN",
                                         "KUTT", "KUTT", "KUTT", "KUTT", "KUTT"};
constexpr const char* kScreenPrompt = "  画面表示します。（　Ｍａｎｎｉｎｇ公式か、Ｋｕｔｔｅｒ公式か）";

// Keys 5 and 6 cancel: any line other than the two methods does.
constexpr const char* kPrintKeys[10] = {"MANN", "MANN", "MANN", "MANN", "中止", "中止", "KUTT", "KUTT", "KUTT", "KUTT"};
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

// True when the table may be written; otherwise a message was shown and
// the pause taken (colour 30 stays until the table's colour 3).
bool guards_pass(Console& con, Method m, const Values& v) {
    con.set_colour(30);
    if (const char* message = refusal(m, v)) {
        con.put_line(sjis::lit(message));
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

// Title and heading, to the screen or the printer (both take the same calls).
template <typename Target>
void write_heading(Target& out, Method m) {
    out.put_line(sjis::lit(m == Method::Manning ? kManningTitle : kKutterTitle));
    out.put_line(sjis::lit(m == Method::Manning ? kManningHeading : kKutterHeading));
}

// Each row is written as soon as it is computed. On the screen the rows
// scroll and there is no paging: of a long table only the last rows stay
// in view.
//
// The image is taken apart once for all rows, and the row's span made
// once, not per row: in WebAssembly a structure passed by value is copied
// through memory, and a copy made just after its fields were stored waits
// for them.
template <typename Target>
void row_loop(Method m, Values& v, Target& out) {
    const UsingImage image(sjis::lit(kRowImage));
    std::array<Single, 5> fields{};
    const std::span<const Single> row(fields);
    for_each_row(m, v, [&](const ValuesOf<Quantity>& r) {
        fields = {r[D], r[n], r[I], r[V], r[Q]};
        out.put_field_line(image, row);
    });
}

WrittenTable written_table(Method m, Values& values, bool printed) {
    const ValuesOf<Quantity> v(values);
    return {m == Method::Kutter, v[D].value(), v[n].value(), v[I0].value(), v[p].value(), v[k].value(), printed};
}

// The wait after a table, on the screen in both cases.
void wait_for_key(Console& con) {
    con.set_colour(6);
    con.put_line(sjis::lit("    なにか、キーを押してください。"));
    con.wait_for_key();
    con.set_colour(3);
}

}  // namespace

void screen_table(Console& con, const CalcScreen&, Values& v) {
    const std::optional<Method> m = choose_method(con, kScreenKeys, kScreenPrompt);
    if (!m || !guards_pass(con, *m, v)) return;
    con.set_colour(3);
    write_heading(con, *m);
    row_loop(*m, v, con);
    con.table_written(written_table(*m, v, false));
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
    con.table_written(written_table(*m, v, true));
    wait_for_key(con);
}

}  // namespace veldor::gradient_table
