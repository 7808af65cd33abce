/*
 * Turns cases into CSV, TSV, JSON Lines or aligned text. The constructor settles labels and column
 * widths once; after that header() and record() append to one shared buffer, and each number goes
 * through value(), which picks between a screen field image, the shortest digits and a unit
 * conversion. record() empties the buffer into the sink only after a whole record. The caller
 * writes the header first and must flush at the end, since nothing else sends the remainder.
 */
#include "cli/records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/csv.h"
#include "console/shortest.h"
#include "console/sjis.h"
#include "console/using_format.h"

namespace veldor::cli {

namespace {

constexpr std::size_t kFlushAt = 1 << 16;
// The widest shortest form of a binary32 value, "-1.17549435e-38".
constexpr std::size_t kNumberWidth = 15;

void append_json_string(std::string& out, std::string_view s) {
    out += '"';
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", b);
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

std::size_t display_width(std::string_view utf8) {
    // Code points, plus one for each that Shift-JIS writes in two bytes:
    // those are the full-width ones, as the screens draw them.
    std::size_t w = 0;
    // Bytes of the form 10xxxxxx continue a code point, so skipping them counts code points: the
    // three bytes of one kanji count once.
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++w;
    const std::string sjis = sjis::from_utf8(utf8);
    const auto cells = static_cast<std::size_t>(sjis::width(sjis));
    std::size_t chars = 0;
    for (std::size_t i = 0; i < sjis.size(); i += sjis::char_size(sjis, i)) ++chars;
    // Two full-width characters give w = 2, 4 cells and 2 characters, so 4 columns. The comparison
    // keeps the unsigned difference from wrapping.
    return w + (cells > chars ? cells - chars : 0);
}

std::string text_cell(std::string_view utf8) { return utf8.empty() ? std::string() : one_line(utf8); }

std::size_t text_cell_width(std::string_view utf8) { return display_width(text_cell(utf8)); }

std::string error_text(std::string_view message, std::string_view cause) {
    std::string out(message);
    if (!cause.empty()) {
        out += ' ';
        out += cause;
    }
    return out;
}

const char* status_name(Status s) {
    switch (s) {
        case Status::Ok: return "ok";
        case Status::Guard: return "guard";
        case Status::Range: return "range";
        case Status::Error: return "error";
    }
    return "";
}

RecordWriter::RecordWriter(Format format, Digits digits, std::vector<Column> columns, Sink sink,
                           std::vector<KeptColumn> kept)
    : format_(format), digits_(digits), columns_(std::move(columns)), kept_(std::move(kept)), sink_(std::move(sink)) {
    // Room for the record that crosses the flush mark, up to 4096 bytes, without growing the
    // buffer.
    buffer_.reserve(kFlushAt + 4096);
    // The label may be wider than the cells read ahead; taking the larger keeps the padding in
    // header() from going below zero.
    for (KeptColumn& k : kept_) k.width = std::max(k.width, text_cell_width(k.label));
    for (const Column& c : columns_) labels_.push_back(label(c));
    labels_.emplace_back("status");
    labels_.emplace_back("message");
    // widths_ runs parallel to labels_: the columns, then status, then message. A field with P =
    // 3, F = 2 and a point gets 3 + 2 + 1 + 5 = 11 columns, unless its label is wider.
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        std::size_t w = display_width(labels_[i]);
        if (i < columns_.size()) {
            const Column& c = columns_[i];
            const std::size_t number =
                digits_ == Digits::Screen && c.has_image
                    ? static_cast<std::size_t>(c.image.P + c.image.F + (c.image.point ? 1 : 0) + 5)
                    : kNumberWidth;
            if (number > w) w = number;
        } else if (i == columns_.size()) {
            w = 6;  // "status", "guard", "error"
        }
        widths_.push_back(w);
    }
}

// Sends nothing: a sink may throw Stopped, which must not leave a destructor, so a buffer not
// flushed before is lost.
RecordWriter::~RecordWriter() = default;

// The bracketed unit is the one chosen for the column, else the screen's; an empty symbol leaves
// the bare name.
std::string RecordWriter::label(const Column& c) const {
    const char* unit = c.unit != nullptr ? c.unit->symbol : c.screen != nullptr ? c.screen->symbol : "";
    if (*unit == '\0') return c.symbol;
    return c.symbol + " [" + unit + "]";
}

// Writes one number without padding. The field image serves only result columns, so a condition
// keeps its shortest form under Digits::Screen too.
void RecordWriter::value(std::string& out, const Column& c, float v) const {
    if (c.result && digits_ == Digits::Screen && c.has_image) {
        const std::string f = format_field(v, c.image.P, c.image.F, c.image.point);
        std::size_t a = f.find_first_not_of(' ');
        std::size_t b = f.find_last_not_of(' ');
        if (a != std::string::npos) out.append(f, a, b - a + 1);
        return;
    }
    // The pointers are compared, not the symbols: the same Unit object means v is already in that
    // unit and needs no conversion.
    if (c.unit == nullptr || c.unit == c.screen) {
        append_shortest(out, v);
        return;
    }
    // A column with no screen unit holds its dimension's base unit, looked up by the empty symbol.
    registry::append_in_unit(out, v, c.screen != nullptr ? *c.screen : screen_unit(c.dimension, ""), *c.unit);
}

void RecordWriter::header() {
    switch (format_) {
        case Format::Csv:
        case Format::Tsv: {
            const char sep = format_ == Format::Tsv ? '\t' : ',';
            for (const KeptColumn& k : kept_) {
                append_csv_field(buffer_, k.label, sep);
                buffer_ += sep;
            }
            for (std::size_t i = 0; i < labels_.size(); ++i) {
                if (i > 0) buffer_ += sep;
                append_csv_field(buffer_, labels_[i], sep);
            }
            buffer_ += "\r\n";
            break;
        }
        case Format::Text:
            // Kept texts to the left, numbers to the right.
            for (const KeptColumn& k : kept_) {
                buffer_ += text_cell(k.label);
                buffer_.append(k.width - text_cell_width(k.label) + 2, ' ');
            }
            for (std::size_t i = 0; i < labels_.size(); ++i) {
                if (i > 0) buffer_ += "  ";
                // The last label, the message's, is not padded, as record() writes messages from
                // the left.
                if (i + 1 < labels_.size()) buffer_.append(widths_[i] - display_width(labels_[i]), ' ');
                buffer_ += labels_[i];
            }
            buffer_ += '\n';
            break;
        case Format::Json: break;
    }
}

// values is indexed by column, so the conditions must sit at their columns' places even on a guard
// or error record, where the results are skipped.
void RecordWriter::record(std::span<const float> values, Status status, std::string_view message,
                          std::span<const std::string> kept) {
    std::string& out = buffer_;
    const bool ok = status == Status::Ok || status == Status::Range;  // the results are written
    switch (format_) {
        case Format::Csv:
        case Format::Tsv: {
            const char sep = format_ == Format::Tsv ? '\t' : ',';
            for (const std::string& k : kept) {
                append_csv_field(out, k, sep);
                out += sep;
            }
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                if (ok || !columns_[i].result) value(out, columns_[i], values[i]);
                // Written even after a skipped result, so that later fields keep their places: a
                // guard's record of the gradient table starts 0,0.5,0.013,,,,guard with I, V and Q
                // empty.
                out += sep;
            }
            out += status_name(status);
            out += sep;
            append_csv_field(out, message, sep);
            out += "\r\n";
            break;
        }
        case Format::Json:
            out += '{';
            for (std::size_t i = 0; i < kept.size() && i < kept_.size(); ++i) {
                append_json_string(out, kept_[i].label);
                out += ':';
                append_json_string(out, kept[i]);
                out += ',';
            }
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                // The key is the bare symbol, without the unit that the header rows show.
                append_json_string(out, columns_[i].symbol);
                out += ':';
                if (!ok && columns_[i].result) {
                    out += "null";
                } else if (columns_[i].result && digits_ == Digits::Screen && columns_[i].has_image) {
                    std::string s;
                    value(s, columns_[i], values[i]);
                    // Quoted, because the text of a screen field need not be a valid JSON number.
                    append_json_string(out, s);
                } else {
                    value(out, columns_[i], values[i]);
                }
                out += ',';
            }
            out += "\"status\":";
            append_json_string(out, status_name(status));
            out += ",\"message\":";
            append_json_string(out, message);
            out += "}\n";
            break;
        case Format::Text: {
            for (std::size_t i = 0; i < kept.size() && i < kept_.size(); ++i) {
                const std::string cell = text_cell(kept[i]);
                out += cell;
                const std::size_t w = display_width(cell);
                out.append((kept_[i].width > w ? kept_[i].width - w : 0) + 2, ' ');
            }
            std::string cell;
            for (std::size_t i = 0; i < columns_.size() + 1; ++i) {
                cell.clear();
                if (i < columns_.size()) {
                    if (ok || !columns_[i].result) value(cell, columns_[i], values[i]);
                } else {
                    cell = status_name(status);
                }
                if (i > 0) out += "  ";
                const std::size_t w = display_width(cell);
                // A cell wider than its column is written whole and pushes the rest of the line to
                // the right.
                if (w < widths_[i]) out.append(widths_[i] - w, ' ');
                out += cell;
            }
            if (!message.empty()) {
                out += "  ";
                out += message;
            }
            out += '\n';
            break;
        }
    }
    // Checked after a whole record, so a piece can pass kFlushAt but does not end inside a record.
    if (out.size() >= kFlushAt) flush();
}

void RecordWriter::flush() {
    if (buffer_.empty()) return;
    sink_(buffer_);
    buffer_.clear();
}

}  // namespace veldor::cli
