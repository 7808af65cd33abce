#include "cli/command_line.h"

#include <algorithm>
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

// ===== The rows of --input, one record at a time =====

// A record longer than this is not a row of conditions: /dev/zero, a file
// of another kind, a quote never closed.
constexpr std::size_t kLongestRecord = 65536;

// The records of a CSV stream: bytes are read until a line end outside
// quotes, and that record alone goes to the CSV reader. The buffer never
// holds more than one record and one read.
class RowReader {
public:
    RowReader(InputReader read, std::string name) : read_(std::move(read)), name_(std::move(name)) {}

    // The next record's fields: true; false at the end or at a fault.
    bool next(CsvRow& row, std::optional<Fault>& fault) {
        for (;;) {
            bool whole = false;
            while (scan_ < buf_.size()) {
                const char c = buf_[scan_++];
                if (c == '"') {
                    quoted_ = !quoted_;  // "" inside quotes turns twice
                } else if (c == '\n') {
                    ++lines_;
                    if (!quoted_) {
                        whole = true;
                        break;
                    }
                }
            }
            if (scan_ - start_ > kLongestRecord) {
                fault = Fault{name_ + ": line " + std::to_string(line_) + " is longer than " +
                              std::to_string(kLongestRecord) + " bytes"};
                return false;
            }
            if (whole || (ended_ && start_ < buf_.size())) {
                const std::string_view text = std::string_view(buf_).substr(start_, scan_ - start_);
                std::string error;
                std::optional<std::vector<CsvRow>> rows = read_csv(text, error);
                const std::size_t first = line_;
                start_ = scan_;
                line_ += lines_;
                lines_ = 0;
                if (!rows) {
                    fault = Fault{name_ + ": " + lines_from(error, first)};
                    return false;
                }
                if (rows->empty()) continue;  // an empty line
                row = std::move(rows->front());
                ++record_;
                return true;
            }
            if (ended_) return false;
            buf_.erase(0, start_);
            scan_ -= start_;
            start_ = 0;
            const std::size_t before = buf_.size();
            std::string why;
            if (!read_(buf_, why)) {
                fault = Fault{"cannot read " + name_ + (why.empty() ? "" : ": " + why)};
                return false;
            }
            ended_ = buf_.size() == before;
            // A spreadsheet's UTF-8 export may begin with a byte order mark.
            if (record_ > 0 || line_ > 1) bom_checked_ = true;
            if (!bom_checked_ && (buf_.size() >= 3 || ended_)) {
                bom_checked_ = true;
                if (buf_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                    buf_.erase(0, 3);
                    scan_ = 0;
                }
            }
        }
    }

    // The number of the record last read, the header's 1.
    std::size_t record() const { return record_; }

private:
    // The CSV reader counts lines from the record's first: the file's line.
    static std::string lines_from(std::string error, std::size_t first) {
        const std::size_t at = error.rfind("line ");
        if (at == std::string::npos) return error;
        const std::size_t digits = at + 5;
        std::size_t end = digits;
        while (end < error.size() && error[end] >= '0' && error[end] <= '9') ++end;
        if (end == digits) return error;
        const std::size_t n = std::stoul(error.substr(digits, end - digits));
        return error.replace(digits, end - digits, std::to_string(n + first - 1));
    }

    InputReader read_;
    std::string name_;
    std::string buf_;
    std::size_t start_ = 0;  // where the next record begins
    std::size_t scan_ = 0;   // how far it has been looked at
    bool quoted_ = false;
    bool ended_ = false;
    bool bom_checked_ = false;
    std::size_t line_ = 1;   // the line at start_
    std::size_t lines_ = 0;  // line ends between start_ and scan_
    std::size_t record_ = 0;
};

InputReader text_reader(std::string text, std::size_t piece) {
    auto at = std::make_shared<std::size_t>(0);
    auto whole = std::make_shared<std::string>(std::move(text));
    return [whole, at, piece](std::string& out, std::string&) {
        const std::size_t n = std::min(piece, whole->size() - *at);
        out.append(*whole, *at, n);
        *at += n;
        return true;
    };
}

// ===== The cases =====

Cases::Cases() = default;
Cases::~Cases() = default;

// Exact up to 2^128; a dozen swept conditions of a million values each is
// beyond that, and is told in floating point.
std::string Cases::count_past(std::uint64_t most) const {
    Count n = 1;
    double approx = 1.0;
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
    if (rows_) return 0;
    std::uint64_t n = 1;
    for (const Axis& a : axes_) n *= a.sweep.count;
    return n;
}

bool Cases::next(float* conditions, std::optional<Fault>& fault) {
    // Mixed radix, the last named varying fastest; past the last
    // combination, the next row.
    bool wrapped = true;
    if (started_) {
        for (std::size_t k = axes_.size(); wrapped && k-- > 0;) {
            if (++at_[k] < axes_[k].sweep.count) wrapped = false;
            else at_[k] = 0;
        }
        if (wrapped && (!rows_ || !next_row(fault))) return false;
    } else {
        started_ = true;
        at_.assign(axes_.size(), 0);
        if (rows_ && !next_row(fault)) {
            if (!fault && rows_seen_ == 0) fault = Fault{input_ + ": no cases after the header"};
            return false;
        }
    }
    for (std::size_t k = 0; k < axes_.size(); ++k) conditions[axes_[k].condition] = axes_[k].sweep.at(at_[k]);
    if (rows_) {
        for (std::size_t c = 0; c < conditions_; ++c)
            if (!std::isnan(row_[c])) conditions[c] = row_[c];
    }
    return true;
}

bool Cases::next_row(std::optional<Fault>& fault) {
    CsvRow fields;
    if (!rows_->next(fields, fault)) return false;
    const std::string row = std::to_string(rows_->record());
    if (fields.size() != column_condition_.size()) {
        fault = Fault{input_ + ": row " + row + " has " + std::to_string(fields.size()) + " fields, the header " +
                      std::to_string(column_condition_.size())};
        return false;
    }
    row_.assign(conditions_, std::numeric_limits<float>::quiet_NaN());
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::size_t c = column_condition_[k];
        const ReadValue v = read_value(fields[k], dimensions_[c], column_unit_[k]);
        if (v.fault) {
            fault = Fault{input_ + ": row " + row + ": " + v.fault->message};
            return false;
        }
        row_[c] = v.value;
    }
    ++rows_seen_;
    // The cases so far, past the limit: the count so far is the figure.
    std::uint64_t per_row = 1;
    for (const Axis& a : axes_) per_row *= a.sweep.count;  // at most `most_`, checked before
    if (rows_seen_ > most_ / per_row) {
        fault = Fault{"too many cases (" + std::to_string(rows_seen_) + " rows of " + input_ + " by " +
                      std::to_string(per_row) + "; at most " + std::to_string(most_) + ")"};
        return false;
    }
    return true;
}

std::optional<Fault> read_cases(const ScreenEntry& entry, const CommandLine& cl, Io& io, Cases& cases) {
    const std::span<const QuantityInfo> conds = entry.conditions;
    cases.conditions_ = conds.size();
    cases.most_ = io.most_cases;
    for (const QuantityInfo& q : conds) cases.dimensions_.push_back(q.dimension);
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
        InputReader read = io.open_input ? io.open_input(*cl.input, why) : InputReader();
        if (!read) return Fault{"cannot read " + *cl.input + (why.empty() ? "" : ": " + why)};
        cases.input_ = *cl.input;
        cases.rows_ = std::make_unique<RowReader>(std::move(read), *cl.input);
        CsvRow header;
        std::optional<Fault> fault;
        if (!cases.rows_->next(header, fault)) return fault ? fault : Fault{*cl.input + ": no header row"};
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
            cases.column_condition_.push_back(c);
            cases.column_unit_.push_back(unit);
        }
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
