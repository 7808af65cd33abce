#include "cli/values.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "console/line_parse.h"
#include "console/safe_text.h"
#include "console/sjis.h"

namespace veldor::cli {

namespace {

using enum Dimension;

// Longest symbols first where one ends another ("mm" before "m").
constexpr Unit kUnits[] = {
    {"mm", Length, -3, 1.0},          {"cm", Length, -2, 1.0},          {"km", Length, 3, 1.0},
    {"m", Length, 0, 1.0},            {"m3/min", Flow, 0, 60.0},        {"m3/s", Flow, 0, 1.0},
    {"m3/h", Flow, 0, 3600.0},        {"m3/d", Flow, 0, 86400.0},       {"L/min", Flow, -3, 60.0},
    {"L/s", Flow, -3, 1.0},           {"%", Gradient, -2, 1.0},         {"‰", Gradient, -3, 1.0},
    {"m/s", Velocity, 0, 1.0},
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The unit the text ends in, if any, and the text before it.
const Unit* split_unit(std::string_view& text, Dimension d) {
    const std::string_view t = trim(text);
    for (const Unit& u : kUnits) {
        if (u.dimension != d) continue;
        const std::string_view sym = u.symbol;
        if (t.size() > sym.size() && t.substr(t.size() - sym.size()) == sym) {
            text = t.substr(0, t.size() - sym.size());
            return &u;
        }
    }
    return nullptr;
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

const char* base_unit(Dimension d) {
    switch (d) {
        case Length: return "m";
        case Flow: return "m3/s";
        case Velocity: return "m/s";
        default: return "";
    }
}

const Unit* find_unit(Dimension d, std::string_view symbol) {
    for (const Unit& u : kUnits)
        if (u.dimension == d && symbol == u.symbol) return &u;
    return nullptr;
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

// A value's decimal text scaled by its unit's power of ten in the text
// itself, so that 300mm is exactly the decimal 0.3 before any rounding
// ("" for a value that reads as 0 without digits); the unit taken, through
// `unit`. A fault when it is no number.
std::optional<Fault> scaled_decimal(std::string_view text, Dimension d, const Unit*& unit, std::string& decimal) {
    std::string_view number = text;
    if (const Unit* u = split_unit(number, d)) unit = u;
    const DecimalText t = number_text(sjis::from_utf8(number));
    if (t.status != NumberStatus::Ok) return Fault{"unreadable value \"" + std::string(text) + "\""};
    decimal = t.text;
    const int shift = unit != nullptr ? unit->shift : 0;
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

// The scaled decimal in double, divided by the unit's divisor.
double in_double(const std::string& decimal, const Unit* unit) {
    if (decimal.empty()) return 0.0;
    const double x = std::strtod(decimal.c_str(), nullptr);
    return unit != nullptr && unit->divisor != 1.0 ? x / unit->divisor : x;
}

}  // namespace

ReadValue read_value(std::string_view original, Dimension d, const Unit* unit) {
    const std::string normal = half_width(original);
    std::string decimal;
    if (auto f = scaled_decimal(normal, d, unit, decimal)) return {0.0f, f};
    float v = 0.0f;
    if (!decimal.empty()) {
        if (unit != nullptr && unit->divisor != 1.0) {
            // Per minute, hour or day: divided in double, rounded once.
            const double x = in_double(decimal, unit);
            v = std::isinf(x) ? std::numeric_limits<float>::infinity() : static_cast<float>(x);
        } else {
            v = std::strtof(decimal.c_str(), nullptr);
        }
        if (std::isinf(v)) return {0.0f, Fault{"value out of range \"" + normal + "\""}};
        if (v == 0.0f) v = 0.0f;  // a zero of either sign reads as 0
    }
    return {v, std::nullopt};
}

namespace {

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
std::optional<Fault> read_items(const std::vector<std::string_view>& items, Dimension d, std::vector<double>* doubles,
                                std::vector<float>* floats) {
    const std::string last_text = half_width(items.back());
    std::string_view last = last_text;
    const Unit* common = split_unit(last, d);
    for (const std::string_view item : items) {
        const ReadValue r = read_value(item, d, common);
        if (r.fault) return r.fault;
        if (floats != nullptr) floats->push_back(r.value);
        if (doubles != nullptr) {
            // A range is computed in double from the decimals: read again
            // without rounding to single precision.
            const Unit* u = common;
            std::string decimal;
            (void)scaled_decimal(half_width(item), d, u, decimal);
            doubles->push_back(in_double(decimal, u));
        }
    }
    return std::nullopt;
}

}  // namespace

ReadSweep read_sweep(std::string_view text, Dimension d) {
    ReadSweep out;
    if (text.find(':') != std::string_view::npos) {
        const std::vector<std::string_view> parts = split(text, ':');
        if (parts.size() != 3) return {{}, Fault{"bad range \"" + std::string(text) + "\" (start:stop:step)"}};
        std::vector<double> x;
        if (auto f = read_items(parts, d, &x, nullptr)) return {{}, f};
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
    if (auto f = read_items(items, d, nullptr, &out.sweep.list)) return {{}, f};
    out.sweep.count = out.sweep.list.size();
    return out;
}

}  // namespace veldor::cli
