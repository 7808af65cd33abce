// How many columns a terminal gives a code point: every width table of the
// renderer in one place (wide and fullwidth, zero-width, ambiguous).
#pragma once

namespace veldor {

// Terminal columns a code point takes: 2 for East Asian Wide and Fullwidth
// characters, 0 for controls and combining marks, else 1. A fixed table, so
// the result does not depend on the locale.
int terminal_width(char32_t cp);

// Whether a code point is of East Asian Width "Ambiguous": one column on most
// terminals, two on those set to draw such characters wide.
bool east_asian_ambiguous(char32_t cp);

// Columns a code point takes on a UTF-8 terminal: terminal_width(), with
// ambiguous characters two columns wide where the terminal draws them so.
int terminal_columns(char32_t cp, bool ambiguous_wide);

}  // namespace veldor
