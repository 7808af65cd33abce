// Texts padded with blanks to a screen width.
#pragma once

#include <string>
#include <string_view>

#include "console/sjis.h"

namespace veldor {

// Shift-JIS text of `utf8` followed by blanks up to `columns` columns; a
// longer text is cut at the last whole character that fits.
inline std::string padded(std::string_view utf8, int columns) {
    std::string s = sjis::from_utf8(utf8);
    std::string out;
    int w = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sjis::char_size(s, i);
        if (w + static_cast<int>(n) > columns) break;
        out.append(s, i, n);
        w += static_cast<int>(n);
        i += n;
    }
    out.append(static_cast<std::size_t>(columns - w), ' ');
    return out;
}

}  // namespace veldor
