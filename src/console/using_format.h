// Field images: how every number of the programs is written.
//
// An image is Shift-JIS text in which runs of "#", with an optional "." and
// more "#", mark number fields; everything else is literal text. Values are
// formatted into the fields in order; a value wider than its field is
// written after a "%", and beyond four extra positions in exponential form.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/single.h"

namespace veldor {

// Applies the image to the values. A field longer than 24 characters, or an
// image without any field, is error 5.
std::string using_format(std::string_view image, std::span<const Single> values);

inline std::string using_format(std::string_view image, std::initializer_list<Single> values) {
    return using_format(image, as_span(values));
}

// The same, appended to out (left as it was when the image is error 5).
void append_using_format(std::string& out, std::string_view image, std::span<const Single> values);

// The same, written into `scratch`, a buffer kept from call to call (what
// it holds beyond the line is unspecified): the line, a view into it.
std::string_view using_format_into(std::string& scratch, std::string_view image, std::span<const Single> values);

namespace using_format_detail {
struct Layout;
}

// An image taken apart into its fields once, for writing it line after
// line (a table's rows): it is not looked up again for each line.
class UsingImage {
public:
    explicit UsingImage(std::string_view image);
    UsingImage(UsingImage&&) noexcept;
    UsingImage& operator=(UsingImage&&) noexcept;
    ~UsingImage();

    std::string_view text() const;
    const using_format_detail::Layout& layout() const { return *layout_; }

private:
    std::unique_ptr<const using_format_detail::Layout> layout_;
};

// using_format_into for an image taken apart beforehand: the same line.
std::string_view using_format_into(std::string& scratch, const UsingImage& image, std::span<const Single> values);

// An image's number field: P integer positions, F decimals.
struct FieldImage {
    int P = 0;
    int F = 0;
    bool point = false;
};

// The number fields of an image, in order, as the formatter takes them.
std::vector<FieldImage> image_fields(std::string_view image);

// One value formatted into one field of P integer positions and F decimals,
// with or without a point.
std::string format_field(float value, int integer_positions, int decimals, bool has_point);

// The same field worked out digit by digit from decimal_digits: slower, and
// kept as the yardstick format_field is checked against.
std::string format_field_reference(float value, int integer_positions, int decimals, bool has_point);

// The digits every field is rounded from: the exact value of |value| to 16
// significant digits, rounded half to even exactly as the C library's
// "%.15e" of the widened double, as 0.d1d2...d(count) x 10^exponent without
// trailing zeros (count 0 for 0).
struct DecimalDigits {
    char digits[16] = {};
    int count = 0;
    int exponent = 0;
};
DecimalDigits decimal_digits(float value);

}  // namespace veldor
