// `veldor calc`: one screen's calculation over the cases of the command
// line or of a CSV file, computed by the screen's own formula and guards.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "cli/csv.h"
#include "console/error.h"
#include "console/sjis.h"
#include "screen_kit/calc_screen.h"

namespace veldor::cli {

namespace {

using registry::QuantityInfo;
using registry::ScreenEntry;

// ===== The screen's result fields =====

// The field of the last step of the screen's body that shows the quantity:
// its result line.
bool result_field(const CalcScreen& s, int q, FieldImage& out) {
    bool found = false;
    for (const Step& o : s.body) {
        if (o.op != Op::Field && o.op != Op::FieldLine && o.op != Op::Condition) continue;
        const char* image = o.op == Op::Condition ? o.image : o.text;
        const std::vector<FieldImage> fields = image_fields(sjis::lit(image));
        for (std::size_t k = 0; k < o.q.size() && o.q[k] >= 0; ++k) {
            if (o.q[k] == q && !fields.empty()) {
                out = fields[k % fields.size()];  // the image is used again from its start
                found = true;
            }
        }
    }
    return found;
}

// ===== One case =====

struct CaseResult {
    Status status = Status::Ok;
    const char* message = "";  // UTF-8; a guard's message trimmed of its blanks below
    std::string cause{};       // an error's: the step that failed and its values
};

// As the screen's compute key: the first guarded quantity that is 0 gives
// its message and nothing is computed; otherwise the formula, whose
// numbered errors end the case, and the check of its range.
CaseResult evaluate(const CalcScreen& s, Values& v) {
    if (s.shape == ComputeShape::Guarded) {
        if (const Guard* g = first_zero_guard(s.guards, v)) return {Status::Guard, g->message};
    }
    try {
        s.formula(v);
    } catch (const Error& e) {
        return {Status::Error, error_message(e.code).data(), e.cause};
    }
    if (s.out_of_range != nullptr) {
        if (const char* message = s.out_of_range(v)) return {Status::Range, message};
    }
    return {};
}

// A run of cases, taken a block at a time.
struct Run {
    const ScreenEntry& entry;
    const CalcScreen& screen;
    Cases& cases;
    RecordWriter& writer;
    std::vector<float> row;  // the conditions, then the results
    bool all_ok = true;
    std::optional<Fault> fault{};
};

// Cases between two reports of progress.
constexpr std::uint64_t kBlock = 0x10000;

// The next cases, at most `most`, each computed and written; how many
// there were. Never inlined, and called from two places (the WebAssembly
// optimiser puts a function called from one place back in line whatever
// the source says): a WebAssembly engine runs a function first in quick
// baseline code and optimises it for its later calls, never the loop of a
// call already running, so a run of a million cases entered once would
// stay in baseline code to its end.
[[gnu::noinline]] std::uint64_t run_block(Run& run, std::uint64_t most) {
    const std::size_t nc = run.entry.conditions.size();
    const std::size_t nr = run.entry.results.size();
    std::uint64_t n = 0;
    for (; n < most && run.cases.next(run.row.data(), run.fault); ++n) {
        Values v{};
        for (std::size_t c = 0; c < nc; ++c)
            v[static_cast<std::size_t>(run.entry.conditions[c].index)] = Single(run.row[c]);
        const CaseResult r = evaluate(run.screen, v);
        for (std::size_t c = 0; c < nr; ++c)
            run.row[nc + c] = v[static_cast<std::size_t>(run.entry.results[c].index)].value();
        if (r.status == Status::Ok) {
            run.writer.record(run.row, r.status, "", run.cases.kept());
        } else {
            run.all_ok = false;
            run.writer.record(run.row, r.status,
                              r.status == Status::Error ? error_text(r.message, r.cause) : trimmed(r.message),
                              run.cases.kept());
        }
    }
    return n;
}

constexpr const char* kUsage =
    "Usage: veldor calc NAME QTY=VALUE ... [--format csv|tsv|json|text] [--digits full|screen]\n"
    "                   [--unit SYM=UNIT] [--input FILE|- [--delimiter ,|;|tab] [--keep COL,...]]\n"
    "       veldor calc --list\n"
    "One calculation of a screen per case, one record per case on standard output.\n"
    "Each quantity is in its screen's unit (veldor calc --list shows them); a value may carry\n"
    "a unit (mm cm m km; m3/s cm3/s m3/min m3/h m3/d L/s L/min; % and per mille), be a list\n"
    "a,b,c or a range start:stop:step. --input reads cases from a CSV file (comma, semicolon\n"
    "or tab) whose header names the conditions (\"D [mm]\"); --keep carries other columns.\n"
    "Exit status: 0 every case ok, 1 a guard, a result out of range or an error, 2 a usage fault.\n";

constexpr const char* kUsageJa =
    "使い方: veldor calc 名前 量=値 ... [--format csv|json|text]\n"
    "                    [--digits full|screen] [--unit 記号=単位]\n"
    "                    [--input ファイル|-]\n"
    "        veldor calc --list\n"
    "画面の計算を一件ずつ行い、一件ごとに一つの記録を標準出力に書く。\n"
    "値には単位を付けられる (mm cm m km; m3/s m3/min m3/h m3/d L/s L/min;\n"
    "% とパーミル)。"
    "値は並び a,b,c や範囲 始め:終わり:刻み でもよい。\n"
    "--input は、見出し行が条件を名指す CSV ファイル (\"D [mm]\") から件を読む。\n"
    "終了ステータス: 0 すべて ok、1 ガードまたはエラーあり、2 使い方の誤り。\n";

// ===== --list =====

void list_screens(Io& io) {
    std::string out;
    for (const ScreenEntry& e : registry::screens()) {
        std::string title = e.menu_line;
        // The menu line without its key marker and the blanks around it.
        if (const std::size_t close = title.find(']'); close != std::string::npos) title.erase(0, close + 1);
        title = trimmed(title);
        while (title.size() >= 3 && title.compare(title.size() - 3, 3, "　") == 0) title.resize(title.size() - 3);
        title = trimmed(title);
        out += e.name;
        out += "  ";
        out += title;
        out += '\n';
        for (const auto& [heading, list] : {std::pair{"conditions", e.conditions}, std::pair{"results", e.results}}) {
            out += "  ";
            out += heading;
            out += ":\n";
            for (const QuantityInfo& q : list) {
                out += "    ";
                out += q.symbol;
                out.append(q.symbol[1] == '\0' ? 3 : 2, ' ');
                out += q.meaning;
                const char* unit = q.unit;
                if (*unit != '\0') {
                    out += " [";
                    out += unit;
                    out += ']';
                }
                out += '\n';
            }
        }
    }
    io.out(out);
}

}  // namespace

int calc_command(std::span<const std::string> args, Io& io) {
    CommandLine cl;
    if (std::optional<Fault> f = parse_command_line(args, cl)) {
        report(io, f->message);
        return 2;
    }
    if (cl.help) {
        io.out(io.japanese ? kUsageJa : kUsage);
        return 0;
    }
    if (cl.list) {
        if (cl.name.empty() && cl.assignments.empty()) {
            list_screens(io);
            return 0;
        }
        report(io, "--list takes nothing else");
        return 2;
    }
    if (cl.name.empty()) {
        report(io, "no calculation named (veldor calc --list shows them)");
        return 2;
    }
    const ScreenEntry* entry = registry::by_name(cl.name);
    if (entry == nullptr) {
        report(io, "unknown calculation \"" + cl.name + "\" (veldor calc --list shows them)");
        return 2;
    }
    Cases cases;
    if (std::optional<Fault> f = read_cases(*entry, cl, io, cases)) {
        report(io, f->message);
        return 2;
    }
    std::vector<Column> columns;
    if (std::optional<Fault> f = make_columns(*entry, cl, columns)) {
        report(io, f->message);
        return 2;
    }
    const CalcScreen& screen = entry->screen();
    for (std::size_t i = entry->conditions.size(); i < columns.size(); ++i) {
        Column& c = columns[i];
        c.has_image = result_field(screen, entry->results[i - entry->conditions.size()].index, c.image);
    }

    RecordWriter writer(cl.format, cl.digits, std::move(columns), io.out, cases.kept_columns());
    writer.header();
    Run run{*entry, screen, cases, writer, std::vector<float>(entry->conditions.size() + entry->results.size())};
    const std::uint64_t total = cases.total();
    // The first case on its own, then blocks up to each report of progress
    // (every kBlock cases).
    std::uint64_t done = run_block(run, 1);
    for (std::uint64_t most = kBlock - 1; done > 0;) {
        const std::uint64_t n = run_block(run, most);
        done += n;
        if (n < most) break;
        if (io.progress) io.progress(done, total);
        most = kBlock;
    }
    const int status = run.all_ok ? 0 : 1;
    std::optional<Fault>& fault = run.fault;
    if (fault) {
        // A row of --input, found faulty only when reached: what was
        // written before it stays (whole records), the rest is not run.
        report(io, fault->message);
        return 2;
    }
    writer.flush();
    return status;
}

}  // namespace veldor::cli
