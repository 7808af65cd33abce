// The terminal's description, read from the terminfo database. The only
// file that sees <term.h>.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "terminal/terminal_render.h"

namespace veldor {

// The terminal cannot be driven; message is one line for standard error.
struct TerminalRefused {
    std::string message;
};

// What the terminal sends and is asked for, as the key decoder and the
// backend read it; the renderer never sees it.
struct TermInput {
    // The terminal's own function-key strings (kf1..kf10) for the decoder.
    std::vector<std::pair<std::string, int>> function_keys;
    bool mouse = false;            // kmous: the terminal reports mouse clicks
    std::string position_request;  // u7: ask for the cursor position; may be empty
};

struct TermDescription {
    TermCaps caps;
    TermInput input;
};

// Reads the description of terminal type term (setupterm with fd for the
// size queries it makes) and expands every string the renderer sends and
// every setting of the input. Throws TerminalRefused when the type is
// unknown, generic, hardcopy or has no cursor addressing.
TermDescription load_term(const std::string& term, int fd);

// Only what the renderer sends.
TermCaps load_term_caps(const std::string& term, int fd);

}  // namespace veldor
