// The arguments of `veldor calc` and the cases they give.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/records.h"
#include "cli/values.h"
#include "shell/screen_registry.h"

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
    Format format = Format::Text;
    Digits digits = Digits::Full;
};

// The options and assignments; the first other argument is the name.
std::optional<Fault> parse_command_line(std::span<const std::string> args, CommandLine& cl);

// The cases: the rows of --input (if any), each with every combination of
// the swept conditions of the command line, the first named varying
// slowest.
class Cases {
public:
    std::uint64_t total() const;
    // The number of cases in decimal when it is more than `most`, else "".
    std::string count_past(std::uint64_t most) const;
    // The conditions of case i, in the registry's order.
    void fill(std::uint64_t i, float* conditions) const;

private:
    friend std::optional<Fault> read_cases(const registry::ScreenEntry&, const CommandLine&, Io&, Cases&);
    std::size_t conditions_ = 0;
    std::vector<std::vector<float>> rows_;  // --input: a value per condition, NaN where the command line gives it
    struct Axis {
        std::size_t condition;
        Sweep sweep;
    };
    std::vector<Axis> axes_;  // in the order named
};

std::optional<Fault> read_cases(const registry::ScreenEntry& entry, const CommandLine& cl, Io& io, Cases& cases);

// The columns: the conditions, then the results, with their units.
std::optional<Fault> make_columns(const registry::ScreenEntry& entry, const CommandLine& cl, std::vector<Column>& columns);

}  // namespace veldor::cli
