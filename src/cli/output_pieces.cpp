/*
 * Cuts output at record ends and words the fault of a failed write.
 */
#include "cli/output_pieces.h"

#include <cstring>

namespace veldor::cli {

std::size_t record_aligned(std::string_view bytes, std::size_t most) {
    if (bytes.size() <= most) return bytes.size();
    // Searching from most - 1 keeps the cut within most: "ab\ncd\n" with 5 gives 3, the first
    // record.
    const std::size_t end = bytes.rfind('\n', most - 1);
    if (end != std::string_view::npos) return end + 1;
    const std::size_t next = bytes.find('\n', most);
    return next == std::string_view::npos ? bytes.size() : next + 1;
}

std::string standard_output_fault(std::string_view who, int error) {
    return std::string(who) + ": standard output: " + std::strerror(error) + "\n";
}

}  // namespace veldor::cli
