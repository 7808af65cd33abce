// The printer: a stream of Shift-JIS text, 80 columns a line, every line
// ending with carriage return and line feed.
//
// One print action (a printed block, a printed table) is one job: the sink
// is opened at the job's first printed character and closed at its end, so
// each print reaches the printer at once. The column count is the stream's
// own and runs on across jobs: once a character has gone into column 80 the
// line ends at once, and a full-width character that would end beyond
// column 80 goes onto the next line.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/single.h"
#include "console/using_format.h"

namespace veldor {

// Where the printed bytes of one job go: each line as it ends, then close
// at the job's end. write and close raise the printer errors. A sink that
// has raised one is dropped without close: it must not send the bytes that
// came after the fault, which would leave a gap on paper.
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
    void put_field_line(const UsingImage& image, std::span<const Single> values);

    // Ends the print job: sends what is pending and closes the sink. The
    // next printed character opens a new job; the column count goes on.
    void end_job();

    // The end of the stream (the program ends or hands over): the job ends
    // and the column count starts again.
    void close();

    int column() const { return column_; }

private:
    void ensure_open();
    void line_end();
    void flush();
    void send(std::string_view bytes);

    Opener opener_;
    std::unique_ptr<PrinterSink> sink_;
    std::string pending_;
    std::string field_text_;  // a line of fields, its buffer kept from line to line
    int column_ = 0;
};

}  // namespace veldor
