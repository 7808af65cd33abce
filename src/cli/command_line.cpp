#include "cli/command_line.h"

#include <algorithm>
#include <cmath>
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

// The columns --keep names. Each --keep is names split at its commas, or
// one name holding a comma when the whole value is a column's name; each
// must be the name of one column.
std::optional<Fault> kept_names(const std::vector<std::string>& options, const CsvRow& header, const std::string& file,
                                std::vector<std::string>& keep) {
    auto columns_named = [&](const std::string& name) {
        return std::count_if(header.begin(), header.end(), [&](const std::string& h) { return trim(h) == name; });
    };
    for (const std::string& value : options) {
        if (value.find(',') != std::string::npos && columns_named(trim(value)) > 0) {
            keep.push_back(trim(value));
            continue;
        }
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = value.find(',', from);
            const std::size_t end = comma == std::string::npos ? value.size() : comma;
            keep.push_back(trim(std::string_view(value).substr(from, end - from)));
            if (keep.back().empty()) return Fault{"--keep needs column names, not \"" + value + "\""};
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    for (const std::string& name : keep) {
        if (std::count(keep.begin(), keep.end(), name) > 1) return Fault{"--keep " + name + ": named twice"};
        const auto n = columns_named(name);
        if (n == 0) return Fault{file + ": --keep " + name + ": no such column"};
        if (n > 1) return Fault{file + ": --keep " + name + ": two columns of that name"};
    }
    return std::nullopt;
}

}  // namespace

std::optional<Fault> parse_command_line(std::span<const std::string> args, CommandLine& cl) {
    std::optional<Fault> fault;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string value;
        if (a == "--list") {
            cl.list = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (option_value(args, i, "--format", value, fault)) {
            if (fault) return fault;
            if (value == "csv") cl.format = Format::Csv;
            else if (value == "json") cl.format = Format::Json;
            else if (value == "text") cl.format = Format::Text;
            else if (value == "tsv") cl.format = Format::Tsv;
            else return Fault{"unknown format \"" + value + "\" (csv, tsv, json or text)"};
        } else if (option_value(args, i, "--delimiter", value, fault)) {
            if (fault) return fault;
            if (value == "," || value == ";") cl.delimiter = value[0];
            else if (value == "tab" || value == "\t") cl.delimiter = '\t';
            else return Fault{"unknown delimiter \"" + value + "\" (',', ';' or tab)"};
        } else if (option_value(args, i, "--digits", value, fault)) {
            if (fault) return fault;
            if (value == "full") cl.digits = Digits::Full;
            else if (value == "screen") cl.digits = Digits::Screen;
            else return Fault{"unknown digits \"" + value + "\" (full or screen)"};
        } else if (option_value(args, i, "--unit", value, fault)) {
            if (fault) return fault;
            const std::optional<Assignment> u = assignment(value);
            if (!u) return Fault{"--unit needs SYM=UNIT, not \"" + value + "\""};
            cl.units.push_back(*u);
        } else if (option_value(args, i, "--keep", value, fault)) {
            if (fault) return fault;
            cl.keep.push_back(value);  // split at its commas once the header is known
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
    if (!cl.keep.empty() && !cl.input) return Fault{"--keep names columns of --input"};
    if (cl.delimiter != 0 && !cl.input) return Fault{"--delimiter is that of --input"};
    return std::nullopt;
}

std::span<const std::string> Cases::kept(std::uint64_t i) const {
    if (kept_rows_.empty()) return {};
    for (const Axis& a : axes_) i /= a.sweep.count;
    return kept_rows_[static_cast<std::size_t>(i)];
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
                         names(conds) + (cl.input ? "; --keep carries other columns through" : "") + ")"};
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
        const char delimiter = cl.delimiter != 0 ? cl.delimiter : find_delimiter(csv);
        std::vector<int> lines;  // a fault names the file's line, not the record's number
        const std::optional<std::vector<CsvRow>> rows = read_csv(csv, error, delimiter, &lines);
        if (!rows) return Fault{*cl.input + ": " + error};
        if (rows->empty()) return Fault{*cl.input + ": no header row"};
        const CsvRow& header = rows->front();
        std::vector<std::size_t> column_condition;  // npos: a kept column
        std::vector<const Unit*> column_unit;
        std::vector<std::string> keep;
        if (auto f = kept_names(cl.keep, header, *cl.input, keep)) return f;
        for (const std::string& h : header) {
            if (std::find(keep.begin(), keep.end(), trim(h)) != keep.end()) {
                // Carried through as its text; a name the records use
                // already would make two fields of one name.
                const std::string name = trim(h);
                std::string_view symbol = name;
                symbol = symbol.substr(0, symbol.find('['));
                while (!symbol.empty() && symbol.back() == ' ') symbol.remove_suffix(1);
                if (find_quantity(conds, symbol) != nullptr || find_quantity(entry.results, symbol) != nullptr ||
                    name == "status" || name == "message")
                    return Fault{"--keep " + name + ": the records have a field of that name"};
                cases.kept_columns_.push_back({h, text_cell_width(h)});
                column_condition.push_back(std::string::npos);
                column_unit.push_back(nullptr);
                continue;
            }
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
            const std::string at = *cl.input + ": line " + std::to_string(lines[r]);
            if (row.size() != header.size())
                return Fault{at + " has " + std::to_string(row.size()) + " fields, the header " +
                             std::to_string(header.size())};
            std::vector<float> values(conds.size(), std::numeric_limits<float>::quiet_NaN());
            std::vector<std::string> kept;
            for (std::size_t k = 0; k < row.size(); ++k) {
                if (column_condition[k] == std::string::npos) {
                    std::size_t& w = cases.kept_columns_[kept.size()].width;
                    w = std::max(w, text_cell_width(row[k]));
                    kept.push_back(row[k]);
                    continue;
                }
                const QuantityInfo& q = conds[column_condition[k]];
                const ReadValue v = read_value(row[k], screen_unit(q.dimension, q.unit), column_unit[k]);
                if (v.fault) return Fault{at + ", " + trim(header[k]) + ": " + v.fault->message};
                values[column_condition[k]] = v.value;
            }
            cases.rows_.push_back(std::move(values));
            if (!cases.kept_columns_.empty()) cases.kept_rows_.push_back(std::move(kept));
        }
        if (cases.rows_.empty()) return Fault{*cl.input + ": no cases after the header"};
    }

    for (const Assignment& a : cl.assignments) {
        std::size_t c = 0;
        if (auto f = condition_of(a.symbol, c)) return f;
        ReadSweep s = read_sweep(a.value, screen_unit(conds[c].dimension, conds[c].unit));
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
    double total = cases.rows_.empty() ? 1.0 : static_cast<double>(cases.rows_.size());
    for (const auto& axis : cases.axes_) total *= static_cast<double>(axis.sweep.count);
    if (total > static_cast<double>(io.most_cases))
        return Fault{"too many cases (" + std::to_string(static_cast<unsigned long long>(total)) + "; at most " +
                     std::to_string(io.most_cases) + ")"};
    return std::nullopt;
}

std::optional<Fault> make_columns(const ScreenEntry& entry, const CommandLine& cl, std::vector<Column>& columns) {
    for (const QuantityInfo& q : entry.conditions)
        columns.push_back({q.symbol, q.dimension, false, &screen_unit(q.dimension, q.unit)});
    for (const QuantityInfo& q : entry.results)
        columns.push_back({q.symbol, q.dimension, true, &screen_unit(q.dimension, q.unit)});
    for (const Assignment& u : cl.units) {
        auto it = std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.symbol == u.symbol; });
        if (it == columns.end()) return Fault{"--unit " + u.symbol + ": not a quantity of " + entry.name};
        const Unit* unit = find_unit(it->dimension, u.value);
        if (unit == nullptr) return Fault{"--unit " + u.symbol + ": unknown unit \"" + u.value + "\""};
        it->unit = unit;
    }
    return std::nullopt;
}

}  // namespace veldor::cli
