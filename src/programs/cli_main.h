// The command-line subcommands of both programs, before the full-screen
// program: `veldor calc ...`, `mirtas table ...`.
#pragma once

namespace veldor {

// Runs `command` (argv[1]) with the arguments after it when argv[1] names
// it, and returns its exit status; -1 when argv[1] is not `command`.
int run_subcommand(const char* program, const char* command, int argc, char** argv);

}  // namespace veldor
