// The screen's lines as UTF-8 text, as the headless dump and tests read it.
#pragma once

#include <string>

#include "console/screen.h"

namespace veldor {

// The symbol shown for a control code in a key label (a carriage return
// shows as a return arrow).
char32_t control_symbol(unsigned char code);

// One line as UTF-8: a full-width character once, trailing half-width
// blanks removed.
std::string line_text(const Screen& screen, int row);

// Every line of the screen, each followed by a line feed.
std::string screen_text(const Screen& screen);
// The same, appended to out.
void append_screen_text(std::string& out, const Screen& screen);

}  // namespace veldor
