/*
 * Reads CSV text in one pass, picks a delimiter from a header line, and quotes fields for writing.
 * The reader is a small state machine: a field grows until a delimiter or line end closes it, a
 * record moves into the result when its line ends, and inside quotes both lose that meaning.
 * Nothing is kept between calls.
 */
#include "cli/csv.h"

namespace veldor::cli {

std::optional<std::vector<CsvRow>> read_csv(std::string_view text, std::string& error, char delimiter,
                                            std::vector<int>* lines) {
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    bool quoted = false;      // inside a quoted field
    // Lets only a delimiter or a line end follow a closing quote; without it "a"b would read as
    // ab.
    bool was_quoted = false;  // the current field was quoted and has closed
    bool row_has_content = false;
    int line = 1;
    int row_line = 1;    // where the record being read started
    int quote_line = 1;  // where the last quoted field opened
    auto end_field = [&] {
        row.push_back(std::move(field));
        field.clear();
        was_quoted = false;
    };
    auto end_row = [&] {
        end_field();
        // An empty line gives one empty field and no content, so it is dropped; a line of just ""
        // has content and stays a record.
        if (row_has_content || row.size() > 1) {
            rows.push_back(std::move(row));
            if (lines != nullptr) lines->push_back(row_line);
        }
        row.clear();
        row_has_content = false;
        ++line;
        row_line = line;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                    was_quoted = true;
                }
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == delimiter) {
            end_field();
            row_has_content = true;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r') ++i;
            end_row();
        } else if (c == '"') {
            if (!field.empty() || was_quoted) {
                error = "a quote inside an unquoted field on line " + std::to_string(line);
                return std::nullopt;
            }
            quoted = true;
            quote_line = line;
            row_has_content = true;
        } else {
            if (was_quoted) {
                error = "text after a closing quote on line " + std::to_string(line);
                return std::nullopt;
            }
            field += c;
            row_has_content = true;
        }
    }
    if (quoted) {
        error = "a quoted field never closed, from line " + std::to_string(quote_line);
        return std::nullopt;
    }
    // A last line without its end still counts; after a final line end nothing is left, so no
    // extra record appears.
    if (row_has_content || !field.empty() || !row.empty()) end_row();
    return rows;
}

char find_delimiter(std::string_view text) {
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;  // "" inside quotes toggles twice
        if (quoted) continue;
        if (c == '\n') break;
        comma += c == ',' ? 1 : 0;
        semicolon += c == ';' ? 1 : 0;
        tab += c == '\t' ? 1 : 0;
    }
    // A semicolon wins a tie with the tab but not with the comma: one semicolon, one tab and no
    // comma give a semicolon.
    if (semicolon > comma && semicolon >= tab) return ';';
    if (tab > comma && tab > semicolon) return '\t';
    return ',';
}

void append_csv_field(std::string& out, std::string_view field, char delimiter) {
    // The closing NUL ends the set, as find_first_of takes it for a C string.
    const char special[] = {delimiter, '"', '\r', '\n', '\0'};
    if (field.find_first_of(special) == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace veldor::cli
