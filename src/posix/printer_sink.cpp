#include "posix/printer_sink.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console/error.h"
#include "console/sjis.h"

extern char** environ;

namespace veldor {

namespace {

int write_fault(int e) {
    switch (e) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return err::kOutOfPaper;
        case EPIPE: return err::kDeviceFault;
        default: return err::kIoError;
    }
}

// Writes all bytes or raises the fault of the first byte that failed; the
// bytes before it have been written.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error{write_fault(errno)};
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

class FdSink : public PrinterSink {
public:
    FdSink(int fd, pid_t child, bool shift_jis) : fd_(fd), child_(child), shift_jis_(shift_jis) {}
    ~FdSink() override { finish(); }

    void write(std::string_view sjis) override {
        if (fd_ < 0) throw Error{err::kDeviceUnavailable};
        if (shift_jis_) write_all(fd_, sjis);
        else write_all(fd_, sjis::to_utf8(sjis));
    }

    void close() override {
        const int r = finish();
        if (r != 0) throw Error{write_fault(r)};
    }

private:
    // Closes the stream and waits for the command it feeds; returns errno
    // of a failed close.
    int finish() {
        int result = 0;
        if (fd_ >= 0) {
            if (::close(fd_) != 0 && errno != EINTR) result = errno;
            fd_ = -1;
        }
        if (child_ > 0) {
            int status = 0;
            while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
            }
            child_ = -1;
        }
        return result;
    }

    int fd_;
    pid_t child_;
    bool shift_jis_;
};

}  // namespace

PrinterSetting printer_setting_from_environment() {
    PrinterSetting s;
    const char* target = std::getenv("VELDOR_PRINTER");
    s.target = (target != nullptr && *target != '\0') ? target : kDefaultPrinterFile;
    const char* enc = std::getenv("VELDOR_PRINTER_ENCODING");
    if (enc != nullptr) {
        const std::string e = enc;
        s.shift_jis = e == "shift_jis" || e == "shift-jis" || e == "sjis" || e == "cp932";
    }
    return s;
}

std::unique_ptr<PrinterSink> open_printer(const PrinterSetting& setting) {
    if (!setting.target.empty() && setting.target[0] == '|') {
        // The command is the user's own setting; running it is the job. It
        // gets the stream on its standard input and nothing else of ours:
        // its output would land in the middle of the screen.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw Error{err::kDeviceUnavailable};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string command = setting.target.substr(1);
        char sh[] = "/bin/sh";
        char dash_c[] = "-c";
        std::string cmd = command;
        char* argv[] = {sh, dash_c, cmd.data(), nullptr};
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        if (rc != 0) {
            ::close(fds[1]);
            throw Error{err::kDeviceUnavailable};
        }
        return std::make_unique<FdSink>(fds[1], pid, setting.shift_jis);
    }
    const int fd = ::open(setting.target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw Error{err::kDeviceUnavailable};
    return std::make_unique<FdSink>(fd, -1, setting.shift_jis);
}

Printer::Opener printer_opener(PrinterSetting setting) {
    return [setting = std::move(setting)] { return open_printer(setting); };
}

}  // namespace veldor
