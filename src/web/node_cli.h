// The command line under Node: `veldor calc ...` and `mirtas table ...` of
// the headless wrappers, by the same code (cli/) as the native programs.
#pragma once

namespace veldor::web {

// Runs `command` when args[0] names it, with the arguments after it, and
// returns its exit status; -1 when args[0] is not `command`. stdout_closed:
// the wrapper found standard output closed (Node opens /dev/null there).
int run_node_subcommand(const char* program, const char* command, int count, char** args, bool stdout_closed);

}  // namespace veldor::web
