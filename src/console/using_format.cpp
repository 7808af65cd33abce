#include "console/using_format.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "console/error.h"
#include "console/sjis.h"

namespace veldor {

namespace {

constexpr int kLongestField = 24;

// ===== Decimal digits =====
// The 16-digit expansion is worked out in integers: a float is m x 2^e with
// m below 2^24, so m x 2^e x 10^q, scaled to 16 digits before the point, is
// exact in 128 bits for every float from about 1e-29 up. Smaller ones (the
// product would need more bits) are rare enough to be left to the C library.

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kTen15 = 1'000'000'000'000'000ULL;
constexpr std::uint64_t kTen16 = 10 * kTen15;

// 5^q for the scale factors 10^q = 5^q x 2^q: m x 5^q stays below 2^128
// for m below 2^24 as long as q is at most 44.
constexpr int kLargestScale = 44;
constexpr auto kPowersOf5 = [] {
    std::array<Wide, kLargestScale + 1> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 5;
    return t;
}();

// 10^q for dividing large floats down: the largest float is below 10^39, so
// at most 10^23 takes it to 16 digits.
constexpr int kLargestDivisor = 23;
constexpr auto kPowersOf10 = [] {
    std::array<Wide, kLargestDivisor + 1> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
}();

// floor(m x 2^e x 10^q) in `whole`, and whether the fraction dropped rounds
// it up: above one half, or exactly one half and whole odd (half to even,
// as "%.15e" rounds). False when the product does not fit in 128 bits.
bool scaled(std::uint32_t m, int e, int q, Wide& whole, bool& up) {
    if (q < 0) {
        // Only floats of 10^16 and more: integers, m x 2^e with e above 30.
        if (e < 0 || -q > kLargestDivisor) return false;
        const Wide n = static_cast<Wide>(m) << e;
        const Wide divisor = kPowersOf10[static_cast<std::size_t>(-q)];
        whole = n / divisor;
        const Wide rest = n % divisor;
        const Wide half = divisor / 2;
        up = rest > half || (rest == half && (whole & 1) != 0);
        return true;
    }
    if (q > kLargestScale) return false;
    const Wide n = static_cast<Wide>(m) * kPowersOf5[static_cast<std::size_t>(q)];
    const int shift = e + q;  // the 2^q of 10^q joins 2^e
    if (shift >= 0) {
        if (shift > 63 || (n >> (127 - shift)) != 0) return false;
        whole = n << shift;
        up = false;
        return true;
    }
    const int drop = -shift;
    if (drop > 127) return false;
    whole = n >> drop;
    const Wide rest = n & ((static_cast<Wide>(1) << drop) - 1);
    const Wide half = static_cast<Wide>(1) << (drop - 1);
    up = rest > half || (rest == half && (whole & 1) != 0);
    return true;
}

// The expansion by the C library's own conversion.
DecimalDigits expand_by_printf(double magnitude) {
    DecimalDigits d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15e", magnitude);
    // buf: d.ddddddddddddddde[+-]XX
    d.digits[d.count++] = buf[0];
    for (const char* p = buf + 2; *p != 'e'; ++p) d.digits[d.count++] = *p;
    d.exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

}  // namespace

DecimalDigits decimal_digits(float value) {
    const float magnitude = std::fabs(value);
    // No infinity or NaN leaves the checked arithmetic; were one given, it
    // shows as 0 rather than as digits of nothing.
    if (magnitude == 0.0f || !std::isfinite(magnitude)) return {};

    const auto bits = __builtin_bit_cast(std::uint32_t, magnitude);
    const int biased = static_cast<int>(bits >> 23);
    const std::uint32_t fraction = bits & 0x7FFFFF;
    const std::uint32_t m = biased == 0 ? fraction : (fraction | 0x800000);
    const int e = biased == 0 ? -149 : biased - 150;

    // magnitude lies in [2^b, 2^(b+1)), so its decimal exponent floor(log10)
    // is floor(b log10 2) or one more (78913 / 2^18 is log10 2 from below).
    const int b = e + static_cast<int>(std::bit_width(m)) - 1;
    int q = 15 - ((b * 78913) >> 18);
    Wide whole = 0;
    bool up = false;
    for (int tries = 0;; ++tries) {
        if (tries == 3 || !scaled(m, e, q, whole, up)) return expand_by_printf(static_cast<double>(magnitude));
        if (whole >= kTen16) {
            --q;
        } else if (whole < kTen15) {
            ++q;
        } else {
            break;
        }
    }
    auto digits = static_cast<std::uint64_t>(whole) + (up ? 1 : 0);
    if (digits == kTen16) {  // 9.999...95 and up carries into a 17th digit
        digits = kTen15;
        --q;
    }

    DecimalDigits d;
    d.exponent = 16 - q;
    // two halves of 8 digits: 32-bit divisions are the cheaper ones
    auto high = static_cast<std::uint32_t>(digits / 100000000);
    auto low = static_cast<std::uint32_t>(digits % 100000000);
    for (int i = 7; i >= 0; --i) {
        d.digits[i] = static_cast<char>('0' + high % 10);
        d.digits[i + 8] = static_cast<char>('0' + low % 10);
        high /= 10;
        low /= 10;
    }
    d.count = 16;
    while (d.digits[d.count - 1] == '0') --d.count;
    return d;
}

namespace {

// Keeps the first `keep` digits, rounding half up on the first dropped one.
// With keep 0 only a first digit of 5 or more survives, as one unit.
DecimalDigits round_to(const DecimalDigits& d, int keep) {
    if (d.count == 0) return d;
    DecimalDigits r;
    if (keep <= 0) {
        if (keep == 0 && d.digits[0] >= '5') {
            r.digits[0] = '1';
            r.count = 1;
            r.exponent = d.exponent + 1;
        }
        return r;
    }
    if (d.count <= keep) return d;
    r = d;
    r.count = keep;
    if (d.digits[keep] >= '5') {
        int i = keep - 1;
        while (i >= 0 && r.digits[i] == '9') r.digits[i--] = '0';
        if (i < 0) {
            // all nines: one unit more, a single digit in front
            r.digits[0] = '1';
            r.count = 1;
            ++r.exponent;
            return r;
        }
        ++r.digits[i];
    }
    while (r.count > 0 && r.digits[r.count - 1] == '0') --r.count;
    if (r.count == 0) r.exponent = 0;
    return r;
}

// Digits from..from+count-1 of the expansion: zeros before its start, its
// own digits, zeros beyond its end.
void append_digits(std::string& out, const DecimalDigits& d, int from, int count) {
    const int end = from + count;
    int k = from;
    if (k < end && k < 0) {
        const int zeros = std::min(end, 0) - k;
        out.append(static_cast<std::size_t>(zeros), '0');
        k += zeros;
    }
    if (k < end && k < d.count) {
        const int own = std::min(end, d.count) - k;
        out.append(d.digits + k, static_cast<std::size_t>(own));
        k += own;
    }
    if (k < end) out.append(static_cast<std::size_t>(end - k), '0');
}

void append_exponent(std::string& out, int x) {
    out += 'E';
    out += x < 0 ? '-' : '+';
    x = std::abs(x);
    if (x >= 100) out += static_cast<char>('0' + x / 100);
    out += static_cast<char>('0' + (x / 10) % 10);
    out += static_cast<char>('0' + x % 10);
}

// One value into one field, appended to out, from the 16-digit expansion:
// the reference the fast path below must match byte for byte.
void append_field_reference(std::string& out, float value, int P, int F, bool has_point) {
    const bool negative = value < 0.0f;
    const DecimalDigits exact = decimal_digits(value);
    const DecimalDigits r = round_to(exact, exact.exponent + F);
    const int n = r.count == 0 ? 0 : std::max(0, r.exponent);
    const int sign = negative ? 1 : 0;

    if (n + sign <= P) {
        int blanks = P - n - sign;
        const bool zero = n == 0 && blanks >= 1;
        if (zero) --blanks;
        out.append(static_cast<std::size_t>(blanks), ' ');
        if (negative) out += '-';
        if (zero) out += '0';
        append_digits(out, r, 0, n);
    } else if (n + sign - P <= 4) {
        out += '%';
        if (negative) out += '-';
        append_digits(out, r, 0, n);
    } else {
        // Exponential form: one integer position is kept for the sign.
        int m = P - 1;
        if (m + F == 0) m = 1;
        const DecimalDigits e = round_to(exact, m + F);
        out += '%';
        out.append(static_cast<std::size_t>(std::max(0, P - m - sign)), ' ');
        if (negative) out += '-';
        append_digits(out, e, 0, m);
        if (has_point) {
            out += '.';
            append_digits(out, e, m, F);
        }
        append_exponent(out, e.exponent - m);
        return;
    }
    if (has_point) {
        out += '.';
        append_digits(out, r, r.exponent, F);
    }
}

// ===== The fast path =====
// A field shows R = round half up of the 16-digit expansion of value x 10^F.
// With m < 2^24 and F <= 9, X = value x 10^F = m x 5^F x 2^(e+F) is an
// integer W and a binary fraction rest / 2^drop, both exact in 64 bits for
// every X that can show a digit. When W has k <= 15 digits the expansion's
// grid, in units of 10^-F, is g = 10^-(16-k): the expansion reaches
// W + 1/2 (and R is W + 1) exactly when the fraction is above 1/2 - g/2.
// That threshold has a factor 5 in its denominator, so no binary fraction
// lies on it and the expansion's own ties never decide R. Whatever the
// fast path cannot take (exponential forms, more than 15 digits, more than
// 9 decimals) goes to the reference.

constexpr int kFastDecimals = 9;
constexpr std::uint64_t kFifteenDigits = kTen15;

constexpr auto kTens = [] {
    std::array<std::uint64_t, 17> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
}();

constexpr auto kFives = [] {
    std::array<std::uint64_t, kFastDecimals + 1> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 5;
    return t;
}();

// The number of decimal digits of x (0 for 0), at most 16: from its
// bit width, as 1233 / 4096 is log10 2 from below, and one comparison.
int digit_count(std::uint64_t x) {
    const auto t = static_cast<std::size_t>((std::bit_width(x) * 1233) >> 12);
    const int k = static_cast<int>(t) + (x >= kTens[t] ? 1 : 0);
    return k < 16 ? k : 16;
}

// R for |value| with F decimals, or false where the reference must decide.
bool rounded_units(std::uint32_t magnitude_bits, int F, std::uint64_t& R) {
    if (magnitude_bits == 0) {
        R = 0;
        return true;
    }
    const int biased = static_cast<int>(magnitude_bits >> 23);
    if (biased == 0xFF) return false;  // not finite: the reference shows 0
    const std::uint32_t fraction = magnitude_bits & 0x7FFFFF;
    const std::uint64_t m = biased == 0 ? fraction : (fraction | 0x800000);
    const int e = biased == 0 ? -149 : biased - 150;
    const std::uint64_t n = m * kFives[static_cast<std::size_t>(F)];  // below 2^46
    const int shift = e + F;
    if (shift >= 0) {
        // an integer; 15 digits at most are written exactly by the expansion
        if (shift > 50) return false;
        const Wide whole = static_cast<Wide>(n) << shift;
        if (whole >= kFifteenDigits) return false;
        R = static_cast<std::uint64_t>(whole);
        return true;
    }
    const int drop = -shift;
    if (drop >= 50) {  // X below 2^-4: nothing reaches the threshold
        R = 0;
        return true;
    }
    const std::uint64_t W = n >> drop;
    if (W >= kFifteenDigits) return false;
    const std::uint64_t T = std::uint64_t{1} << drop;
    const std::uint64_t rest = n & (T - 1);
    const std::uint64_t twice = 2 * rest;
    if (twice >= T) {
        R = W + 1;
        return true;
    }
    // below one half by (T - twice) / 2T: up only within g/2 of it, that is
    // when (T - twice) x 10^j < T = 2^drop. As 10^j >= 8^j, that needs
    // T - twice below 2^(drop - 3j): nearly every value is told by that
    // shift alone, the rest by a division (no 128-bit product, which is a
    // call of its own on 32-bit targets).
    const int j = 16 - digit_count(W);
    const std::uint64_t short_by = T - twice;
    if (3 * j >= drop || short_by >= std::uint64_t{1} << (drop - 3 * j)) {
        R = W;
        return true;
    }
    R = W + (short_by <= (T - 1) / kTens[static_cast<std::size_t>(j)] ? 1 : 0);
    return true;
}

// x / 10^F by a constant divisor for each F: a multiplication, where a
// division by a variable is a slow instruction on every target.
std::uint32_t div_tens(std::uint32_t x, int F) {
    switch (F) {
        case 0: return x;
        case 1: return x / 10u;
        case 2: return x / 100u;
        case 3: return x / 1000u;
        case 4: return x / 10000u;
        case 5: return x / 100000u;
        case 6: return x / 1000000u;
        case 7: return x / 10000000u;
        case 8: return x / 100000000u;
        default: return x / 1000000000u;
    }
}

// "00" to "99": digits are taken off two at a time.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> t{};
    for (std::size_t i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// The low `count` digits of x, ending just before `end`. The digits of the
// table's fields fit in 32 bits, and 32-bit divisions by constants are the
// cheap ones on every target.
void put_digits(char* end, std::uint64_t x, int count) {
    for (; count > 0 && x > 0xFFFFFFFFu; --count) {
        *--end = static_cast<char>('0' + x % 10);
        x /= 10;
    }
    auto y = static_cast<std::uint32_t>(x);
    for (; count >= 2; count -= 2) {
        const std::uint32_t pair = y % 100;
        y /= 100;
        end -= 2;
        std::memcpy(end, &kDigitPairs[2 * pair], 2);
    }
    if (count > 0) *--end = static_cast<char>('0' + y % 10);
}

// Room for one field's text in any form (a field is at most 24 positions;
// a "%", a sign and an exponent come on top).
constexpr std::size_t kFieldRoom = 2 * kLongestField + 8;

// One value into one field, written from `to` on; the end of what was
// written, or nullptr (nothing written) where the reference must write it.
[[gnu::always_inline]] inline char* put_field_fast(char* to, float value, int P, int F, bool has_point) {
    if (F > kFastDecimals || P > kLongestField) return nullptr;
    const auto bits = __builtin_bit_cast(std::uint32_t, value);
    std::uint64_t R = 0;
    if (!rounded_units(bits & 0x7FFFFFFF, F, R)) return nullptr;
    const bool negative = value < 0.0f;
    const int sign = negative ? 1 : 0;
    const std::uint64_t unit = kTens[static_cast<std::size_t>(F)];
    const std::uint64_t whole = R <= 0xFFFFFFFFu ? div_tens(static_cast<std::uint32_t>(R), F) : R / unit;
    const int n = whole == 0 ? 0 : digit_count(whole);

    int blanks = 0;
    bool zero = false;
    bool percent = false;
    if (n + sign <= P) {
        blanks = P - n - sign;
        zero = n == 0 && blanks >= 1;
        if (zero) --blanks;
    } else if (n + sign - P <= 4) {
        percent = true;
    } else {
        return nullptr;  // exponential form
    }
    char* p = to;
    if (percent) *p++ = '%';
    // The blanks as the widest run a field can have, three words stored
    // into the field's room (what follows overwrites the excess): a loop
    // of bytes here would be a memset call, which in WebAssembly is a call
    // out of the module for every field.
    static_assert(kLongestField <= 24 && 1 + 24 <= kFieldRoom);
    std::memcpy(p, "                        ", 24);
    p += blanks;
    if (negative) *p++ = '-';
    if (zero) *p++ = '0';
    p += n;
    put_digits(p, whole, n);
    if (has_point) {
        *p++ = '.';
        p += F;
        put_digits(p, R - whole * unit, F);
    }
    return p;
}

// What put_field_fast cannot write, written by the reference: out of line,
// so that the fast path, in line in its callers, needs no string of its own.
[[gnu::noinline]] char* put_field_by_reference(char* to, float value, int P, int F, bool has_point) {
    std::string text;
    append_field_reference(text, value, P, F, has_point);
    // within kFieldRoom by the forms the reference writes
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

// The same as put_field_fast, with the reference where that cannot. In
// line in the row's loop: a call a field is dearer in WebAssembly than the
// field's own arithmetic.
[[gnu::always_inline]] inline char* put_field(char* to, float value, int P, int F, bool has_point) {
    if (char* end = put_field_fast(to, value, P, F, has_point)) return end;
    return put_field_by_reference(to, value, P, F, has_point);
}

void append_field(std::string& out, float value, int P, int F, bool has_point) {
    char buf[kFieldRoom];
    out.append(buf, static_cast<std::size_t>(put_field(buf, value, P, F, has_point) - buf));
}

}  // namespace

std::string format_field(float value, int P, int F, bool has_point) {
    std::string out;
    append_field(out, value, P, F, has_point);
    return out;
}

std::string format_field_reference(float value, int P, int F, bool has_point) {
    std::string out;
    append_field_reference(out, value, P, F, has_point);
    return out;
}

namespace using_format_detail {

struct Field {
    std::size_t start;
    std::size_t end;  // one past the field
    int P;
    int F;
    bool point;
};

// The text a field showed last and the value's bits: a table writes the
// same pipe's D and n in every row, and the same value in the same field
// is the same text.
struct Shown {
    std::uint32_t bits = 0;
    std::uint8_t size = 0;  // 0: nothing kept
    char text[32];
};

struct Layout {
    std::string image;
    std::vector<Field> fields;
    std::vector<std::size_t> literal_from;  // where the text before each field starts
    std::size_t tail_from = 0;              // the text after the last field
    mutable std::vector<Shown> shown;       // one a field; the layout's user is one thread
};

}  // namespace using_format_detail

namespace {

using using_format_detail::Field;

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

// Copies literal text from `pos` to the next field (or the end) into out,
// in one piece. Returns whether a field was found; pos ends at the field or
// at the end.
bool copy_literal(std::string_view image, std::size_t& pos, std::string& out, Field& f) {
    const std::size_t from = pos;
    bool found = false;
    while (pos < image.size()) {
        const auto b = static_cast<unsigned char>(image[pos]);
        if (sjis::is_lead(b)) {
            pos += sjis::char_size(image, pos);  // a full-width character is literal and never taken apart
            continue;
        }
        if ((b == '#' || b == '.') && field_at(image, pos, f)) {
            found = true;
            break;
        }
        ++pos;
    }
    out.append(image.substr(from, pos - from));
    return found;
}

}  // namespace

// ===== Images =====
// An image is taken apart once into its fields and the literal text before
// each, and kept: a table writes the same image a million times. A few of
// the images used last are kept, found by their bytes.

namespace {

using using_format_detail::Layout;
using using_format_detail::Shown;

Layout take_apart(std::string_view image) {
    Layout l;
    l.image = std::string(image);
    std::size_t pos = 0;
    Field f{};
    std::string scratch;
    for (;;) {
        const std::size_t from = pos;
        scratch.clear();
        if (!copy_literal(image, pos, scratch, f)) {
            l.tail_from = from;
            l.shown.resize(l.fields.size());
            return l;
        }
        l.literal_from.push_back(from);
        l.fields.push_back(f);
        pos = f.end;
    }
}

}  // namespace

std::vector<FieldImage> image_fields(std::string_view image) {
    std::vector<FieldImage> fields;
    for (const Field& f : take_apart(image).fields) fields.push_back({f.P, f.F, f.point});
    return fields;
}

namespace {

// One set of kept images a thread; the browser edition has only one thread
// (and its WebAssembly target no thread-local storage).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define VELDOR_PER_THREAD static
#else
#define VELDOR_PER_THREAD thread_local
#endif

// Whether two texts of n bytes are the same, eight bytes a step: a table
// asks this of its image on every row, and the C library's memcmp is a
// call (and in WebAssembly a byte loop).
bool same_bytes(const char* a, const char* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y) return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

const Layout& layout_of(std::string_view image) {
    constexpr std::size_t kKept = 8;
    VELDOR_PER_THREAD std::vector<Layout> kept;
    VELDOR_PER_THREAD std::size_t next = 0;
    for (const Layout& l : kept)
        if (l.image.size() == image.size() && same_bytes(l.image.data(), image.data(), image.size())) return l;
    if (kept.size() < kKept) return kept.emplace_back(take_apart(image));
    Layout& slot = kept[next];
    next = (next + 1) % kKept;
    slot = take_apart(image);
    return slot;
}

}  // namespace

namespace {

// A short copy without a call: a table's literal pieces are a few bytes
// each, too short for a library memcpy (or WebAssembly's memory.copy) to pay.
void copy_short(char* to, const char* from, std::size_t n) {
    for (; n >= 8; n -= 8, to += 8, from += 8) std::memcpy(to, from, 8);
    if (n & 4) {
        std::memcpy(to, from, 4);
        to += 4;
        from += 4;
    }
    if (n & 2) {
        std::memcpy(to, from, 2);
        to += 2;
        from += 2;
    }
    if (n & 1) *to = *from;
}

// The line written into `to`, which has room for the bound below; returns
// its end. Throws before writing anything where the image is refused.
char* put_using_format(char* to, const Layout& l, std::string_view image, std::span<const Single> values) {
    const std::size_t k = l.fields.size();
    if (k == 0 && !values.empty()) throw Error{err::kBadArgument};  // no field at all
    for (std::size_t i = 0; i < k && i < values.size(); ++i) {
        const Field& f = l.fields[i];
        if (f.P + f.F + (f.point ? 1 : 0) > kLongestField) throw Error{err::kBadArgument};
    }
    char* p = to;
    // the literal text from the end of field i - 1 (or the start) up to field i
    auto literal = [&](std::size_t i) {
        const std::size_t from = l.literal_from[i];
        const std::size_t n = l.fields[i].start - from;
        copy_short(p, image.data() + from, n);
        p += n;
    };
    auto tail = [&] {
        const std::size_t n = image.size() - l.tail_from;
        copy_short(p, image.data() + l.tail_from, n);
        p += n;
    };
    std::size_t i = 0;
    for (const Single v : values) {
        if (i == k) {
            // out of fields: the rest of the image, then it starts again
            tail();
            i = 0;
        }
        const Field& f = l.fields[i];
        literal(i);
        Shown& last = l.shown[i];
        const auto bits = __builtin_bit_cast(std::uint32_t, v.value());
        if (last.size != 0 && last.bits == bits) {
            copy_short(p, last.text, last.size);
            p += last.size;
        } else {
            char* const end = put_field(p, v.value(), f.P, f.F, f.point);
            const auto size = static_cast<std::size_t>(end - p);
            if (size > 0 && size <= sizeof last.text) {
                copy_short(last.text, p, size);
                last.bits = bits;
                last.size = static_cast<std::uint8_t>(size);
            }
            p = end;
        }
        ++i;
    }
    if (i < k)
        literal(i);
    else
        tail();
    return p;
}

// At most the whole image and a field's room for each value, and the image
// once more for the text after the last one.
std::size_t line_bound(std::string_view image, std::span<const Single> values) {
    return (values.size() + 1) * (image.size() + kFieldRoom);
}

}  // namespace

namespace {
// The line of a layout into the scratch buffer, grown to the line's bound.
std::string_view format_into(std::string& scratch, const Layout& l, std::span<const Single> values) {
    const std::size_t bound = line_bound(l.image, values);
    if (scratch.size() < bound) scratch.resize(bound);
    char* const end = put_using_format(scratch.data(), l, l.image, values);
    return {scratch.data(), static_cast<std::size_t>(end - scratch.data())};
}
}  // namespace

std::string_view using_format_into(std::string& scratch, std::string_view image, std::span<const Single> values) {
    return format_into(scratch, layout_of(image), values);
}

void append_using_format(std::string& out, std::string_view image, std::span<const Single> values) {
    const Layout& l = layout_of(image);
    const std::size_t bound = line_bound(image, values);
    char local[1024];
    std::unique_ptr<char[]> heap;
    char* const buf = bound <= sizeof local ? local : (heap = std::make_unique<char[]>(bound)).get();
    out.append(buf, static_cast<std::size_t>(put_using_format(buf, l, image, values) - buf));
}

UsingImage::UsingImage(std::string_view image) : layout_(std::make_unique<const Layout>(take_apart(image))) {}
UsingImage::UsingImage(UsingImage&&) noexcept = default;
UsingImage& UsingImage::operator=(UsingImage&&) noexcept = default;
UsingImage::~UsingImage() = default;

std::string_view UsingImage::text() const { return layout_->image; }

std::string_view using_format_into(std::string& scratch, const UsingImage& image, std::span<const Single> values) {
    return format_into(scratch, image.layout(), values);
}

std::string using_format(std::string_view image, std::span<const Single> values) {
    std::string out;
    out.reserve(image.size() + 8 * values.size());
    append_using_format(out, image, values);
    return out;
}

}  // namespace veldor
