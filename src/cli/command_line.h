// The arguments of `veldor calc` and the cases they give.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/screen_registry.h"
#include "cli/cli.h"
#include "cli/csv.h"
#include "cli/records.h"
#include "cli/values.h"

namespace veldor::cli {

struct Assignment {
    std::string symbol;
    std::string value;
};

struct CommandLine {
    bool list = false;
    bool help = false;
    std::string name;
    std::vector<Assignment> assignments;  // QTY=VALUE, in the order given
    std::vector<Assignment> units;        // --unit SYM=UNIT
    std::optional<std::string> input;     // --input FILE|-
    std::vector<std::string> keep;        // --keep COL,...: input columns carried through
    char delimiter = 0;                   // --delimiter of --input; 0: found from its header line
    Format format = Format::Text;
    Digits digits = Digits::Full;
};

// A usage fault: one line on standard error.
void report(Io& io, std::string_view message);

// s without its blanks at either end: a guard's message as a record holds it.
std::string trimmed(std::string_view s);

// The options and assignments; the first other argument is the name.
std::optional<Fault> parse_command_line(std::span<const std::string> args, CommandLine& cl);

// The cases: the rows of --input (if any), each with every combination of
// the swept conditions of the command line, the first named varying
// slowest. Made one at a time, the rows read as they are reached, so that
// no input or sweep is ever held whole.
class RowReader;
class Cases {
public:
    Cases();
    ~Cases();
    Cases(const Cases&) = delete;
    Cases& operator=(const Cases&) = delete;

    // The number of cases; 0 with --input, whose rows are not counted ahead.
    std::uint64_t total() const;
    // The number of cases in decimal when it is more than `most`, else ""
    // (the rows of --input count as one).
    std::string count_past(std::uint64_t most) const;
    // The conditions of the next case, in the registry's order: true; false
    // after the last, or at a fault of an --input row, reached only now.
    bool next(float* conditions, std::optional<Fault>& fault);
    // The --keep columns (their headers, and for the text format the widest
    // cell of the rows read ahead) and the last case's texts.
    const std::vector<KeptColumn>& kept_columns() const { return kept_columns_; }
    std::span<const std::string> kept() const { return kept_; }

private:
    friend std::optional<Fault> read_cases(const registry::ScreenEntry&, const CommandLine&, Io&, Cases&);
    bool next_row(std::optional<Fault>& fault);

    std::size_t conditions_ = 0;
    struct Axis {
        std::size_t condition;
        Sweep sweep;
    };
    std::vector<Axis> axes_;         // in the order named
    std::vector<std::uint64_t> at_;  // each axis's value in the last case
    bool started_ = false;
    // --input
    std::unique_ptr<RowReader> rows_;
    std::string input_;                          // its name
    std::vector<std::size_t> column_condition_;  // each column's condition
    std::vector<const Unit*> column_unit_;       // and unit from the header (nullptr: none)
    std::vector<const Unit*> screen_units_;      // each condition's unit on its screen
    std::vector<std::string> column_names_;      // each column's header, trimmed
    std::vector<KeptColumn> kept_columns_;
    std::vector<std::string> kept_;                     // --keep: the row's texts
    std::deque<std::pair<CsvRow, std::size_t>> ahead_;  // rows read ahead, with their lines
    std::optional<Fault> ahead_fault_;                  // where reading ahead stopped at a fault
    std::vector<float> row_;  // the row's value per condition, NaN where the command line gives it
    std::uint64_t rows_seen_ = 0;
    std::uint64_t most_ = 0;  // cases at most
};

std::optional<Fault> read_cases(const registry::ScreenEntry& entry, const CommandLine& cl, Io& io, Cases& cases);

// The columns: the conditions, then the results, with their units.
std::optional<Fault> make_columns(const registry::ScreenEntry& entry, const CommandLine& cl,
                                  std::vector<Column>& columns);

}  // namespace veldor::cli
