// Text from elsewhere (a printer command's standard error, an argument quoted
// in a fault) made safe to show on the user's terminal or on the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veldor {

// `bytes` as one line of UTF-8 that a terminal only prints: a control
// character (C0, DEL, C1, the line separators and bidirectional controls)
// is shown as its escape ("\x1b", "\u009b", "\u202e"), a byte
// that is not part of a UTF-8 character as "\xHH". At most `longest` bytes,
// cut between whole characters and escapes, never inside one.
std::string shown_safely(std::string_view bytes, std::size_t longest);

}  // namespace veldor
