#include "cli/values.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "console/line_parse.h"
#include "console/safe_text.h"
#include "console/sjis.h"
#include "console/utf8.h"

namespace veldor::cli {

namespace {

using enum Dimension;

// The unitless dimensions' one unit each.
constexpr Unit kPlainCoefficient{"", Coefficient, 0, 1.0};
constexpr Unit kPlainCount{"", Count, 0, 1.0};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The unit the text ends in, if any, and the text before it: the longest
// symbol that ends it ("mm" rather than "m", "cm3/s" rather than "m3/s").
const Unit* split_unit(std::string_view& text, Dimension d) {
    const std::string_view t = trim(text);
    const Unit* found = nullptr;
    for (const Unit& u : registry::units()) {
        if (u.dimension != d) continue;
        const std::string_view sym = u.symbol;
        if (sym.empty() || (found != nullptr && sym.size() <= std::string_view(found->symbol).size())) continue;
        if (t.size() > sym.size() && t.substr(t.size() - sym.size()) == sym) found = &u;
    }
    if (found != nullptr) text = t.substr(0, t.size() - std::string_view(found->symbol).size());
    return found;
}

}  // namespace

std::string one_line(std::string_view message) {
    // Long enough for any fault of ours with a sensible argument in it; an
    // argument of a megabyte is cut, not echoed.
    constexpr std::size_t kLongest = 400;
    std::string out = shown_safely(message, std::numeric_limits<std::size_t>::max());
    if (out.size() > kLongest) out = shown_safely(message, kLongest - 3) + "...";
    if (out.empty()) out = "usage fault";
    return out;
}

const Unit* find_unit(Dimension d, std::string_view symbol) {
    if (symbol.empty()) return nullptr;  // the unitless "" is never named
    return registry::unit_named(d, symbol);
}

const Unit& screen_unit(Dimension d, std::string_view symbol) {
    if (const Unit* u = find_unit(d, symbol)) return *u;
    if (const Unit* u = registry::base_unit_of(d)) return *u;
    return d == Count ? kPlainCount : kPlainCoefficient;
}

std::vector<const Unit*> units_of(Dimension d) {
    std::vector<const Unit*> out;
    for (const Unit& u : registry::units())
        if (u.dimension == d) out.push_back(&u);
    if (out.empty()) out.push_back(&screen_unit(d, ""));
    return out;
}

namespace {

// Full-width letters, digits and signs as their ASCII forms, the
// ideographic space as a blank, so that a unit typed in full width is the
// unit; the number prompt reads the digits the same way.
std::string half_width(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 == 0xEF && i + 2 < s.size()) {
            const auto b1 = static_cast<unsigned char>(s[i + 1]);
            const auto b2 = static_cast<unsigned char>(s[i + 2]);
            // Joins the payload bits of a three-byte UTF-8 character. Full-width 5 is EF BC 95,
            // giving U+FF15, and the offset below turns that into 0x35, the ASCII 5.
            const char32_t cp = (char32_t{0xF} << 12) | (char32_t{b1 & 0x3Fu} << 6) | (b2 & 0x3Fu);
            if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && cp >= 0xFF01 && cp <= 0xFF5E) {
                out += static_cast<char>(cp - 0xFF01 + 0x21);
                i += 2;
                continue;
            }
        }
        if (b0 == 0xE3 && i + 2 < s.size() && s[i + 1] == '\x80' && s[i + 2] == '\x80') {
            out += ' ';
            i += 2;
            continue;
        }
        out += s[i];
    }
    return out;
}

}  // namespace

namespace {

// A value as a message quotes it: bytes that are no UTF-8 (an overlong
// form too) as \xHH, so that standard error stays text.
std::string shown(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t at = i + 1;
        const utf8::Decoded d = utf8::read(static_cast<unsigned char>(text[i]), [&]() -> int {
            return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1;
        });
        const std::size_t shortest = d.cp < 0x80 ? 1 : d.cp < 0x800 ? 2 : d.cp < 0x10000 ? 3 : 4;
        if (d.ok && at - i == shortest) {
            out.append(text, i, at - i);
            i = at;
        } else {
            const auto b = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            ++i;
        }
    }
    return out;
}

// A value's decimal text scaled by the power of ten between its unit and
// the target's in the text itself, so that 300mm is exactly the decimal 0.3
// (or 30 for a screen in cm) before any rounding ("" for a value that reads
// as 0 without digits); the unit taken, through `unit` (nullptr: the
// target). A fault when it is no number.
std::optional<Fault> scaled_decimal(std::string_view text, const Unit& target, const Unit*& unit, std::string& decimal,
                                    std::string_view as_given) {
    std::string_view number = text;
    if (const Unit* u = split_unit(number, target.dimension)) unit = u;
    const std::optional<std::string> line = number_line_from_utf8(number);
    const DecimalText t = line ? number_text(*line) : DecimalText{NumberStatus::Rejected, {}};
    if (t.status != NumberStatus::Ok) return Fault{"unreadable value \"" + shown(as_given) + "\""};
    // The prompt reads an empty line as 0; a value given as text must say it.
    if (t.text.empty()) return Fault{"no number in value \"" + shown(as_given) + "\""};
    decimal = t.text;
    const int shift = unit != nullptr ? unit->shift - target.shift : 0;
    if (decimal.empty() || shift == 0) return std::nullopt;
    long long exponent = 0;
    if (const std::size_t e = decimal.find('e'); e != std::string::npos) {
        std::string_view ex = std::string_view(decimal).substr(e + 1);
        const bool negative = !ex.empty() && ex[0] == '-';
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) ex.remove_prefix(1);
        long long magnitude = 0;
        const auto r = std::from_chars(ex.data(), ex.data() + ex.size(), magnitude);
        // Beyond any binary32 value either way: keep it far out of range.
        if (r.ec != std::errc() || magnitude > 100000) magnitude = 100000;
        exponent = negative ? -magnitude : magnitude;
        decimal.resize(e);
    }
    decimal += 'e';
    decimal += std::to_string(exponent + shift);
    return std::nullopt;
}

// Whether going from `unit` to the target takes a division (per minute,
// hour or day) besides the moved point.
bool divides(const Unit* unit, const Unit& target) { return unit != nullptr && unit->divisor != target.divisor; }

// The scaled decimal in double, by the ratio of the divisors.
double in_double(const std::string& decimal, const Unit* unit, const Unit& target) {
    if (decimal.empty()) return 0.0;
    const double x = std::strtod(decimal.c_str(), nullptr);
    return divides(unit, target) ? x * target.divisor / unit->divisor : x;
}

}  // namespace

ReadValue read_value(std::string_view original, const Unit& target, const Unit* unit) {
    const std::string normal = half_width(original);
    std::string decimal;
    if (auto f = scaled_decimal(normal, target, unit, decimal, original)) return {0.0f, f};
    float v = 0.0f;
    if (!decimal.empty()) {
        if (divides(unit, target)) {
            // Per minute, hour or day: divided in double, rounded once.
            const double x = in_double(decimal, unit, target);
            v = std::isinf(x) ? std::numeric_limits<float>::infinity() : static_cast<float>(x);
        } else {
            v = std::strtof(decimal.c_str(), nullptr);
        }
        if (std::isinf(v)) return {0.0f, Fault{"value out of range \"" + shown(original) + "\""}};
        if (v == 0.0f) v = 0.0f;  // a zero of either sign reads as 0
    }
    return {v, std::nullopt};
}

namespace {

// Empty parts are kept, so "1," gives "1" and "". There is at least one part even for empty text,
// which read_items needs for its items.back().
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = s.find(sep, from);
        parts.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

// The items read with the unit of the last one where they have none.
std::optional<Fault> read_items(const std::vector<std::string_view>& items, const Unit& target,
                                std::vector<double>* doubles, std::vector<float>* floats) {
    const std::string last_text = half_width(items.back());
    std::string_view last = last_text;
    const Unit* common = split_unit(last, target.dimension);
    for (const std::string_view item : items) {
        const ReadValue r = read_value(item, target, common);
        if (r.fault) return r.fault;
        if (floats != nullptr) floats->push_back(r.value);
        if (doubles != nullptr) {
            // A range is computed in double from the decimals: read again
            // without rounding to single precision.
            const Unit* u = common;
            std::string decimal;
            (void)scaled_decimal(half_width(item), target, u, decimal, item);
            doubles->push_back(in_double(decimal, u, target));
        }
    }
    return std::nullopt;
}

}  // namespace

ReadSweep read_sweep(std::string_view text, const Unit& target) {
    ReadSweep out;
    if (text.find(':') != std::string_view::npos) {
        const std::vector<std::string_view> parts = split(text, ':');
        if (parts.size() != 3) return {{}, Fault{"bad range \"" + std::string(text) + "\" (start:stop:step)"}};
        std::vector<double> x;
        if (auto f = read_items(parts, target, &x, nullptr))
            return {{}, Fault{f->message + " in range \"" + shown(text) + "\""}};
        const double start = x[0], stop = x[1], step = x[2];
        const double steps = (stop - start) / step;
        if (step == 0.0 || !std::isfinite(steps) || steps < -0.5)
            return {{}, Fault{"bad range \"" + std::string(text) + "\": the step does not lead from start to stop"}};
        const double last = std::floor(steps + 0.5);
        if (last >= 1e12) return {{}, Fault{"bad range \"" + std::string(text) + "\": too many values"}};
        out.sweep.range = true;
        out.sweep.start = start;
        out.sweep.step = step;
        out.sweep.count = static_cast<std::uint64_t>(last) + 1;
        // Every value must be a number of the screens.
        for (const double v : {start, start + last * step}) {
            if (std::isinf(static_cast<float>(v)))
                return {{}, Fault{"bad range \"" + std::string(text) + "\": values out of range"}};
        }
        return out;
    }
    const std::vector<std::string_view> items = split(text, ',');
    if (auto f = read_items(items, target, nullptr, &out.sweep.list))
        return {{}, items.size() > 1 ? Fault{f->message + " in list \"" + shown(text) + "\""} : *f};
    out.sweep.count = out.sweep.list.size();
    return out;
}

}  // namespace veldor::cli
