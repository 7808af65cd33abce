#include "cli/command_line.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "cli/csv.h"

namespace veldor::cli {

namespace {

using registry::QuantityInfo;
using registry::ScreenEntry;

// An option's value: "--opt=value" or "--opt value".
bool option_value(std::span<const std::string> args, std::size_t& i, std::string_view opt, std::string& value,
                  std::optional<Fault>& fault) {
    const std::string& a = args[i];
    if (a == opt) {
        if (i + 1 >= args.size()) {
            fault = Fault{std::string(opt) + " needs a value"};
            return true;
        }
        value = args[++i];
        return true;
    }
    if (a.size() > opt.size() && a.compare(0, opt.size(), opt) == 0 && a[opt.size()] == '=') {
        value = a.substr(opt.size() + 1);
        return true;
    }
    return false;
}

std::optional<Assignment> assignment(std::string_view a) {
    const std::size_t eq = a.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    return Assignment{std::string(a.substr(0, eq)), std::string(a.substr(eq + 1))};
}

const QuantityInfo* find_quantity(std::span<const QuantityInfo> list, std::string_view symbol) {
    for (const QuantityInfo& q : list)
        if (symbol == q.symbol) return &q;
    return nullptr;
}

std::string names(std::span<const QuantityInfo> list) {
    std::string s;
    for (const QuantityInfo& q : list) {
        if (!s.empty()) s += ' ';
        s += q.symbol;
    }
    return s;
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

// Counts of cases, exact well past 2^64.
__extension__ using Count = unsigned __int128;

std::string decimal(Count n) {
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
        n /= 10;
    } while (n != 0);
    return s;
}

}  // namespace

std::optional<Fault> parse_command_line(std::span<const std::string> args, CommandLine& cl) {
    std::optional<Fault> fault;
    // An option given twice is a slip (which one was meant?), not "the last
    // wins".
    bool seen_list = false, seen_help = false, seen_format = false, seen_digits = false;
    auto once = [](bool& seen) {
        const bool again = seen;
        seen = true;
        return again;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string value;
        if (a == "--list") {
            if (once(seen_list)) return Fault{"--list given twice"};
            cl.list = true;
        } else if (a == "--help" || a == "-h") {
            if (once(seen_help)) return Fault{"--help given twice"};
            cl.help = true;
        } else if (option_value(args, i, "--format", value, fault)) {
            if (fault) return fault;
            if (once(seen_format)) return Fault{"--format given twice"};
            if (value == "csv") cl.format = Format::Csv;
            else if (value == "json") cl.format = Format::Json;
            else if (value == "text") cl.format = Format::Text;
            else return Fault{"unknown format \"" + value + "\" (csv, json or text)"};
        } else if (option_value(args, i, "--digits", value, fault)) {
            if (fault) return fault;
            if (once(seen_digits)) return Fault{"--digits given twice"};
            if (value == "full") cl.digits = Digits::Full;
            else if (value == "screen") cl.digits = Digits::Screen;
            else return Fault{"unknown digits \"" + value + "\" (full or screen)"};
        } else if (option_value(args, i, "--unit", value, fault)) {
            if (fault) return fault;
            const std::optional<Assignment> u = assignment(value);
            if (!u) return Fault{"--unit needs SYM=UNIT, not \"" + value + "\""};
            for (const Assignment& before : cl.units)
                if (before.symbol == u->symbol) return Fault{"--unit " + u->symbol + " given twice"};
            cl.units.push_back(*u);
        } else if (option_value(args, i, "--input", value, fault)) {
            if (fault) return fault;
            if (cl.input) return Fault{"--input given twice"};
            cl.input = value;
        } else if (a.size() > 1 && a[0] == '-' && a.find('=') == std::string::npos) {
            return Fault{"unknown option \"" + a + "\""};
        } else if (std::optional<Assignment> q = assignment(a)) {
            cl.assignments.push_back(*q);
        } else if (cl.name.empty()) {
            cl.name = a;
        } else {
            return Fault{"unexpected argument \"" + a + "\" (quantities are given as QTY=VALUE)"};
        }
    }
    if (cl.digits == Digits::Screen && !cl.units.empty()) return Fault{"--unit writes full digits only"};
    return std::nullopt;
}

// Exact up to 2^128; a dozen swept conditions of a million values each is
// beyond that, and is told in floating point.
std::string Cases::count_past(std::uint64_t most) const {
    Count n = rows_.empty() ? 1 : rows_.size();
    double approx = static_cast<double>(n);
    bool exact = true;
    for (const Axis& axis : axes_) {
        approx *= static_cast<double>(axis.sweep.count);
        if (exact && __builtin_mul_overflow(n, static_cast<Count>(axis.sweep.count), &n)) exact = false;
    }
    if (exact) return n > most ? decimal(n) : std::string();
    char buf[32];
    std::snprintf(buf, sizeof buf, "about %.3g", approx);
    return buf;
}

std::uint64_t Cases::total() const {
    std::uint64_t n = rows_.empty() ? 1 : rows_.size();
    for (const Axis& a : axes_) n *= a.sweep.count;
    return n;
}

void Cases::fill(std::uint64_t i, float* conditions) const {
    // Mixed radix, the last named varying fastest.
    for (std::size_t k = axes_.size(); k-- > 0;) {
        const Axis& a = axes_[k];
        conditions[a.condition] = a.sweep.at(i % a.sweep.count);
        i /= a.sweep.count;
    }
    if (!rows_.empty()) {
        const std::vector<float>& row = rows_[static_cast<std::size_t>(i)];
        for (std::size_t c = 0; c < conditions_; ++c)
            if (!std::isnan(row[c])) conditions[c] = row[c];
    }
}

std::optional<Fault> read_cases(const ScreenEntry& entry, const CommandLine& cl, Io& io, Cases& cases) {
    const std::span<const QuantityInfo> conds = entry.conditions;
    cases.conditions_ = conds.size();
    std::vector<bool> given(conds.size(), false);
    auto condition_of = [&](std::string_view symbol, std::size_t& c) -> std::optional<Fault> {
        const QuantityInfo* q = find_quantity(conds, symbol);
        if (q == nullptr) {
            if (find_quantity(entry.results, symbol) != nullptr)
                return Fault{std::string(symbol) + " is a result of " + entry.name + ", not a condition"};
            return Fault{"unknown quantity \"" + std::string(symbol) + "\" for " + entry.name + " (conditions: " +
                         names(conds) + ")"};
        }
        c = static_cast<std::size_t>(q - conds.data());
        if (given[c]) return Fault{std::string(symbol) + " given twice"};
        given[c] = true;
        return std::nullopt;
    };

    if (cl.input) {
        std::string why;
        const std::optional<std::string> text = io.read_input ? io.read_input(*cl.input, why) : std::nullopt;
        if (!text) return Fault{"cannot read " + *cl.input + (why.empty() ? "" : ": " + why)};
        std::string error;
        // A spreadsheet's UTF-8 export may begin with a byte order mark.
        std::string_view csv = *text;
        if (csv.substr(0, 3) == "\xEF\xBB\xBF") csv.remove_prefix(3);
        const std::optional<std::vector<CsvRow>> rows = read_csv(csv, error);
        if (!rows) return Fault{*cl.input + ": " + error};
        if (rows->empty()) return Fault{*cl.input + ": no header row"};
        const CsvRow& header = rows->front();
        std::vector<std::size_t> column_condition;
        std::vector<const Unit*> column_unit;
        for (const std::string& h : header) {
            std::string symbol = trim(h);
            const Unit* unit = nullptr;
            std::size_t c = 0;
            const std::size_t open = symbol.find('[');
            std::string unit_text;
            if (open != std::string::npos) {
                if (symbol.back() != ']') return Fault{*cl.input + ": bad header \"" + h + "\" (SYM or SYM [UNIT])"};
                unit_text = trim(std::string_view(symbol).substr(open + 1, symbol.size() - open - 2));
                symbol = trim(std::string_view(symbol).substr(0, open));
            }
            if (auto f = condition_of(symbol, c)) return Fault{*cl.input + ": " + f->message};
            if (!unit_text.empty()) {
                unit = find_unit(conds[c].dimension, unit_text);
                if (unit == nullptr)
                    return Fault{*cl.input + ": unknown unit \"" + unit_text + "\" for " + symbol};
            }
            column_condition.push_back(c);
            column_unit.push_back(unit);
        }
        for (std::size_t r = 1; r < rows->size(); ++r) {
            const CsvRow& row = (*rows)[r];
            if (row.size() != header.size())
                return Fault{*cl.input + ": row " + std::to_string(r + 1) + " has " + std::to_string(row.size()) +
                             " fields, the header " + std::to_string(header.size())};
            std::vector<float> values(conds.size(), std::numeric_limits<float>::quiet_NaN());
            for (std::size_t k = 0; k < row.size(); ++k) {
                const ReadValue v = read_value(row[k], conds[column_condition[k]].dimension, column_unit[k]);
                if (v.fault) return Fault{*cl.input + ": row " + std::to_string(r + 1) + ": " + v.fault->message};
                values[column_condition[k]] = v.value;
            }
            cases.rows_.push_back(std::move(values));
        }
        if (cases.rows_.empty()) return Fault{*cl.input + ": no cases after the header"};
    }

    for (const Assignment& a : cl.assignments) {
        std::size_t c = 0;
        if (auto f = condition_of(a.symbol, c)) return f;
        ReadSweep s = read_sweep(a.value, conds[c].dimension);
        if (s.fault) return Fault{a.symbol + ": " + s.fault->message};
        cases.axes_.push_back({c, std::move(s.sweep)});
    }
    std::string missing;
    for (std::size_t c = 0; c < conds.size(); ++c) {
        if (given[c]) continue;
        if (!missing.empty()) missing += ' ';
        missing += conds[c].symbol;
    }
    if (!missing.empty()) return Fault{"missing condition " + missing + " for " + entry.name};
    // The count, refused past the limit without overflowing on the way.
    if (const std::string count = cases.count_past(io.most_cases); !count.empty())
        return Fault{"too many cases (" + count + "; at most " + std::to_string(io.most_cases) + ")"};
    return std::nullopt;
}

std::optional<Fault> make_columns(const ScreenEntry& entry, const CommandLine& cl, std::vector<Column>& columns) {
    for (const QuantityInfo& q : entry.conditions) columns.push_back({q.symbol, q.dimension, false});
    for (const QuantityInfo& q : entry.results) columns.push_back({q.symbol, q.dimension, true});
    for (const Assignment& u : cl.units) {
        auto it = std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.result && c.symbol == u.symbol; });
        if (it == columns.end()) return Fault{"--unit " + u.symbol + ": not a result of " + entry.name};
        const Unit* unit = find_unit(it->dimension, u.value);
        if (unit == nullptr) return Fault{"--unit " + u.symbol + ": unknown unit \"" + u.value + "\""};
        it->unit = unit;
    }
    return std::nullopt;
}

}  // namespace veldor::cli
