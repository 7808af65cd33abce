// Field images: how every number of the programs is written.
//
// An image is Shift-JIS text in which runs of "#", with an optional "." and
// more "#", mark number fields; everything else is literal text. Values are
// formatted into the fields in order; a value wider than its field is
// written after a "%", and beyond four extra positions in exponential form.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/single.h"

namespace veldor {

// Applies the image to the values. A field longer than 24 characters, or an
// image without any field, is error 5.
std::string using_format(std::string_view image, std::span<const Single> values);

inline std::string using_format(std::string_view image, std::initializer_list<Single> values) {
    return using_format(image, as_span(values));
}

// One value formatted into one field of P integer positions and F decimals,
// with or without a point.
std::string format_field(float value, int integer_positions, int decimals, bool has_point);

}  // namespace veldor
