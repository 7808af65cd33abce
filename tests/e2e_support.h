// Running the built programs through their headless mode: keys in on
// standard input, screen dumps out on standard output, the printer file in
// a scratch directory. Or the same run inside the test process, for what
// needs no process of its own (no environment, no files, no hand-over, no
// signals): the same keys, dumps, printed text and exit status.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace veldor::e2e {

struct Run {
    int status = -1;                 // exit status, or 128 + signal
    std::vector<std::string> dumps;  // each dump: its screen lines joined by '\n'
    std::string printed;             // the printer file (UTF-8, CR LF line ends)
    std::string errors;              // what it wrote on standard error
    std::string dir;                 // the scratch directory it ran in

    const std::string& last() const { return dumps.back(); }
    // Line `row` (1-based) of dump `index` (negative: from the end).
    std::string line(int index, int row) const;
};

// Where the programs under test are: VELDOR_E2E_BIN_DIR when set (the
// browser edition's headless wrappers, say), else the native build's.
std::string default_bin_dir();

struct Options {
    std::string bin_dir = default_bin_dir();  // where the program is started from
    std::map<std::string, std::string> env;   // extra environment
    std::string dir;                          // working directory; a new scratch one if empty
    std::vector<std::string> args{};          // the program's arguments
};

// Runs `program` ("veldor" or "mirtas") with `input` as its keystrokes.
Run run(const std::string& program, const std::string& input, const Options& options = {});

// The same inside this process, on the scripted backend, with the printer
// as the default printer file (UTF-8). A hand-over is refused with error
// 53, as if the other program were missing.
Run run_here(const std::string& program, const std::string& input);

// The index of the first dump at or after `from` holding `text`, or -1.
int dump_with(const Run& r, const std::string& text, int from = 0);

// The line that waits for a key under an error report the program goes
// on from.
inline constexpr const char* kReportKeyLine = "    なにか、キーを押してください。";

// The index of the first dump that shows an error report of `message`:
// the message on a line of its own, a line starting with `location` under
// it, and the wait for a key under that (or under the line of a printer
// fault's cause); -1 if none.
int report_dump(const Run& r, const std::string& message, const std::string& location);

// A value typed at the prompt of condition key k, the key pressed.
std::string enter(int k, const std::string& value);

// True when the printed output holds `line` as one whole line.
bool printed_line(const std::string& printed, const std::string& line);

// A file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

// The bytes that function key n (1-10) sends.
std::string fkey(int n);

// The lines of one dump.
std::vector<std::string> lines_of(const std::string& dump);

// A new scratch directory under the test's temporary directory.
std::string scratch_dir();

// A directory holding copies of the named built programs only.
std::string dir_with_programs(const std::vector<std::string>& programs);

}  // namespace veldor::e2e
