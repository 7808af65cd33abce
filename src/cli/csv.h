// RFC 4180 records: reading a whole text into rows of fields, and quoting
// one field for writing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldor::cli {

using CsvRow = std::vector<std::string>;

// The records of a CSV text: fields split at commas, quoted fields with ""
// for a quote, CRLF or LF line ends, a last line with or without its end.
// Empty lines are skipped. nullopt when a quoted field is never closed or
// a quote stands inside an unquoted field; `error` says where.
std::optional<std::vector<CsvRow>> read_csv(std::string_view text, std::string& error);

// Appends a field, quoted where it holds a comma, a quote, CR or LF.
void append_csv_field(std::string& out, std::string_view field);

}  // namespace veldor::cli
