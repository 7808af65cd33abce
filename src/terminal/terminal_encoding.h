// What a cell of the model becomes on terminals that differ from the plain
// UTF-8 one: terminals that draw East Asian ambiguous-width characters
// (× √ ─ α and the like) two columns wide, and terminals that speak
// Shift-JIS or EUC-JP. Pure, like the renderer that uses it.
#pragma once

#include <string>

#include "console/screen.h"
#include "console/text_encoding.h"
#include "terminal/char_width.h"

namespace veldor {

// Appends the bytes of one drawn unit on a Shift-JIS or EUC-JP terminal: the
// two-byte character whose first cell is first (pair), or the one cell
// first. Such a terminal draws every two-byte character two columns wide,
// so nothing is ever padded; a cell with no character there is a blank.
void append_encoded(std::string& out, TextEncoding encoding, const Cell& first, bool pair);

}  // namespace veldor
