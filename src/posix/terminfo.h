// The terminal's description, read from the terminfo database. The only
// file that sees <term.h>.
#pragma once

#include <string>

#include "terminal/terminal_render.h"

namespace veldor {

// The terminal cannot be driven; message is one line for standard error.
struct TerminalRefused {
    std::string message;
};

// Reads the description of terminal type term (setupterm with fd for the
// size queries it makes) and expands every string the renderer sends.
// Throws TerminalRefused when the type is unknown, generic, hardcopy or has
// no cursor addressing.
TermCaps load_term_caps(const std::string& term, int fd);

}  // namespace veldor
