#include "console/printer.h"

#include "console/sjis.h"
#include "console/using_format.h"

namespace veldor {

namespace {
constexpr int kPrinterColumns = 80;
}

void Printer::ensure_open() {
    if (!sink_) sink_ = opener_();
}

// A sink that raised a fault is dropped at once: the bytes after the fault
// never reach it, so paper holds a prefix of what was printed.
void Printer::send(std::string_view bytes) {
    try {
        sink_->write(bytes);
    } catch (...) {
        sink_.reset();
        throw;
    }
}

// Bytes are collected a line at a time and handed to the sink at each line
// end; the sink buffers them for the device.
void Printer::flush() {
    if (pending_.empty() || !sink_) return;
    struct Cleared {
        std::string& s;
        ~Cleared() { s.clear(); }  // sent or not: a faulty sink is gone with its bytes
    } cleared{pending_};
    send(pending_);
}

void Printer::line_end() {
    ensure_open();
    pending_ += "\r\n";
    column_ = 0;
    flush();
}

void Printer::put_text(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Plain ASCII up to the line's end goes on the line in one piece.
        std::size_t run = i;
        const std::size_t room = static_cast<std::size_t>(kPrinterColumns - column_);
        while (run < s.size() && run - i < room && static_cast<unsigned char>(s[run]) >= 0x20 &&
               static_cast<unsigned char>(s[run]) < 0x7F)
            ++run;
        if (run > i) {
            ensure_open();
            pending_.append(s.data() + i, run - i);
            column_ += static_cast<int>(run - i);
            if (column_ >= kPrinterColumns) line_end();
            i = run - 1;
            continue;
        }
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == '\r' || b == '\n') {
            line_end();
            continue;
        }
        if (b < 0x20 || b == 0x7F) continue;  // no other control codes are printed
        ensure_open();
        if (sjis::char_size(s, i) == 2) {
            if (column_ + 2 > kPrinterColumns) line_end();
            pending_ += s.substr(i, 2);
            ++i;
            column_ += 2;
        } else if (!sjis::is_lead(b)) {  // a lead byte alone at the end is not printed
            pending_ += static_cast<char>(b);
            column_ += 1;
        }
        if (column_ >= kPrinterColumns) line_end();
    }
}

void Printer::put_line(std::string_view s) {
    put_text(s);
    line_end();
}

void Printer::put_field(std::string_view image, std::span<const Single> values) {
    put_text(using_format(image, values));
}

void Printer::put_field_line(std::string_view image, std::span<const Single> values) {
    put_text(using_format(image, values));
    line_end();
}

void Printer::put_field_line(const UsingImage& image, std::span<const Single> values) {
    put_text(using_format_into(field_text_, image, values));
    line_end();
}

void Printer::end_job() {
    if (!sink_) return;
    flush();
    std::unique_ptr<PrinterSink> sink = std::move(sink_);
    sink->close();
}

void Printer::close() {
    column_ = 0;
    end_job();
}

}  // namespace veldor
