/*
 * Turns the arguments of a calculation into a stream of cases, one set of condition values at a
 * time. parse_command_line only sorts the arguments into a CommandLine; read_cases then checks
 * them against the chosen entry, opens the input, maps its header columns and sets up the sweeps,
 * and make_columns lists the output columns with their units. After that, Cases::next steps the
 * sweeps and asks next_row for another row when they have all gone round; next_row takes its
 * records from RowReader, or first from those read ahead. Failures come back as a Fault for the
 * caller to report, so nothing here prints unless report is called.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cli/csv.h"

namespace veldor::cli {

void report(Io& io, std::string_view message) { io.fault(one_line(message)); }

// Strips spaces only; a tab at either end stays, unlike with trim below.
std::string trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

namespace {

using registry::QuantityInfo;
using registry::ScreenEntry;

// An option's value: "--opt=value" or "--opt value".
bool option_value(std::span<const std::string> args, std::size_t& i, std::string_view opt, std::string& value,
                  std::optional<Fault>& fault) {
    // True means the argument was this option, even when its value is missing, so the caller must
    // look at `fault` before using `value`. In the two-argument form `i` moves on to the value,
    // which is taken as it stands, even if it begins with a dash ("--input -").
    const std::string& a = args[i];
    if (a == opt) {
        if (i + 1 >= args.size()) {
            fault = Fault{std::string(opt) + " needs a value"};
            return true;
        }
        value = args[++i];
        return true;
    }
    // The character after the name must be '=', so "--formats" does not pass for "--format".
    // "--format=" matches with an empty value, which is left to the caller to refuse.
    if (a.size() > opt.size() && a.compare(0, opt.size(), opt) == 0 && a[opt.size()] == '=') {
        value = a.substr(opt.size() + 1);
        return true;
    }
    return false;
}

// Splits at the first '=', so "a=b=c" is the symbol "a" with the value "b=c". "=5" is no
// assignment; "a=" is one, with an empty value.
std::optional<Assignment> assignment(std::string_view a) {
    const std::size_t eq = a.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    return Assignment{std::string(a.substr(0, eq)), std::string(a.substr(eq + 1))};
}

// The pointer is into `list` itself: read_cases subtracts the list's start from it to get the
// condition's index. Null when no symbol matches.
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
    // Header cells are compared trimmed, so the names passed in must be trimmed too.
    auto columns_named = [&](const std::string& name) {
        return std::count_if(header.begin(), header.end(), [&](const std::string& h) { return trim(h) == name; });
    };
    for (const std::string& value : options) {
        // The whole value is tried before it is split, so that a column headed "a,b" can be named
        // at all. If no such column exists, "a,b" means the two columns a and b.
        if (value.find(',') != std::string::npos && columns_named(trim(value)) > 0) {
            keep.push_back(trim(value));
            continue;
        }
        // For "x, y" the first pass takes "x" and sets `from` to 2, the second takes " y", trimmed
        // to "y", and stops as no comma is left. An empty part, as in "x,,y" or an empty value, is
        // a fault.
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
    // Runs once all the options are gathered, so a name repeated in two separate --keep options is
    // caught as well as one repeated within a list.
    for (const std::string& name : keep) {
        if (std::count(keep.begin(), keep.end(), name) > 1) return Fault{"--keep " + name + ": named twice"};
        const auto n = columns_named(name);
        if (n == 0) return Fault{file + ": --keep " + name + ": no such column"};
        if (n > 1) return Fault{file + ": --keep " + name + ": two columns of that name"};
    }
    return std::nullopt;
}

// Counts of cases, exact well past 2^64.
__extension__ using Count = unsigned __int128;

// Written out by hand because std::to_string has no overload for 128 bits. Digits come lowest
// first and go in at the front: 120 builds "0", "20", "120". The do-while makes zero "0" and not
// an empty string.
std::string decimal(Count n) {
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
        n /= 10;
    } while (n != 0);
    return s;
}

}  // namespace

// Syntax only: names, symbols, units and column names are checked later, when the entry and the
// header are known. The known options are tried before the plain QTY=VALUE form, since
// "--unit=D=mm" would otherwise pass for an assignment to "--unit".
std::optional<Fault> parse_command_line(std::span<const std::string> args, CommandLine& cl) {
    std::optional<Fault> fault;
    // An option given twice is a slip (which one was meant?), not "the last
    // wins".
    bool seen_list = false, seen_help = false, seen_format = false, seen_digits = false, seen_delimiter = false;
    // Gives the flag's old state and sets it: false the first time, true from then on.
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
            if (value == "csv")
                cl.format = Format::Csv;
            else if (value == "json")
                cl.format = Format::Json;
            else if (value == "text")
                cl.format = Format::Text;
            else if (value == "tsv")
                cl.format = Format::Tsv;
            else
                return Fault{"unknown format \"" + value + "\" (csv, tsv, json or text)"};
        } else if (option_value(args, i, "--delimiter", value, fault)) {
            if (fault) return fault;
            if (once(seen_delimiter)) return Fault{"--delimiter given twice"};
            if (value == "," || value == ";")
                cl.delimiter = value[0];
            else if (value == "tab" || value == "\t")
                cl.delimiter = '\t';
            else
                return Fault{"unknown delimiter \"" + value + "\" (',', ';' or tab)"};
        } else if (option_value(args, i, "--digits", value, fault)) {
            if (fault) return fault;
            if (once(seen_digits)) return Fault{"--digits given twice"};
            if (value == "full")
                cl.digits = Digits::Full;
            else if (value == "screen")
                cl.digits = Digits::Screen;
            else
                return Fault{"unknown digits \"" + value + "\" (full or screen)"};
        } else if (option_value(args, i, "--unit", value, fault)) {
            if (fault) return fault;
            // After its own first '=' is taken off, "--unit=D=mm" leaves "D=mm", which splits into
            // symbol and unit. Whether either exists is settled in make_columns.
            const std::optional<Assignment> u = assignment(value);
            if (!u) return Fault{"--unit needs SYM=UNIT, not \"" + value + "\""};
            for (const Assignment& before : cl.units)
                if (before.symbol == u->symbol) return Fault{"--unit " + u->symbol + " given twice"};
            cl.units.push_back(*u);
        } else if (option_value(args, i, "--keep", value, fault)) {
            if (fault) return fault;
            cl.keep.push_back(value);  // split at its commas once the header is known
        } else if (option_value(args, i, "--input", value, fault)) {
            if (fault) return fault;
            if (cl.input) return Fault{"--input given twice"};
            cl.input = value;
        } else if (a.size() > 1 && a[0] == '-' && a.find('=') == std::string::npos) {
            // A lone "-" is too short to count as an option and goes on to be the name. An
            // argument with a dash and an '=' goes on to the assignment branch, so its symbol is
            // looked up by read_cases.
            return Fault{"unknown option \"" + a + "\""};
        } else if (std::optional<Assignment> q = assignment(a)) {
            cl.assignments.push_back(*q);
        } else if (cl.name.empty()) {
            cl.name = a;
        } else {
            return Fault{"unexpected argument \"" + a + "\" (quantities are given as QTY=VALUE)"};
        }
    }
    // These rules join two options, so they wait until the loop is over; the order in which the
    // options were given then makes no difference.
    if (cl.digits == Digits::Screen && !cl.units.empty()) return Fault{"--unit writes full digits only"};
    if (!cl.keep.empty() && !cl.input) return Fault{"--keep names columns of --input"};
    if (cl.delimiter != 0 && !cl.input) return Fault{"--delimiter is that of --input"};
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
    // A delimiter of 0 is found from the header line, the first record.
    RowReader(InputReader read, std::string name, char delimiter)
        : read_(std::move(read)), name_(std::move(name)), delimiter_(delimiter) {}

    // The next record's fields: true; false at the end or at a fault.
    bool next(CsvRow& row, std::optional<Fault>& fault) {
        // Each turn scans what is buffered, hands out a record if one is complete, and otherwise
        // reads more. start_ <= scan_ <= buf_.size() holds throughout, and quoted_ and lines_
        // describe the bytes from start_ to scan_, so a record may be split over reads at any
        // byte.
        for (;;) {
            bool whole = false;
            while (scan_ < buf_.size()) {
                const char c = buf_[scan_++];
                if (c == '"') {
                    quoted_ = !quoted_;  // "" inside quotes turns twice
                } else if (c == '\n') {
                    // Line ends inside quotes belong to the record but still count, to keep later
                    // line numbers true to the file.
                    ++lines_;
                    if (!quoted_) {
                        whole = true;
                        break;
                    }
                }
            }
            // Tested before the record is used and also while it is unfinished, so input with no
            // line end is refused soon after the bound and does not fill memory.
            if (scan_ - start_ > kLongestRecord) {
                fault = Fault{name_ + ": line " + std::to_string(line_) + " is longer than " +
                              std::to_string(kLongestRecord) + " bytes"};
                return false;
            }
            // At the end of the input, what is left counts as a record even without a closing line
            // end.
            if (whole || (ended_ && start_ < buf_.size())) {
                const std::string_view text = std::string_view(buf_).substr(start_, scan_ - start_);
                if (delimiter_ == 0) delimiter_ = find_delimiter(text);
                std::string error;
                std::optional<std::vector<CsvRow>> rows = read_csv(text, error, delimiter_);
                const std::size_t first = line_;
                start_ = scan_;
                line_ += lines_;
                lines_ = 0;
                if (!rows) {
                    fault = Fault{name_ + ": " + lines_from(error, first)};
                    return false;
                }
                // An empty line is not counted as a record, but its line end has already been
                // added to line_.
                if (rows->empty()) continue;  // an empty line
                row = std::move(rows->front());
                ++record_;
                record_line_ = first;
                return true;
            }
            if (ended_) return false;
            // Drops the records already handed out and keeps the unfinished one. scan_ moves back
            // by the same amount, so its bytes are not looked at twice; a second look would flip
            // quoted_ again and count line ends double.
            buf_.erase(0, start_);
            scan_ -= start_;
            start_ = 0;
            const std::size_t before = buf_.size();
            std::string why;
            if (!read_(buf_, why)) {
                fault = Fault{"cannot read " + name_ + (why.empty() ? "" : ": " + why)};
                return false;
            }
            // A successful read that adds no bytes is how an InputReader tells the end.
            ended_ = buf_.size() == before;
            // A spreadsheet's UTF-8 export may begin with a byte order mark.
            if (record_ > 0 || line_ > 1) bom_checked_ = true;
            // The mark may arrive in pieces, so the test waits for three bytes or the end, and it
            // is made only while the buffer still holds the file's start. Up to two of its bytes
            // may have been scanned by then; none is a quote or a line end, so setting scan_ back
            // to 0 is enough.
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
    // The line of the file the record last read starts on.
    std::size_t line() const { return record_line_; }

private:
    // The CSV reader counts lines from the record's first: the file's line.
    static std::string lines_from(std::string error, std::size_t first) {
        // The last "line " in the message is the one renumbered; a message without a number after
        // it is returned as it is.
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
    // 0 until it has been found from the first record.
    char delimiter_;
    std::string buf_;
    std::size_t start_ = 0;  // where the next record begins
    std::size_t scan_ = 0;   // how far it has been looked at
    // Whether scan_ stands inside quotes; kept between reads.
    bool quoted_ = false;
    bool ended_ = false;
    bool bom_checked_ = false;
    std::size_t line_ = 1;   // the line at start_
    std::size_t lines_ = 0;  // line ends between start_ and scan_
    // Empty lines are not counted.
    std::size_t record_ = 0;
    std::size_t record_line_ = 0;
};

InputReader text_reader(std::string text, std::size_t piece) {
    // The position and the text are held through shared pointers because a std::function may be
    // copied: copies then read on from one common position, and the text is not duplicated.
    auto at = std::make_shared<std::size_t>(0);
    auto whole = std::make_shared<std::string>(std::move(text));
    return [whole, at, piece](std::string& out, std::string&) {
        // Once all is read, n is 0 and nothing is appended, which is the end signal. A `piece` of
        // 0 would give that signal at once.
        const std::size_t n = std::min(piece, whole->size() - *at);
        out.append(*whole, *at, n);
        *at += n;
        return true;
    };
}

// ===== The cases =====

Cases::Cases() = default;
// Defined here, where RowReader is a complete type, since rows_ owns one and has to destroy it.
Cases::~Cases() = default;

// Exact up to 2^128; a dozen swept conditions of a million values each is
// beyond that, and is told in floating point.
std::string Cases::count_past(std::uint64_t most) const {
    // Counts the sweeps alone, not the rows of --input, which next_row limits as they come. An
    // empty string means within the limit. The floating product runs alongside because n is
    // useless after an overflow: twelve sweeps of a million values give "about 1e+72".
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

// 0 stands for not known, as Io::progress expects, because rows are counted only as they are read.
// The product cannot overflow after read_cases has succeeded, which refuses counts past a 64-bit
// limit.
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
    // With sweeps of 2 and 3 values the counters run (0,0), (0,1), (0,2), (1,0), (1,1), (1,2).
    // With no sweeps at all the loop does not run and `wrapped` stays true, so each row gives one
    // case, or there is a single case when there is no input.
    if (started_) {
        for (std::size_t k = axes_.size(); wrapped && k-- > 0;) {
            if (++at_[k] < axes_[k].sweep.count)
                wrapped = false;
            else
                at_[k] = 0;
        }
        // Here the counters are all back at 0, so the next row starts its sweeps from their first
        // values.
        if (wrapped && (!rows_ || !next_row(fault))) return false;
    } else {
        // The first call must not step the counters, or the first combination would be lost.
        started_ = true;
        at_.assign(axes_.size(), 0);
        if (rows_ && !next_row(fault)) {
            if (!fault && rows_seen_ == 0) fault = Fault{input_ + ": no cases after the header"};
            return false;
        }
    }
    // Writes to `conditions` by condition index, so the array needs room for all the entry's
    // conditions. Sweeps and columns never share a condition, as read_cases refuses one given
    // twice, and together they cover them all.
    for (std::size_t k = 0; k < axes_.size(); ++k) conditions[axes_[k].condition] = axes_[k].sweep.at(at_[k]);
    if (rows_) {
        for (std::size_t c = 0; c < conditions_; ++c)
            if (!std::isnan(row_[c])) conditions[c] = row_[c];
    }
    return true;
}

// Loads row_ and kept_ from the next record. Rows read ahead go first and then the fault that
// stopped the reading ahead, so a bad line is reported only after the good rows before it have
// been used.
bool Cases::next_row(std::optional<Fault>& fault) {
    CsvRow fields;
    std::size_t line = 0;
    if (!ahead_.empty()) {
        fields = std::move(ahead_.front().first);
        line = ahead_.front().second;
        ahead_.pop_front();
    } else if (ahead_fault_) {
        fault = std::move(ahead_fault_);
        ahead_fault_.reset();
        return false;
    } else {
        // Also reached when the reading ahead met the end of the file: RowReader then simply
        // returns false again.
        if (!rows_->next(fields, fault)) return false;
        line = rows_->line();
    }
    const std::string at = input_ + ": line " + std::to_string(line);
    if (fields.size() != column_condition_.size()) {
        fault = Fault{at + " has " + std::to_string(fields.size()) + " fields, the header " +
                      std::to_string(column_condition_.size())};
        return false;
    }
    // NaN marks a condition that has no column; next leaves the sweep's value in place there.
    row_.assign(conditions_, std::numeric_limits<float>::quiet_NaN());
    kept_.clear();
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::size_t c = column_condition_[k];
        // npos marks a kept column. Its text is moved out unparsed, in the same order as
        // kept_columns_.
        if (c == std::string::npos) {
            kept_.push_back(std::move(fields[k]));
            continue;
        }
        // A null column unit means that the header gave none.
        const ReadValue v = read_value(fields[k], *screen_units_[c], column_unit_[k]);
        if (v.fault) {
            fault = Fault{at + ", " + column_names_[k] + ": " + v.fault->message};
            return false;
        }
        row_[c] = v.value;
    }
    ++rows_seen_;
    // The cases so far, past the limit: the count so far is the figure.
    std::uint64_t per_row = 1;
    for (const Axis& a : axes_) per_row *= a.sweep.count;  // at most `most_`, checked before
    // Dividing the limit avoids a product that could overflow. With a limit of 100 and 30 cases a
    // row, 100 / 30 is 3: three rows make 90 cases and pass, the fourth would make 120 and is a
    // fault.
    if (rows_seen_ > most_ / per_row) {
        fault = Fault{"too many cases (" + std::to_string(rows_seen_) + " rows of " + input_ + " by " +
                      std::to_string(per_row) + "; at most " + std::to_string(most_) + ")"};
        return false;
    }
    return true;
}

// Expects a fresh Cases, since it appends to its lists. The header is handled before the
// assignments, and both mark the same `given` flags, so a condition that is both a column and an
// argument is refused.
std::optional<Fault> read_cases(const ScreenEntry& entry, const CommandLine& cl, Io& io, Cases& cases) {
    const std::span<const QuantityInfo> conds = entry.conditions;
    cases.conditions_ = conds.size();
    cases.most_ = io.most_cases;
    for (const QuantityInfo& q : conds) cases.screen_units_.push_back(&screen_unit(q.dimension, q.unit));
    std::vector<bool> given(conds.size(), false);
    // Finds the condition's index and also marks it as given, so it must be called just once for
    // each column or assignment.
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
        InputReader read = io.open_input ? io.open_input(*cl.input, why) : InputReader();
        if (!read) return Fault{"cannot read " + *cl.input + (why.empty() ? "" : ": " + why)};
        cases.input_ = *cl.input;
        cases.rows_ = std::make_unique<RowReader>(std::move(read), *cl.input, cl.delimiter);
        CsvRow header;
        std::optional<Fault> fault;
        // False without a fault means that the input holds no record at all.
        if (!cases.rows_->next(header, fault)) return fault ? fault : Fault{*cl.input + ": no header row"};
        std::vector<std::string> keep;
        if (auto f = kept_names(cl.keep, header, *cl.input, keep)) return f;
        for (const std::string& h : header) {
            if (std::find(keep.begin(), keep.end(), trim(h)) != keep.end()) {
                // Carried through as its text; a name the records use
                // already would make two fields of one name.
                const std::string name = trim(h);
                // Compared without its unit: a kept column "D [mm]" clashes with a quantity D.
                std::string_view symbol = name;
                symbol = symbol.substr(0, symbol.find('['));
                while (!symbol.empty() && symbol.back() == ' ') symbol.remove_suffix(1);
                if (find_quantity(conds, symbol) != nullptr || find_quantity(entry.results, symbol) != nullptr ||
                    name == "status" || name == "message")
                    return Fault{"--keep " + name + ": the records have a field of that name"};
                // The column_ lists get one entry for each column of the file, kept or not, while
                // kept_columns_ has entries for kept ones only. The width starts at the heading's
                // own.
                cases.kept_columns_.push_back({h, text_cell_width(h)});
                cases.column_condition_.push_back(std::string::npos);
                cases.column_unit_.push_back(nullptr);
                cases.column_names_.push_back(name);
                continue;
            }
            std::string symbol = trim(h);
            const Unit* unit = nullptr;
            std::size_t c = 0;
            const std::size_t open = symbol.find('[');
            std::string unit_text;
            if (open != std::string::npos) {
                if (symbol.back() != ']') return Fault{*cl.input + ": bad header \"" + h + "\" (SYM or SYM [UNIT])"};
                // For "D [mm]" `open` is 2 and the size 6, so two characters from position 3 give
                // "mm", and the part before the bracket trims to "D". Empty brackets count as no
                // unit.
                unit_text = trim(std::string_view(symbol).substr(open + 1, symbol.size() - open - 2));
                symbol = trim(std::string_view(symbol).substr(0, open));
            }
            if (auto f = condition_of(symbol, c)) return Fault{*cl.input + ": " + f->message};
            if (!unit_text.empty()) {
                unit = find_unit(conds[c].dimension, unit_text);
                if (unit == nullptr) return Fault{*cl.input + ": unknown unit \"" + unit_text + "\" for " + symbol};
            }
            cases.column_condition_.push_back(c);
            cases.column_unit_.push_back(unit);
            cases.column_names_.push_back(trim(h));
        }
    }

    // The text format aligns a kept column to its widest cell: the rows are
    // read ahead for it, as far as a bound (a file longer than that has its
    // later cells widen only their own lines).
    if (cl.input && cl.format == Format::Text && !cases.kept_columns_.empty()) {
        // Reading stops at whichever bound is met first, which limits the memory the queue takes.
        constexpr std::size_t kAheadRows = 10000, kAheadBytes = std::size_t{1} << 20;
        std::size_t bytes = 0;
        while (cases.ahead_.size() < kAheadRows && bytes < kAheadBytes) {
            CsvRow row;
            std::optional<Fault> fault;
            if (!cases.rows_->next(row, fault)) {
                // Held back for next_row; returning it here would lose the rows already queued.
                cases.ahead_fault_ = std::move(fault);
                break;
            }
            // A row with the wrong number of fields has no reliable columns to measure. It is
            // queued all the same, so that next_row refuses it in its turn with its line number.
            if (row.size() == cases.column_condition_.size()) {
                // `k` runs over the file's columns and `kept` over the kept ones alone, which is
                // how kept_columns_ is indexed.
                for (std::size_t k = 0, kept = 0; k < row.size(); ++k) {
                    bytes += row[k].size();
                    if (cases.column_condition_[k] != std::string::npos) continue;
                    std::size_t& w = cases.kept_columns_[kept++].width;
                    w = std::max(w, text_cell_width(row[k]));
                }
            }
            cases.ahead_.emplace_back(std::move(row), cases.rows_->line());
        }
    }

    for (const Assignment& a : cl.assignments) {
        std::size_t c = 0;
        if (auto f = condition_of(a.symbol, c)) return f;
        ReadSweep s = read_sweep(a.value, screen_unit(conds[c].dimension, conds[c].unit));
        if (s.fault) return Fault{a.symbol + ": " + s.fault->message};
        // Axes keep the order of the arguments, and next varies the last one fastest, so this
        // order decides the order of the output.
        cases.axes_.push_back({c, std::move(s.sweep)});
    }
    // All the missing conditions are gathered first, so that one message names them together.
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

// Appends the conditions and then the results, each first with its screen unit; the flag is true
// for a result. --unit then replaces the unit of single columns. It does not change how input is
// read, since read_cases does not look at cl.units.
std::optional<Fault> make_columns(const ScreenEntry& entry, const CommandLine& cl, std::vector<Column>& columns) {
    for (const QuantityInfo& q : entry.conditions)
        columns.push_back({q.symbol, q.dimension, false, &screen_unit(q.dimension, q.unit)});
    for (const QuantityInfo& q : entry.results)
        columns.push_back({q.symbol, q.dimension, true, &screen_unit(q.dimension, q.unit)});
    for (const Assignment& u : cl.units) {
        auto it = std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.symbol == u.symbol; });
        if (it == columns.end()) return Fault{"--unit " + u.symbol + ": not a quantity of " + entry.name};
        // Looked up within the quantity's own dimension, so a unit known only for another
        // dimension is refused.
        const Unit* unit = find_unit(it->dimension, u.value);
        if (unit == nullptr) return Fault{"--unit " + u.symbol + ": unknown unit \"" + u.value + "\""};
        it->unit = unit;
    }
    return std::nullopt;
}

}  // namespace veldor::cli
