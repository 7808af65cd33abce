// The printer: a stream of Shift-JIS text, 80 columns a line, every line
// ending with carriage return and line feed.
//
// The stream is opened at the first printed character and kept open until
// the program ends or hands over. The column count is the printer's own:
// once a character has gone into column 80 the line ends at once, and a
// full-width character that would end beyond column 80 goes onto the next
// line.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/single.h"

namespace veldor {

// Where printed bytes go. write and close raise the printer errors.
class PrinterSink {
public:
    virtual ~PrinterSink() = default;
    virtual void write(std::string_view sjis) = 0;
    virtual void close() = 0;
};

class Printer {
public:
    using Opener = std::function<std::unique_ptr<PrinterSink>()>;
    explicit Printer(Opener opener) : opener_(std::move(opener)) {}

    void put_text(std::string_view sjis);
    void put_line(std::string_view sjis = {});
    void put_field(std::string_view image, std::span<const Single> values);
    void put_field_line(std::string_view image, std::span<const Single> values);
    void put_field(std::string_view image, std::initializer_list<Single> values) { put_field(image, as_span(values)); }
    void put_field_line(std::string_view image, std::initializer_list<Single> values) {
        put_field_line(image, as_span(values));
    }

    // Sends what is pending and closes the stream; the next printed
    // character opens it again.
    void close();

    int column() const { return column_; }

private:
    void ensure_open();
    void line_end();
    void flush();

    Opener opener_;
    std::unique_ptr<PrinterSink> sink_;
    std::string pending_;
    int column_ = 0;
};

}  // namespace veldor
