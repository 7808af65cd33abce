// `mirtas table`: the rows of a gradient table, from the same row loop and
// guards as the screen's and the printer's tables.
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "console/error.h"
#include "console/sjis.h"
#include "mirtas/table_rows.h"

namespace veldor::cli {

namespace {

using gradient_table::Method;
using gradient_table::Quantity;
using registry::Dimension;

// write_table_csv fills this by position, so the fields must stay in the order method, D, n, I0,
// p, k. The starting values of I0, p and k stand when the command line leaves them out;
// table_command insists on D and n.
struct TableInputs {
    Method method = Method::Manning;
    float D = 0.0f, n = 0.0f, I0 = 0.0f;
    float p = gradient_table::kStartPitch;
    float k = gradient_table::kStartCount;
};

// The columns j, D, n, I, V, Q. D and n are the table's; j numbers the
// row (0 on a guard's record, which has no row; the failed row's number on
// an error's); I, V and Q are a row's results.
std::vector<Column> table_columns(Digits digits) {
    // In the input screen's units: D in m, V in m/s, Q in m3/s.
    std::vector<Column> c = {
        {"j", Dimension::Count, false, &screen_unit(Dimension::Count, "")},
        {"D", Dimension::Length, false, &screen_unit(Dimension::Length, "m")},
        {"n", Dimension::Coefficient, false, &screen_unit(Dimension::Coefficient, "")},
        {"I", Dimension::Gradient, true, &screen_unit(Dimension::Gradient, "")},
        {"V", Dimension::Velocity, true, &screen_unit(Dimension::Velocity, "m/s")},
        {"Q", Dimension::Flow, true, &screen_unit(Dimension::Flow, "m3/s")},
    };
    if (digits == Digits::Screen) {
        // The row's image has a field for each but j, in this order.
        const std::vector<FieldImage> fields = image_fields(gradient_table::kRowImage);
        // j has no field, so column i takes field i - 1: I, at index 3, takes fields[2]. Were
        // there fewer fields than columns, the last columns would keep the shortest form.
        for (std::size_t i = 1; i < c.size() && i - 1 < fields.size(); ++i) {
            c[i].has_image = true;
            c[i].image = fields[i - 1];
        }
    }
    return c;
}

// Writes the header, then either a guard's record or the rows, and returns 0 when every row came
// out, else 1. The header goes first, so a refused table still has its column names. Only Error is
// caught here: a Stopped from the sink passes through to the caller and skips the last flush.
int write_table(const TableInputs& in, RecordWriter& writer) {
    Values values = gradient_table::table_values(in.D, in.n, in.I0, in.p, in.k);
    ValuesOf<Quantity> v(values);
    writer.header();
    // The record for a guard or an error: the zeros at I, V and Q only fill their places, since
    // neither status writes results.
    float row[6] = {0.0f, in.D, in.n, 0.0f, 0.0f, 0.0f};
    if (const char* refused = gradient_table::refusal(in.method, values)) {
        writer.record(row, Status::Guard, trimmed(refused));
        writer.flush();
        return 1;
    }
    int status = 0;
    try {
        // Rows written before a failing one stay in the writer, so the output is the good rows
        // followed by one error record.
        gradient_table::for_each_row(in.method, values, [&](const ValuesOf<Quantity>& r) {
            const float out[6] = {r[Quantity::j].value(), r[Quantity::D].value(), r[Quantity::n].value(),
                                  r[Quantity::I].value(), r[Quantity::V].value(), r[Quantity::Q].value()};
            writer.record(out, Status::Ok, "");
        });
    } catch (const Error& e) {
        // The row that failed ends the table, as on the screen.
        row[0] = v[Quantity::j].value();
        writer.record(row, Status::Error, error_text(error_message(e.code), e.cause));
        status = 1;
    }
    writer.flush();
    return status;
}

}  // namespace

// Reads the arguments, fills TableInputs and the columns, and hands both on to write_table. Each
// usage fault returns 2 before the writer exists, so no record or header has been written by then.
// Help is answered ahead of the checks on method and conditions, so it needs neither.
int table_command(std::span<const std::string> args, Io& io) {
    CommandLine cl;
    if (std::optional<Fault> f = parse_command_line(args, cl)) {
        report(io, f->message);
        return 2;
    }
    if (cl.help && io.japanese) {
        io.out(
            "使い方: mirtas table manning|kutter D=値 n=値 [I0=値] [p=値] [k=値]\n"
            "                     [--format csv|json|text] [--digits full|screen]\n"
            "                     [--unit 記号=単位]\n"
            "表の行 j, D, n, I, V, Q を、一行ごとに一つの記録として標準出力に書く。\n"
            "I0, p, k の既定は 0, 0.0005, 10。値の読み方は veldor calc と同じ。\n"
            "終了ステータス: 0 すべての行が ok、1 ガードまたはエラー、2 使い方の誤り。\n");
        return 0;
    }
    if (cl.help) {
        io.out(
            "Usage: mirtas table manning|kutter D=VALUE n=VALUE [I0=VALUE] [p=VALUE] [k=VALUE]\n"
            "                    [--format csv|tsv|json|text] [--digits full|screen] [--unit SYM=UNIT]\n"
            "The rows j, D, n, I, V, Q of the table, one record per row on standard output;\n"
            "I0, p and k default to 0, 0.0005 and 10. Values as for veldor calc.\n"
            "Exit status: 0 every row ok, 1 a guard or an error, 2 a usage fault.\n");
        return 0;
    }
    TableInputs in;
    if (cl.name == "manning")
        in.method = Method::Manning;
    else if (cl.name == "kutter")
        in.method = Method::Kutter;
    else if (cl.name.empty()) {
        report(io, "no method named (manning or kutter)");
        return 2;
    } else {
        report(io, "unknown method \"" + cl.name + "\" (manning or kutter)");
        return 2;
    }
    if (cl.list || cl.input) {
        report(io, cl.list ? "--list is for veldor calc" : "--input is for veldor calc");
        return 2;
    }
    // The input screen's conditions, in its units.
    struct Slot {
        const char* symbol;
        Dimension dimension;
        const char* unit;
        // Points into the TableInputs above, so a value read is stored straight in the table's
        // inputs.
        float* value;
        bool required;
        // Tells a typed value from a starting one: D=0 counts as given, although D already starts
        // at 0.
        bool given = false;
    };
    Slot slots[] = {{"D", Dimension::Length, "m", &in.D, true},
                    {"n", Dimension::Coefficient, "", &in.n, true},
                    {"I0", Dimension::Gradient, "", &in.I0, false},
                    {"p", Dimension::Gradient, "", &in.p, false},
                    {"k", Dimension::Count, "", &in.k, false}};
    for (const Assignment& a : cl.assignments) {
        Slot* slot = nullptr;
        for (Slot& s : slots)
            if (a.symbol == s.symbol) slot = &s;
        if (slot == nullptr) {
            report(io, "unknown quantity \"" + a.symbol + "\" for table (D n I0 p k)");
            return 2;
        }
        // Without this check the second value would silently replace the first.
        if (slot->given) {
            report(io, a.symbol + " given twice");
            return 2;
        }
        const ReadValue r = read_value(a.value, screen_unit(slot->dimension, slot->unit));
        if (r.fault) {
            report(io, a.symbol + ": " + r.fault->message);
            return 2;
        }
        *slot->value = r.value;
        slot->given = true;
    }
    // Checked only once all assignments are read, as they may come in any order.
    for (const Slot& s : slots) {
        if (s.required && !s.given) {
            report(io, std::string("missing condition ") + s.symbol + " for table");
            return 2;
        }
    }
    std::vector<Column> columns = table_columns(cl.digits);
    for (const Assignment& u : cl.units) {
        Column* col = nullptr;
        for (Column& c : columns)
            if (c.symbol == u.symbol) col = &c;
        // The unit is looked up within the column's own dimension, so V cannot be given in a unit
        // of length. An unknown column and an unknown unit both end as nullptr, and one message
        // covers them. Only columns count: p is a condition without one, so a --unit for it is
        // refused.
        const Unit* unit = col != nullptr ? find_unit(col->dimension, u.value) : nullptr;
        if (unit == nullptr) {
            report(io, "--unit " + u.symbol + "=" + u.value + ": not a unit of a column of the table");
            return 2;
        }
        col->unit = unit;
    }
    // Built last, since it works out labels and widths from the columns at once: a unit set later
    // would not show.
    RecordWriter writer(cl.format, cl.digits, std::move(columns), io.out);
    return write_table(in, writer);
}

// Gives a caller that already has its numbers the same records as the command, in CSV with full
// digits and the screen's units. D must be in m. A refusal or a failing row is written as a
// record, not thrown, and the result is 0 or 1 as from write_table.
int write_table_csv(Method method, float D, float n, float I0, float p, float k, const Sink& sink) {
    TableInputs in{method, D, n, I0, p, k};
    RecordWriter writer(Format::Csv, Digits::Full, table_columns(Digits::Full), sink);
    return write_table(in, writer);
}

}  // namespace veldor::cli
