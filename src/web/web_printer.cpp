#include "web/web_printer.h"

#include <string>

#include "console/error.h"
#include "console/sjis.h"
#include "posix/printer_setting.h"
#include "web/host.h"
#include "web/web_backend.h"

namespace veldor::web {

namespace {

class PaneSink : public PrinterSink {
public:
    explicit PaneSink(WebBackend& backend) : backend_(backend) {}
    ~PaneSink() override {
        if (open_) print_end();
    }

    void write(std::string_view sjis) override {
        const std::string utf8 = sjis::to_utf8(sjis);
        print_bytes(sjis.data(), sjis.size(), utf8.data(), utf8.size());
        backend_.keep_page_running();
    }

    void close() override {
        open_ = false;
        print_end();
    }

private:
    WebBackend& backend_;
    bool open_ = true;
};

class FileSink : public PrinterSink {
public:
    FileSink(int handle, bool shift_jis) : handle_(handle), shift_jis_(shift_jis) {}
    ~FileSink() override {
        if (handle_ >= 0) node_printer_close(handle_);
    }

    void write(std::string_view sjis) override {
        if (handle_ < 0) throw Error{err::kDeviceUnavailable};
        const std::string bytes = shift_jis_ ? std::string(sjis) : sjis::to_utf8(sjis);
        if (const int e = node_printer_write(handle_, bytes.data(), bytes.size())) throw Error{e};
    }

    void close() override {
        const int h = handle_;
        handle_ = -1;
        if (h >= 0) {
            if (const int e = node_printer_close(h)) throw Error{e};
        }
    }

private:
    int handle_;
    bool shift_jis_;
};

// A printer command gets the whole stream on its standard input at the
// close: Node runs a command only to its end.
class CommandSink : public PrinterSink {
public:
    CommandSink(std::string command, bool shift_jis) : command_(std::move(command)), shift_jis_(shift_jis) {}

    void write(std::string_view sjis) override {
        if (shift_jis_) stream_ += sjis;
        else stream_ += sjis::to_utf8(sjis);
    }

    void close() override {
        const std::string stream = std::move(stream_);
        stream_.clear();
        if (const int e = node_printer_command(command_.c_str(), stream.data(), stream.size())) throw Error{e};
    }

private:
    std::string command_;
    bool shift_jis_;
    std::string stream_;
};

}  // namespace

Printer::Opener page_printer(WebBackend& backend) {
    return [&backend]() -> std::unique_ptr<PrinterSink> { return std::make_unique<PaneSink>(backend); };
}

Printer::Opener node_printer() {
    return [setting = printer_setting_from_environment()]() -> std::unique_ptr<PrinterSink> {
        if (setting.is_command()) return std::make_unique<CommandSink>(setting.command(), setting.shift_jis);
        const int h = node_printer_open(setting.target.c_str());
        if (h < 0) throw Error{-h};
        return std::make_unique<FileSink>(h, setting.shift_jis);
    };
}

}  // namespace veldor::web
