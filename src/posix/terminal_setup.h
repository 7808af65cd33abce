// What the terminal backend learns once at the start, besides the terminal's
// description: the character set the terminal speaks (from the locale) and
// whether it draws ambiguous-width characters two columns wide (asked of
// the terminal itself).
#pragma once

#include <string>

#include "console/text_encoding.h"
#include "posix/terminfo.h"
#include "terminal/terminal_render.h"

namespace veldor {

// The terminal's character set: the first of LC_ALL, LC_CTYPE and LANG that
// is set and not empty names the locale; its character set is the C
// library's where that locale is installed, else the name's suffix. UTF-8
// when none is set, for C and POSIX, and for any set but Shift-JIS and
// EUC-JP.
TextEncoding terminal_encoding_from_locale();

// The wait for the terminal's answer to the position request.
inline constexpr int kWidthProbeMs = 100;

// Whether the terminal draws ambiguous-width characters two columns wide.
// VELDOR_AMBIGUOUS_WIDTH=1 or 2 says so outright. Otherwise, on a UTF-8
// terminal whose description has a position request: draws × in the top
// left corner, asks where the cursor is, and waits kWidthProbeMs at most for
// the answer; no answer, or none that makes sense, is one column. The caller
// clears the screen afterwards. in_fd must be in raw mode. Bytes read that
// are not the answer (keys typed ahead) are appended to typed_ahead, for
// the key decoder to read first.
bool ambiguous_wide(int in_fd, int out_fd, const TermCaps& caps, const TermInput& input, std::string& typed_ahead);

}  // namespace veldor
