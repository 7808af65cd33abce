// Writing cases as records: CSV (RFC 4180, a header row), JSON Lines or
// aligned text, each value as the shortest decimal that reads back to the
// same single-precision value, or through a field image as a screen shows
// it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/values.h"
#include "console/using_format.h"

namespace veldor::cli {

// Tsv: the CSV records with tabs between fields, for pasting into a
// spreadsheet.
enum class Format : std::uint8_t { Csv, Json, Text, Tsv };
enum class Digits : std::uint8_t { Full, Screen };
// Ok: the results. Guard: the screen's zero-divisor guard, no results.
// Range: the results as the formula gave them, outside its range (no pipe
// has them), and the message. Error: a numbered error, no results.
enum class Status : std::uint8_t { Ok, Guard, Range, Error };

const char* status_name(Status s);

// An error record's message: the error's, then what failed where the
// error names it ("... (ERR=5) Ｉ^0.54：Ｉ＝－0.005").
std::string error_text(std::string_view message, std::string_view cause);

struct Column {
    std::string symbol;
    Dimension dimension = Dimension::Coefficient;
    bool result = false;
    const Unit* screen = nullptr;  // the unit the values are in, the screen's; nullptr: the base unit
    const Unit* unit = nullptr;    // written in this unit; nullptr: the screen's
    bool has_image = false;        // --digits screen: the screen's field for it
    FieldImage image{};
};

// Where the written bytes go, in pieces that end at a record's end.
using Sink = std::function<void(std::string_view)>;

// A column of the input carried through unchanged (--keep): its header and,
// for the text format, the widest of its cells in columns.
struct KeptColumn {
    std::string label;
    std::size_t width = 0;
};

// The columns a terminal gives UTF-8 text (East Asian wide characters two).
std::size_t display_width(std::string_view utf8);

// A kept text as the text format writes it (a control character as \xHH,
// so that a record stays one line), and the columns that takes.
std::string text_cell(std::string_view utf8);
std::size_t text_cell_width(std::string_view utf8);

class RecordWriter {
public:
    RecordWriter(Format format, Digits digits, std::vector<Column> columns, Sink sink,
                 std::vector<KeptColumn> kept = {});
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    void header();
    // One record: a value per column; the results' are left empty unless
    // the status is Ok or Range.
    // The kept columns' texts, if any, come first.
    void record(std::span<const float> values, Status status, std::string_view message,
                std::span<const std::string> kept = {});
    // Sends what is buffered (whole records only).
    void flush();

private:
    void value(std::string& out, const Column& c, float v) const;
    std::string label(const Column& c) const;

    Format format_;
    Digits digits_;
    std::vector<Column> columns_;
    std::vector<KeptColumn> kept_;
    Sink sink_;
    std::string buffer_;
    std::vector<std::string> labels_;  // the header names, also the JSON keys
    std::vector<std::size_t> widths_;  // text: the columns' widths
};

}  // namespace veldor::cli
