/*
 * Carries the program's Shift-JIS print stream to a file or to a printer command under Node.
 * node_printer makes an opener, and each call of it gives one sink of the kind the setting names;
 * both kinds pass the bytes on as they are or as UTF-8. The file sink reports a failure at the
 * write that meets it, while the command sink collects everything and can fail only at close.
 */
#include "web/web_printer.h"

#include <string.h>

#include <string>

#include "console/error.h"
#include "console/safe_text.h"
#include "console/sjis.h"
#include "program_kit/printer_setting.h"
#include "web/host.h"

namespace veldor::web {

namespace {

// Owns the handle from construction. The destructor covers a sink dropped without close, and there
// the result of closing is ignored, as a destructor should not throw.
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
        // Cleared before the closing call, so that when a failed close throws, the destructor does
        // not close the same handle again. A second close does nothing, and a later write is
        // refused.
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
// close (Node runs a command only to its end); its end is judged as the
// native printer judges it.
class CommandSink : public PrinterSink {
public:
    CommandSink(std::string command, bool shift_jis, NodePrinterNotes* notes)
        : command_(std::move(command)), shift_jis_(shift_jis), notes_(notes) {}

    // Nothing reaches the command here: a stream dropped before close is never printed.
    void write(std::string_view sjis) override {
        if (shift_jis_)
            stream_ += sjis;
        else
            stream_ += sjis::to_utf8(sjis);
    }

    void close() override {
        const std::string stream = std::move(stream_);
        // A moved-from string holds unspecified text; this makes it empty for certain.
        stream_.clear();
        const CommandEnd end = node_printer_command(command_.c_str(), stream.data(), stream.size(), kCommandWaitMs);
        const std::string device = "printer command \"" + command_ + "\"";
        const std::string line = end.first_line.empty() ? "" : ": " + shown(end.first_line);
        std::string cause;
        int code = 0;
        switch (end.how) {
            case CommandEnd::NotStarted:
                code = err::kDeviceUnavailable;
                cause = "cannot be started";
                break;
            case CommandEnd::StillRunning:
                // Outliving the wait is no failure by itself: code stays 0 and the run is only
                // noted, here with end.value as the process group. Only a command that also
                // stopped reading is an error.
                note_running(device, end.value);
                if (end.stopped_reading) {
                    code = err::kDeviceFault;
                    cause = "stopped reading its input";
                }
                break;
            case CommandEnd::Signalled: {
                const char* name = ::strsignal(end.value);
                code = err::kDeviceFault;
                cause = "ended by signal " + std::to_string(end.value) +
                        (name != nullptr ? std::string(" (") + name + ")" : "") + line;
                break;
            }
            case CommandEnd::Exited:
                if (end.value != 0) {
                    // The shell's own "cannot execute" and "not found".
                    code = end.value == 126 || end.value == 127 ? err::kDeviceUnavailable : err::kDeviceFault;
                    cause = "exited with status " + std::to_string(end.value) + line;
                } else if (end.stopped_reading) {
                    // Status 0 is not enough when part of the stream was left unread.
                    code = err::kDeviceFault;
                    cause = "stopped reading its input" + line;
                }
                break;
        }
        if (code == 0) return;
        // For a command "lpr" that exits with 1 after the line "no paper", the cause reads:
        // printer command "lpr": exited with status 1: no paper.
        throw Error{code, device + ": " + cause};
    }

private:
    // It goes to the user's terminal and onto the screen: only what prints,
    // at most 300 bytes cut between whole characters, without the line's
    // trailing blanks and carriage return.
    static std::string shown(std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        return shown_safely(s, 300);
    }

    // Without notes the message is dropped and the outcome stays the same. The wait is given in
    // whole seconds, rounded down.
    void note_running(const std::string& device, int group) {
        if (notes_ == nullptr) return;
        notes_->left_running.push_back(device + ": still running " + std::to_string(kCommandWaitMs / 1000) +
                                       " s after its input was closed; left running (process group " +
                                       std::to_string(group) + ")");
    }

    std::string command_;
    bool shift_jis_;
    NodePrinterNotes* notes_;
    std::string stream_;
};

}  // namespace

Printer::Opener node_printer(NodePrinterNotes* notes) {
    // The setting is read once, when the opener is made, and kept for each later opening. Only the
    // pointer to the notes is captured, so they must outlive the opener and its sinks.
    return [setting = printer_setting_from_environment(), notes]() -> std::unique_ptr<PrinterSink> {
        if (setting.is_command()) return std::make_unique<CommandSink>(setting.command(), setting.shift_jis, notes);
        const int h = node_printer_open(setting.target.c_str());
        // A negative handle is an error number with its sign turned, and 0 is a valid handle.
        if (h < 0) throw Error{-h};
        return std::make_unique<FileSink>(h, setting.shift_jis);
    };
}

}  // namespace veldor::web
