// RFC 4180 records: reading a whole text into rows of fields, and quoting
// one field for writing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldor::cli {

using CsvRow = std::vector<std::string>;

// The records of a CSV text: fields split at the delimiter (a comma, or a
// semicolon or tab as spreadsheets write them), quoted fields with "" for
// a quote, CRLF or LF line ends, a last line with or without its end.
// Empty lines are skipped. nullopt when a quoted field is never closed or
// a quote stands inside an unquoted field; `error` says where. `lines`,
// if given, gets the line of the text that each record starts on.
std::optional<std::vector<CsvRow>> read_csv(std::string_view text, std::string& error, char delimiter = ',',
                                            std::vector<int>* lines = nullptr);

// The delimiter of a text's header line: of comma, semicolon and tab, the
// one found most often outside quotes (a comma on a tie or with none).
char find_delimiter(std::string_view text);

// Appends a field, quoted where it holds the delimiter, a quote, CR or LF.
void append_csv_field(std::string& out, std::string_view field, char delimiter = ',');

}  // namespace veldor::cli
