// A gradient table the program has just written, for a backend that offers
// its rows in other forms as well (the page's chart and its CSV): the method
// and the inputs every row follows from: rows 1, 2, ... while j <= k.
#pragma once

namespace veldor {

struct WrittenTable {
    bool kutter = false;  // Kutter's formula, else Manning's
    float D = 0, n = 0, I0 = 0, p = 0, k = 0;
    bool printed = false;  // on the printer, else on the screen
};

}  // namespace veldor
