// The page or Node around the WebAssembly program: the few calls that go out
// to JavaScript. Every function here is defined in host.cpp with EM_JS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/key_decoder.h"

namespace veldor::web {

// ----- the page -----

// Draws the grid: rows * 80 packed cells (see web_backend.cpp) and the
// cursor, which is shown while the program waits for a key.
void send_grid(const std::uint32_t* cells, int rows, int cursor_row, int cursor_col, bool waiting);

// The next byte the user typed: a byte, ByteSource::kTimedOut after
// timeout_ms (never when it is negative) or kStopped when the user asked to
// stop (Ctrl-C, the Stop button). Suspends the program, not the page.
inline constexpr int kStopped = ByteSource::kTimedOut - 1;  // none of the console's answers
int next_byte(int timeout_ms);

// Lets the page run (paint, take keys and clicks); true when the user asked
// to stop meanwhile.
bool yield_to_page();

// Waits ms milliseconds with the page running; true when asked to stop.
bool sleep_in_page(int ms);

double now_ms();

// Print pane: a job's bytes as they come, in batches (Shift-JIS and its
// UTF-8 form), then its end.
void print_bytes(const char* sjis, std::size_t sjis_size, const char* utf8, std::size_t utf8_size);
void print_end();

// The fields of the form on the screen (web_fields.h), as JSON.
void send_fields(const std::string& json);

// ----- Node -----

// The printer file: a handle (0 or more), or minus the error number.
int node_printer_open(const char* path);
// 0, or the error number of the write.
int node_printer_write(int handle, const char* bytes, std::size_t size);
int node_printer_close(int handle);
// A printer command ("|lp"): the stream goes to its standard input at the
// close, and its end is waited for at most wait_ms after that.
struct CommandEnd {
    enum How { Exited, Signalled, NotStarted, StillRunning };
    How how = Exited;
    int value = 0;                 // the exit status, the signal, or the process group left running
    bool stopped_reading = false;  // it closed its input before taking the whole job
    std::string first_line;        // of its standard error, at most 300 bytes
};
CommandEnd node_printer_command(const char* command, const char* bytes, std::size_t size, int wait_ms);

// 0 when path is a program file that may be run, else the error number.
int node_check_program(const char* path);

// Writes all of bytes to the descriptor (1 or 2, after what standard output
// holds already): 0, or the error number of the failed write.
int node_write(int fd, const char* bytes, std::size_t size);
// How much of its bytes the last node_write that failed had written.
std::size_t node_written_before_fault();
// Standard output's size when it is a regular file (where this program's
// writes begin), else -1.
double node_stdout_file_size();
// Cuts standard output, a regular file, back to `whole` bytes if it still
// ends at `at`, where this program's writes left it.
void node_stdout_cut_back(double whole, double at);
// A file to read ("-": standard input) a piece at a time: its descriptor,
// or minus the error number; then bytes read into buf (0 at the end) or
// minus the error number; then closed.
int node_input_open(const char* name);
long node_input_read(int fd, char* buf, std::size_t size);
void node_input_close(int fd);
bool node_isatty(int fd);

// Flushes standard output and ends the process.
[[noreturn]] void node_exit(int status);

}  // namespace veldor::web
