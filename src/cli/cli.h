// The command line of both programs: `veldor calc NAME QTY=VALUE ...` and
// `mirtas table manning|kutter D=... n=...`. Pure C++: everything outside
// (standard output, standard error, the input file, a progress line) comes
// through Io, so the same code runs natively and in the browser edition.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/records.h"

namespace veldor::gradient_table {
enum class Method : std::uint8_t;  // mirtas/table_rows.h
}  // namespace veldor::gradient_table

namespace veldor::cli {

// Appends the input's next bytes to `text` (none at its end) and returns
// true; false when it cannot be read, the reason in `why`.
using InputReader = std::function<bool(std::string& text, std::string& why)>;

// A reader of a text held whole, in pieces of `piece` bytes (tests).
InputReader text_reader(std::string text, std::size_t piece = 65536);

struct Io {
    Sink out;                                     // standard output
    std::function<void(std::string_view)> fault;  // one line (no line end) for standard error
    // --input's file ("-": standard input), read a piece at a time, so that
    // memory stays bounded for any size of input: its reader, or an empty
    // one when it cannot be opened (the reason in `why`).
    std::function<InputReader(std::string_view name, std::string& why)> open_input;
    // Called now and then during a long run (may be empty); total is 0 when
    // it is not known (the rows of --input).
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    // More cases than this are a usage fault: a sweep that would run for
    // days is a mistake.
    std::uint64_t most_cases = 100'000'000;
    // --help in Japanese (the caller reads the locale). UTF-8, as every
    // record is.
    bool japanese = false;
};

// Exit statuses: 0 every case ok, 1 some case a guard or an error, 2 a
// usage fault (one line through io.fault, nothing on io.out).
int calc_command(std::span<const std::string> args, Io& io);   // the arguments after "calc"
int table_command(std::span<const std::string> args, Io& io);  // the arguments after "table"

// The rows of a gradient table as CSV records, header first, exactly as
// `mirtas table ... --format csv` writes them (full digits), into `sink`.
// Returns the exit status the command would give (0 or 1).
int write_table_csv(gradient_table::Method method, float D, float n, float I0, float p, float k, const Sink& sink);

}  // namespace veldor::cli
