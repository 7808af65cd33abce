// The page's printer: each job goes to the print pane. A long printed table
// writes hundreds of thousands of lines: they go to the page in batches
// (Shift-JIS and UTF-8 bytes, one call each), at most about a frame's worth
// apart, and the program takes its turn with the page between them, so that
// Stop ends it mid-print as it ends a table on the screen.
#include <string>

#include "console/sjis.h"
#include "web/host.h"
#include "web/web_backend.h"
#include "web/web_printer.h"

namespace veldor::web {

namespace {

// A batch the worker hands on without holding it longer: about a screenful
// of the page's pane many times over, cheap to pass and to decode.
constexpr std::size_t kBatchBytes = 64 * 1024;

class PaneSink : public PrinterSink {
public:
    explicit PaneSink(WebBackend& backend) : backend_(backend) {}
    ~PaneSink() override {
        if (!open_) return;
        // Ended mid-job (Stop, a fault): what was printed is the pane's.
        send();
        print_end();
    }

    void write(std::string_view sjis) override {
        sjis_ += sjis;
        utf8_ += sjis::to_utf8(sjis);
        if (backend_.turn_due()) {
            send();
            backend_.take_turn();
        } else if (sjis_.size() >= kBatchBytes) {
            send();
        }
    }

    void close() override {
        open_ = false;
        send();
        print_end();
    }

private:
    void send() {
        if (sjis_.empty()) return;
        print_bytes(sjis_.data(), sjis_.size(), utf8_.data(), utf8_.size());
        sjis_.clear();
        utf8_.clear();
    }

    WebBackend& backend_;
    bool open_ = true;
    std::string sjis_;
    std::string utf8_;
};

}  // namespace

Printer::Opener page_printer(WebBackend& backend) {
    return [&backend]() -> std::unique_ptr<PrinterSink> { return std::make_unique<PaneSink>(backend); };
}

}  // namespace veldor::web
