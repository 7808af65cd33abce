#include "posix/printer_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/error.h"
#include "console/sjis.h"
#include "posix/child_process.h"
#include "posix/pdf_printer.h"

namespace veldor {

namespace {

using child::FirstLine;
using child::look_at_signals;
using child::now_ms;
using child::wait_for;

// ===== Faults in words =====

int write_fault(int e) {
    switch (e) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return err::kOutOfPaper;
        case EPIPE: return err::kDeviceFault;
        default: return err::kIoError;
    }
}

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

std::string open_cause(int e, bool is_default) {
    switch (e) {
        case ENXIO: return "nothing is reading it (a FIFO without a reader)";
        case ELOOP:
            if (is_default) return "is a symbolic link; the default printer file is never written through one";
            break;
        default: break;
    }
    return std::strerror(e);
}

// ===== The buffered stream of a job =====

// Collects the job's bytes (converted to the printer's encoding) and
// writes them 64 KiB at a time and at the job's end. A write fault ends
// the sink: what was buffered after it is never written.
class BufferedSink : public PrinterSink {
public:
    BufferedSink(int fd, bool shift_jis, Interrupts* interrupts, PrinterNotes* notes, std::string device)
        : fd_(fd), shift_jis_(shift_jis), interrupts_(interrupts), notes_(notes), device_(std::move(device)) {
        buffer_.reserve(kPrinterBufferBytes + 4096);
    }

    void write(std::string_view sjis) override {
        if (shift_jis_)
            buffer_ += sjis;
        else
            sjis::append_as_utf8(buffer_, sjis);
        if (buffer_.size() >= kPrinterBufferBytes) flush();
    }

    void close() override {
        flush();
        end();
    }

protected:
    // Raises `code`, the cause naming the device.
    [[noreturn]] void fail(int code, const std::string& cause) { throw Error{code, device_ + ": " + cause}; }

    // Writes the buffer from sent_ on. The bytes not yet taken stay in the
    // buffer, so that a sink left without its end (a signal, in the
    // middle) still knows what it holds.
    void flush() {
        if (sent_ == buffer_.size()) return;
        // A long printed table writes here every 64 KiB: a signal that came
        // meanwhile ends the program now, not at the table's end.
        look_at_signals(interrupts_);
        while (sent_ < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + sent_, buffer_.size() - sent_);
            if (n > 0) {
                written(std::string_view(buffer_).substr(sent_, static_cast<std::size_t>(n)));
                sent_ += static_cast<std::size_t>(n);
                continue;
            }
            const int e = n < 0 ? errno : EIO;
            if (e == EINTR) {
                look_at_signals(interrupts_);
            } else if (e == EAGAIN) {
                wait_writable();
            } else {
                write_failed(e);
            }
        }
        buffer_.clear();
        sent_ = 0;
    }

    // Bytes that reached the device.
    virtual void written(std::string_view) {}
    // The device takes no more for now (a pipe or FIFO that is full).
    virtual void wait_writable() {
        wait_for(fd_, POLLOUT, -1, interrupts_, -1, [] {});
    }
    [[noreturn]] virtual void write_failed(int e) = 0;
    // The job's end, after the last write.
    virtual void end() = 0;

    int fd_;
    bool shift_jis_;
    Interrupts* interrupts_;
    PrinterNotes* notes_;
    std::string device_;
    std::string buffer_;
    std::size_t sent_ = 0;  // the bytes of buffer_ the device has taken
};

// ===== A file (or a device, or a FIFO) =====

class FileSink : public BufferedSink {
public:
    FileSink(int fd, bool regular, off_t start, bool shift_jis, Interrupts* interrupts, PrinterNotes* notes,
             std::string device)
        : BufferedSink(fd, shift_jis, interrupts, notes, std::move(device)),
          regular_(regular),
          whole_(start),
          end_(start) {}

    // Left without its end (the program ends by a signal during the job):
    // the whole lines still buffered are written, so the file holds all
    // that was printed up to the last line end, and a write cut short
    // there is cut back to the last whole line. Nothing is written after a
    // fault, which has closed the file already.
    ~FileSink() override {
        if (fd_ < 0) return;
        if (regular_) {
            const std::string_view rest = std::string_view(buffer_).substr(sent_);
            std::string_view lines = rest.substr(0, rest.rfind('\n') + 1);  // npos + 1: none
            while (!lines.empty()) {
                const ssize_t n = ::write(fd_, lines.data(), lines.size());
                if (n > 0) {
                    written(lines.substr(0, static_cast<std::size_t>(n)));
                    lines.remove_prefix(static_cast<std::size_t>(n));
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else {
                    break;
                }
            }
            cut_back();
        }
        ::close(fd_);
    }

private:
    // Where the last whole line ends, so that a fault can cut the file back
    // to it: the next run then appends after a whole line, never inside one
    // (or inside a character). end_: where the sink's last write ended.
    void written(std::string_view bytes) override {
        if (!regular_) return;
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        if (at < 0) return;
        end_ = at;
        const std::size_t nl = bytes.rfind('\n');
        if (nl != std::string_view::npos) whole_ = at - static_cast<off_t>(bytes.size() - nl - 1);
    }

    // After a write cut short (a size limit, a full disk) the file ends
    // inside a line: back to the last whole one.
    void cut_back() {
        if (end_ <= whole_) return;
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && st.st_size > whole_) {
            while (::ftruncate(fd_, whole_) != 0 && errno == EINTR) {
            }
        }
        end_ = whole_;
    }

    [[noreturn]] void write_failed(int e) override {
        if (regular_) {
            end_ = std::max(end_, whole_ + 1);  // whatever the last write left, nothing after whole_ stays
            cut_back();
        }
        ::close(fd_);
        fd_ = -1;
        fail(write_fault(e), std::strerror(e));
    }

    void end() override {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            const int e = errno;
            fail(write_fault(e), std::strerror(e));
        }
    }

    bool regular_;
    off_t whole_;
    off_t end_ = 0;
};

std::unique_ptr<PrinterSink> open_file(const PrinterSetting& setting, Interrupts* interrupts, PrinterNotes* notes) {
    const std::string device = "printer file " + quoted(setting.target);
    auto fail = [&](int e) -> std::unique_ptr<PrinterSink> {
        throw Error{err::kDeviceUnavailable, device + ": " + open_cause(e, setting.is_default)};
    };
    // Without blocking: a FIFO that nobody reads is ENXIO at once, not a
    // wait for ever.
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (setting.is_default) flags |= O_NOFOLLOW;
    int fd = -1;
    do {
        fd = ::open(setting.target.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(e);
    }
    // A FIFO keeps its writes non-blocking, so that a full one waits with
    // the signals in view; everything else writes as usual.
    if (!S_ISFIFO(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool regular = S_ISREG(st.st_mode);
    return std::make_unique<FileSink>(fd, regular, regular ? st.st_size : 0, setting.shift_jis, interrupts, notes,
                                      device);
}

// ===== A command =====

class CommandSink : public BufferedSink {
public:
    CommandSink(int fd, int err_fd, pid_t child, const PrinterSetting& setting, Interrupts* interrupts,
                PrinterNotes* notes, std::string device)
        : BufferedSink(fd, setting.shift_jis, interrupts, notes, std::move(device)),
          err_fd_(err_fd),
          child_(child),
          wait_ms_(setting.command_wait_ms) {}

    // Left without its end (the program ends by a signal or a fault
    // elsewhere): the command gets the end of its input and is not waited
    // for. Nothing is told of it: nobody waited, so nothing outlived a wait.
    ~CommandSink() override {
        close_input();
        if (child_ > 0) {
            int status = 0;
            ::waitpid(child_, &status, WNOHANG);
        }
        close_stderr();
    }

private:
    void close_input() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    void close_stderr() {
        if (err_fd_ >= 0) ::close(err_fd_);
        err_fd_ = -1;
    }

    void take_stderr() {
        first_.take(err_fd_);
        if (first_.ended()) close_stderr();
    }

    void wait_writable() override {
        wait_for(fd_, POLLOUT, -1, interrupts_, err_fd_, [this] { take_stderr(); });
    }

    // Told only after the wait has really been waited. The command leads
    // its own process group, which is what the user can end with kill.
    void left_running() {
        if (notes_ != nullptr) {
            notes_->left_running.push_back(device_ + ": still running " + std::to_string(wait_ms_ / 1000) +
                                           " s after its input was closed; left running (process group " +
                                           std::to_string(child_) + ")");
        }
        child_ = -1;
    }

    // Waits for the command to end, at most wait_ms_, signals in view.
    // Returns true with its status when it ended.
    bool wait_child(int& status) {
        const long long deadline = now_ms() + wait_ms_;
        int step = 1;
        for (;;) {
            const pid_t r = ::waitpid(child_, &status, WNOHANG);
            if (r == child_ || (r < 0 && errno != EINTR)) {
                if (r < 0) status = 0;  // reaped by someone else: nothing to tell
                child_ = -1;
                if (err_fd_ >= 0) take_stderr();  // what it wrote before it ended
                return true;
            }
            const long long left = deadline - now_ms();
            if (left <= 0) return false;
            // No descriptor tells of a child's end: look again soon, a little
            // later each time.
            wait_for(-1, 0, static_cast<int>(std::min<long long>(step, left)), interrupts_, err_fd_,
                     [this] { take_stderr(); });
            step = std::min(step * 2, 50);
        }
    }

    // The command's end, in words; 0 when it ended well.
    int judge(int status, std::string& cause) const {
        if (WIFEXITED(status)) {
            const int code = WEXITSTATUS(status);
            if (code == 0) return 0;
            cause = "exited with status " + std::to_string(code);
            if (!first_.line().empty()) cause += ": " + first_.line();
            // The shell's own "cannot execute" and "not found".
            return code == 126 || code == 127 ? err::kDeviceUnavailable : err::kDeviceFault;
        }
        if (WIFSIGNALED(status)) {
            const int sig = WTERMSIG(status);
            const char* name = ::strsignal(sig);
            cause = "ended by signal " + std::to_string(sig) + (name != nullptr ? std::string(" (") + name + ")" : "");
            if (!first_.line().empty()) cause += ": " + first_.line();
            return err::kDeviceFault;
        }
        return 0;
    }

    [[noreturn]] void write_failed(int e) override {
        close_input();
        if (e != EPIPE) fail(write_fault(e), std::strerror(e));
        // It stopped reading: most often because it ended, and then how it
        // ended is the better account (a command that could not run at all
        // is a device that cannot be opened).
        int status = 0;
        if (!wait_child(status)) {
            left_running();
            fail(err::kDeviceFault, "stopped reading its input");
        }
        std::string cause;
        const int code = judge(status, cause);
        if (code != 0) fail(code, cause);
        fail(err::kDeviceFault, "stopped reading its input" + (first_.line().empty() ? "" : ": " + first_.line()));
    }

    void end() override {
        close_input();
        int status = 0;
        if (!wait_child(status)) {
            left_running();
            close_stderr();
            return;
        }
        close_stderr();
        std::string cause;
        const int code = judge(status, cause);
        if (code != 0) fail(code, cause);
    }

    int err_fd_;
    pid_t child_;
    int wait_ms_;
    FirstLine first_;
};

std::unique_ptr<PrinterSink> start_command(const PrinterSetting& setting, Interrupts* interrupts, PrinterNotes* notes) {
    const std::string command = setting.command();
    const std::string device = "printer command " + quoted(command);
    auto fail = [&](int e) -> std::unique_ptr<PrinterSink> {
        throw Error{err::kDeviceUnavailable, device + ": cannot be started: " + std::strerror(e)};
    };
    // The command is the user's own setting; running it is the job.
    char sh[] = "/bin/sh";
    char dash_c[] = "-c";
    std::string cmd = command;
    char* argv[] = {sh, dash_c, cmd.data(), nullptr};
    child::Child c;
    if (const int e = child::start("/bin/sh", argv, c); e != 0) return fail(e);
    return std::make_unique<CommandSink>(c.in, c.err, c.pid, setting, interrupts, notes, device);
}

}  // namespace

std::unique_ptr<PrinterSink> open_printer(const PrinterSetting& setting, Interrupts* interrupts, PrinterNotes* notes) {
    if (setting.pdf) return pdf_printer_opener(setting, interrupts)();
    if (setting.is_command()) return start_command(setting, interrupts, notes);
    return open_file(setting, interrupts, notes);
}

Printer::Opener printer_opener(PrinterSetting setting, Interrupts* interrupts, PrinterNotes* notes) {
    if (setting.pdf) return pdf_printer_opener(std::move(setting), interrupts);
    return [setting = std::move(setting), interrupts, notes] { return open_printer(setting, interrupts, notes); };
}

}  // namespace veldor
