// Running the built programs through their headless mode: keys in on
// standard input, screen dumps out on standard output, the printer file in
// a scratch directory.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace veldor::e2e {

struct Run {
    int status = -1;                  // exit status, or 128 + signal
    std::vector<std::string> dumps;   // each dump: its screen lines joined by '\n'
    std::string printed;              // the printer file (UTF-8, CR LF line ends)
    std::string dir;                  // the scratch directory it ran in

    const std::string& last() const { return dumps.back(); }
    // Line `row` (1-based) of dump `index` (negative: from the end).
    std::string line(int index, int row) const;
};

// Where the programs under test are: VELDOR_E2E_BIN_DIR when set (the
// browser edition's headless wrappers, say), else the native build's.
std::string default_bin_dir();

struct Options {
    std::string bin_dir = default_bin_dir();  // where the program is started from
    std::map<std::string, std::string> env;  // extra environment
    std::string dir;                          // working directory; a new scratch one if empty
};

// Runs `program` ("veldor" or "mirtas") with `input` as its keystrokes.
Run run(const std::string& program, const std::string& input, const Options& options = {});

// The bytes that function key n (1-10) sends.
std::string fkey(int n);

// The lines of one dump.
std::vector<std::string> lines_of(const std::string& dump);

// A new scratch directory under the test's temporary directory.
std::string scratch_dir();

// A directory holding copies of the named built programs only.
std::string dir_with_programs(const std::vector<std::string>& programs);

}  // namespace veldor::e2e
