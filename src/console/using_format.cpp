#include "console/using_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/error.h"
#include "console/sjis.h"

namespace veldor {

namespace {

constexpr int kLongestField = 24;

// ===== Decimal digits =====
// A magnitude as 0.d1d2... x 10^E, the digits without trailing zeros.
struct Decimal {
    std::string digits;  // empty for 0
    int exponent = 0;
};

// The exact binary value written to 16 significant digits.
Decimal expand(double magnitude) {
    Decimal d;
    if (magnitude == 0.0) return d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15e", magnitude);
    // buf: d.ddddddddddddddde[+-]XX
    d.digits += buf[0];
    const char* p = buf + 2;
    while (*p != 'e') d.digits += *p++;
    d.exponent = std::atoi(p + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Keeps the first `keep` digits, rounding half up on the first dropped one.
// With keep 0 only a first digit of 5 or more survives, as one unit.
Decimal round_to(Decimal d, int keep) {
    if (d.digits.empty()) return d;
    if (keep <= 0) {
        if (keep == 0 && d.digits[0] >= '5') return {"1", d.exponent + 1};
        return {};
    }
    if (static_cast<int>(d.digits.size()) <= keep) return d;
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
    return d;
}

// Digit k (0-based) of the expansion, 0 beyond its end or before its start.
char digit_at(const Decimal& d, int k) {
    if (k < 0 || k >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[static_cast<std::size_t>(k)];
}

std::string two_digits(int x) {
    std::string s;
    if (x >= 100) s += static_cast<char>('0' + x / 100);
    s += static_cast<char>('0' + (x / 10) % 10);
    s += static_cast<char>('0' + x % 10);
    return s;
}

}  // namespace

std::string format_field(float value, int P, int F, bool has_point) {
    const bool negative = value < 0.0f;
    const Decimal exact = expand(std::fabs(static_cast<double>(value)));
    const Decimal r = round_to(exact, exact.exponent + F);
    const int n = r.digits.empty() ? 0 : std::max(0, r.exponent);
    const int sign = negative ? 1 : 0;

    std::string integer;
    for (int k = 0; k < n; ++k) integer += digit_at(r, k);
    std::string fraction;
    if (has_point) {
        fraction += '.';
        for (int j = 0; j < F; ++j) fraction += digit_at(r, r.exponent + j);
    }

    if (n + sign <= P) {
        int blanks = P - n - sign;
        bool zero = false;
        if (n == 0 && blanks >= 1) {
            --blanks;
            zero = true;
        }
        std::string out(static_cast<std::size_t>(blanks), ' ');
        if (negative) out += '-';
        out += zero ? std::string("0") : integer;
        return out + fraction;
    }
    if (n + sign - P <= 4) {
        return std::string("%") + (negative ? "-" : "") + integer + fraction;
    }
    // Exponential form: one integer position is kept for the sign.
    int m = P - 1;
    if (m + F == 0) m = 1;
    const Decimal e = round_to(exact, m + F);
    const int x = e.exponent - m;
    std::string out = "%";
    out.append(static_cast<std::size_t>(std::max(0, P - m - sign)), ' ');
    if (negative) out += '-';
    for (int k = 0; k < m; ++k) out += digit_at(e, k);
    if (has_point) {
        out += '.';
        for (int j = 0; j < F; ++j) out += digit_at(e, m + j);
    }
    out += 'E';
    out += x < 0 ? '-' : '+';
    out += two_digits(std::abs(x));
    return out;
}

namespace {

struct Field {
    std::size_t start;
    std::size_t end;  // one past the field
    int P;
    int F;
    bool point;
};

// The field that begins at i, if one does.
bool field_at(std::string_view image, std::size_t i, Field& f) {
    auto hashes = [&](std::size_t j) {
        std::size_t k = j;
        while (k < image.size() && image[k] == '#') ++k;
        return k;
    };
    if (image[i] == '#') {
        const std::size_t a = hashes(i);
        f = {i, a, static_cast<int>(a - i), 0, false};
        if (a < image.size() && image[a] == '.') {
            const std::size_t b = hashes(a + 1);
            f.point = true;
            f.F = static_cast<int>(b - a - 1);
            f.end = b;
        }
        return true;
    }
    if (image[i] == '.' && i + 1 < image.size() && image[i + 1] == '#') {
        const std::size_t b = hashes(i + 1);
        f = {i, b, 0, static_cast<int>(b - i - 1), true};
        return true;
    }
    return false;
}

// Copies literal text from `pos` to the next field (or the end) into out.
// Returns whether a field was found; pos ends at the field or at the end.
bool copy_literal(std::string_view image, std::size_t& pos, std::string& out, Field& f) {
    while (pos < image.size()) {
        const auto b = static_cast<unsigned char>(image[pos]);
        if (sjis::is_lead(b)) {
            // a full-width character is literal and never taken apart
            out += image.substr(pos, std::min<std::size_t>(2, image.size() - pos));
            pos += 2;
            continue;
        }
        if (field_at(image, pos, f)) return true;
        out += image[pos++];
    }
    pos = image.size();
    return false;
}

}  // namespace

std::string using_format(std::string_view image, std::span<const Single> values) {
    std::string out;
    std::size_t pos = 0;
    Field f{};
    for (const Single v : values) {
        if (!copy_literal(image, pos, out, f)) {
            pos = 0;
            if (!copy_literal(image, pos, out, f)) throw Error{err::kBadArgument};  // no field at all
        }
        if (f.P + f.F + (f.point ? 1 : 0) > kLongestField) throw Error{err::kBadArgument};
        out += format_field(v.value(), f.P, f.F, f.point);
        pos = f.end;
    }
    copy_literal(image, pos, out, f);
    return out;
}

}  // namespace veldor
