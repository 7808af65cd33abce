// The command line's readers over arbitrary input: the arguments of
// `veldor calc` and `mirtas table`, and the CSV file of --input.
//
// The first byte chooses what the rest is: arguments (split at NUL bytes),
// or a CSV file for one of the calculations. For every input the run ends
// with status 0, 1 or 2; a usage fault (2) writes one line and nothing on
// standard output; otherwise nothing on standard error, and the output is
// whole CSV records under the header, each with the header's fields and a
// status of ok, guard, range or error, status 0 exactly when every one is
// ok. A file's first case, given again as arguments from the conditions
// it was written with, gives the same record: every value accepted reads
// back to the same number from its own text.
#include <string>
#include <vector>

#include "catalogue/screen_registry.h"
#include "cli/cli.h"
#include "cli/csv.h"
#include "fuzz_check.h"

namespace {

FUZZ_CHECKER void check(int status, const std::string& out, const std::vector<std::string>& faults, bool records) {
    FUZZ_CHECK(status >= 0 && status <= 2, "the exit status is 0, 1 or 2");
    if (status == 2) {
        FUZZ_CHECK(out.empty(), "a usage fault writes nothing on standard output");
        FUZZ_CHECK(faults.size() == 1, "a usage fault is one line on standard error");
        FUZZ_CHECK(faults[0].find('\n') == std::string::npos && !faults[0].empty(), "the fault is one line");
        return;
    }
    FUZZ_CHECK(faults.empty(), "a run without a usage fault writes nothing on standard error");
    if (!records) return;  // the list of calculations, or the usage
    std::string error;
    const auto rows = veldor::cli::read_csv(out, error);
    FUZZ_CHECK(rows.has_value(), "the output is CSV");
    FUZZ_CHECK(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0, "the output ends with a whole record");
    FUZZ_CHECK(rows->size() >= 2, "a header and at least one record");
    const std::size_t fields = rows->front().size();
    bool all_ok = true;
    for (std::size_t r = 1; r < rows->size(); ++r) {
        const auto& row = (*rows)[r];
        FUZZ_CHECK(row.size() == fields, "every record has the header's fields");
        const std::string& s = row[fields - 2];
        FUZZ_CHECK(s == "ok" || s == "guard" || s == "range" || s == "error",
                   "the status is ok, guard, range or error");
        all_ok = all_ok && s == "ok";
    }
    FUZZ_CHECK((status == 0) == all_ok, "status 0 exactly when every case is ok");
}

// The first record's conditions as arguments, in the screen's units the
// header names: the same record again.
FUZZ_CHECKER void read_back(const std::string& name, const std::string& out) {
    std::string error;
    const auto rows = veldor::cli::read_csv(out, error);
    const veldor::registry::ScreenEntry* entry = veldor::registry::by_name(name);
    if (!rows || rows->size() < 2 || entry == nullptr) return;
    std::vector<std::string> args = {name, "--format", "csv"};
    for (std::size_t c = 0; c < entry->conditions.size(); ++c)
        args.push_back(std::string(entry->conditions[c].symbol) + "=" + (*rows)[1][c]);
    std::string again;
    veldor::cli::Io io;
    io.out = [&](std::string_view s) { again += s; };
    io.fault = [](std::string_view) {};
    veldor::cli::calc_command(args, io);
    const auto rows_again = veldor::cli::read_csv(again, error);
    FUZZ_CHECK(rows_again && rows_again->size() == 2 && (*rows_again)[1] == (*rows)[1],
               "a case's written conditions read back to the same record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned mode = data[0];
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string out;
    std::vector<std::string> faults;
    veldor::cli::Io io;
    io.out = [&](std::string_view s) { out += s; };
    io.fault = [&](std::string_view s) { faults.emplace_back(s); };
    io.most_cases = 2000;  // the readers are under test, not long sweeps
    std::vector<std::string> args;
    std::string file;
    bool listed = false;
    int status = 0;
    if (mode % 3 == 2) {
        // A CSV file for calculation (mode / 3) of the registry.
        const auto screens = veldor::registry::screens();
        args = {screens[(mode / 3) % screens.size()].name, "--input", "cases.csv", "--format", "csv"};
        file = rest;
        io.open_input = [&](std::string_view, std::string&) { return veldor::cli::text_reader(file, 61); };
        status = veldor::cli::calc_command(args, io);
    } else {
        std::size_t from = 0;
        for (;;) {
            const std::size_t nul = rest.find('\0', from);
            args.push_back(rest.substr(from, nul == std::string::npos ? std::string::npos : nul - from));
            if (nul == std::string::npos) break;
            from = nul + 1;
        }
        // A format given before is refused as given twice: what is written
        // is checked as CSV.
        args.emplace_back("--format");
        args.emplace_back("csv");
        for (const std::string& a : args) listed = listed || a == "--list" || a == "--help" || a == "-h";
        io.open_input = [&](std::string_view, std::string&) { return veldor::cli::text_reader("D,I,C\n1,2,3\n"); };
        status = mode % 3 == 0 ? veldor::cli::calc_command(args, io) : veldor::cli::table_command(args, io);
    }
    check(status, out, faults, !listed);
    if (mode % 3 == 2 && status != 2) read_back(args[0], out);
    return 0;
}
