// How a piece of whole records is cut for writing, so that a write that is
// the last one (a signal, a reader that stops) still ends at a record's end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veldor::cli {

// The length of the first part of `bytes` to write: whole records, at most
// `most` bytes where a record ends within them (a pipe takes a write of at
// most PIPE_BUF bytes whole or not at all), else the one longer record.
// Records end in LF (CRLF in CSV); a piece of whole records ends in one.
std::size_t record_aligned(std::string_view bytes, std::size_t most);

// The one line a failed write of standard output gets on standard error,
// from any program or command: "WHO: standard output: REASON\n", REASON
// the error number's text.
std::string standard_output_fault(std::string_view who, int error);

}  // namespace veldor::cli
