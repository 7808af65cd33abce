// One run of `veldor calc ...` or `mirtas table ...` from start to exit
// status, for every front end (the native programs, the Node wrappers):
// the fault lines on standard error, the progress line, the end-of-run
// line of a failed standard output. The front end brings what only it can
// reach: how bytes get out and in, and whether a signal ended the run.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli.h"

namespace veldor::cli {

// Thrown by a front end's writer (or an --input reader) to end the run at
// the last whole record: a failed write, a signal. The run's status is 1.
struct Stopped {};

struct FrontEnd {
    Sink out;                                           // standard output; throws Stopped when it cannot go on
    std::function<void(std::string_view bytes)> error;  // to standard error, whole
    std::function<InputReader(std::string_view name, std::string& why)> open_input;
    // The error number of the write that failed on standard output, 0 when
    // none did (read once the run has ended).
    std::function<int()> output_error;
    // The status a signal that ended the run gives it (the front end may
    // end the process itself instead), or -1 when none did. May be empty.
    std::function<int()> signal_status;
    bool progress = false;  // standard error is a person's terminal and the records go elsewhere
    bool japanese = false;  // --help in Japanese
};

// Runs `command` ("calc" or "table") of `program` with `args` (those after
// the command) and returns the exit status.
int run_command(std::string_view program, std::string_view command, std::span<const std::string> args, FrontEnd& front);

}  // namespace veldor::cli
