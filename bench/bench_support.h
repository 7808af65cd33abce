// What the benchmarks share: running a built program headless as a child
// process, and scratch directories for its printer file.
#pragma once

#include <sys/types.h>

#include <string>

namespace veldor::bench {

// A built program running with its standard input and output on pipes
// (output to /dev/null when it is not read).
struct Child {
    pid_t pid = -1;
    int in = -1;   // write end of the child's standard input
    int out = -1;  // read end of its standard output, -1 when not read
};

// Starts `program` ("veldor", "mirtas") of the build, or the program at an
// absolute path, in `dir`, with VELDOR_PRINTER set to `printer` (a file
// inside dir). With empty_input its standard input is /dev/null, an input
// that has ended before the program starts.
Child spawn(const std::string& program, const std::string& dir, const std::string& printer, bool read_output,
            bool empty_input = false);

// Reads the child's output until one whole screen dump (a form feed line
// and `rows` lines) has arrived. False if the output ended first.
bool read_first_dump(const Child& c, int rows = 25);

// Closes the child's input, drains its output and waits for it; returns its
// exit status (128 + signal when killed).
int finish(Child& c);

// Writes all of `bytes` to the child's input.
void type(const Child& c, const std::string& bytes);

// A new empty directory under $TMPDIR (or /tmp), removed by remove_tree.
std::string scratch_dir();
void remove_tree(const std::string& dir);

// The size of a file in bytes, -1 when it does not exist.
long long file_size(const std::string& path);

}  // namespace veldor::bench
