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

namespace veldor::cli {

enum class Format : std::uint8_t { Csv, Json, Text };
enum class Digits : std::uint8_t { Full, Screen };
enum class Status : std::uint8_t { Ok, Guard, Error };

const char* status_name(Status s);

// A field image's one number field: P integer positions, F decimals.
struct FieldImage {
    int P = 0;
    int F = 0;
    bool point = false;
};

// The number fields of a field image (Shift-JIS), in order, as the field
// formatter finds them.
std::vector<FieldImage> image_fields(std::string_view image);

struct Column {
    std::string symbol;
    Dimension dimension = Dimension::Coefficient;
    bool result = false;
    const Unit* unit = nullptr;  // written in this unit; nullptr: the base unit
    bool has_image = false;       // --digits screen: the screen's field for it
    FieldImage image{};
};

// A value written in a unit (nullptr: the base unit), every digit, as the
// records write it.
void append_in_unit(std::string& out, float v, const Unit* unit);

// Where the written bytes go, in pieces that end at a record's end.
using Sink = std::function<void(std::string_view)>;

class RecordWriter {
public:
    RecordWriter(Format format, Digits digits, std::vector<Column> columns, Sink sink);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    void header();
    // One record: a value per column; the results' are left empty unless
    // the status is Ok.
    void record(std::span<const float> values, Status status, std::string_view message);
    // Sends what is buffered (whole records only).
    void flush();

private:
    void value(std::string& out, const Column& c, float v) const;
    std::string label(const Column& c) const;

    Format format_;
    Digits digits_;
    std::vector<Column> columns_;
    Sink sink_;
    std::string buffer_;
    std::vector<std::string> labels_;  // the header names, also the JSON keys
    std::vector<std::size_t> widths_;  // text: the columns' widths
};

}  // namespace veldor::cli
