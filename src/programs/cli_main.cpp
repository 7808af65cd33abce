// The machine side of the command line: standard output and error, the
// input file, the signals. Everything else is cli/ (cli::run_command).
#include "programs/cli_main.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_runner.h"
#include "cli/output_pieces.h"
#include "posix/program_start.h"
#include "program_kit/usage.h"

namespace veldor {

namespace {

// ===== Signals =====

// A signal that ends the run (Ctrl-C, a hang-up, a termination): the first
// is noted and a byte goes down the self-pipe, so that every wait (for the
// reader of standard output, for the writer of --input) sees it at once,
// whatever the descriptor does. The run then stops at the next record
// boundary and the program ends by the signal.
volatile std::sig_atomic_t g_ending_signal = 0;
int g_signal_pipe[2] = {-1, -1};
extern "C" void note_signal(int sig) {
    if (g_ending_signal == 0) g_ending_signal = sig;
    const int saved = errno;
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &b, 1);  // a full pipe holds a wake-up already
    errno = saved;
}
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// After a signal, what is left of the piece being written gets this long
// to go out, so that the program ends well within a tenth of a second.
constexpr int kGraceMs = 40;

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits until fd is ready for `events` or a signal has come (then false at
// once, or after the grace when `grace_deadline` is set). True: ready.
bool wait_for(int fd, short events, std::int64_t grace_deadline = -1) {
    for (;;) {
        int timeout = -1;
        if (g_ending_signal != 0) {
            if (grace_deadline < 0) return false;
            const std::int64_t left = grace_deadline - now_ms();
            if (left <= 0) return false;
            timeout = static_cast<int>(left);
        }
        pollfd p[2] = {{fd, events, 0}, {g_signal_pipe[0], POLLIN, 0}};
        const int r = ::poll(p, g_ending_signal != 0 ? 1 : 2, timeout);
        if (r < 0 && errno != EINTR) return true;  // let the read or write itself tell what is wrong
        if (r > 0 && p[0].revents != 0) return true;
    }
}

// ===== Standard output =====

// Writes whole records to standard output; a failed write ends the run with
// status 1, the output ending with the last whole record:
//  - a regular file (a full disk, a file size limit) is cut back to it;
//  - a pipe takes record-aligned writes of at most PIPE_BUF bytes, each of
//    which it takes whole or not at all;
//  - a pipe, a terminal or a socket is written without blocking (through a
//    descriptor of its own, its file status flags being shared with other
//    programs), the wait always in poll with the signal pipe, never inside
//    write: a reader that stops reading never holds a signal back.
class Output {
public:
    // closed: standard output was closed at the start (and is /dev/null now).
    explicit Output(bool closed) {
        if (closed) {
            error_ = EBADF;
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return;  // closed: the first write says so
        if (S_ISREG(st.st_mode)) {
            regular_ = true;
            const int flags = ::fcntl(fd_, F_GETFL);
            // Appending, the offset is where the file ends, whatever lseek says now.
            whole_ = (flags >= 0 && (flags & O_APPEND) != 0) ? st.st_size : ::lseek(fd_, 0, SEEK_CUR);
        } else if (S_ISFIFO(st.st_mode)) {
            pipe_ = true;
            own_ = reopen("/proc/self/fd/1", st);
        } else if (S_ISSOCK(st.st_mode)) {
            socket_ = true;
        } else if (S_ISCHR(st.st_mode) && ::isatty(fd_)) {
            char name[256];
            if (::ttyname_r(fd_, name, sizeof name) == 0) own_ = reopen(name, st);
        }
    }
    ~Output() {
        if (own_ >= 0) ::close(own_);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    int error() const { return error_; }

    // One piece of whole records. False when it was not all written (a
    // failure, or a signal and a reader that took no more).
    bool write(std::string_view piece) {
        if (error_ != 0) return false;
        if (regular_) return write_regular(piece);
        while (!piece.empty()) {
            const std::size_t n = pipe_ ? cli::record_aligned(piece, PIPE_BUF) : piece.size();
            if (!write_all(piece.substr(0, n))) return false;
            piece.remove_prefix(n);
        }
        return true;
    }

private:
    // A descriptor of the same pipe or terminal of its own, not blocking;
    // -1 where it cannot be had (no /proc, a FIFO whose reader has gone).
    static int reopen(const char* name, const struct stat& st) {
        const int fd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat again {};
        if (::fstat(fd, &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino ||
            again.st_rdev != st.st_rdev) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    bool write_regular(std::string_view piece) {
        std::size_t done = 0;
        while (done < piece.size()) {
            const ssize_t n = ::write(fd_, piece.data() + done, piece.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : ENOSPC;
                cut_back(piece.substr(0, done));
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        if (whole_ >= 0) whole_ = ::lseek(fd_, 0, SEEK_CUR);
        return true;
    }

    // A file that ends in a part of a record (`written` of the piece went
    // out) is cut back to the last whole one, if it still ends where this
    // program's writes left it (another writer's bytes after them are not
    // ours to cut).
    void cut_back(std::string_view written) {
        if (whole_ < 0) return;
        const std::size_t end = written.rfind('\n');
        const off_t keep = whole_ + static_cast<off_t>(end == std::string_view::npos ? 0 : end + 1);
        struct stat st {};
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        if (at > keep && ::fstat(fd_, &st) == 0 && st.st_size == at && ::ftruncate(fd_, keep) == 0)
            ::lseek(fd_, keep, SEEK_SET);
    }

    // Bytes that a pipe (at most PIPE_BUF), a terminal or a socket takes.
    bool write_all(std::string_view bytes) {
        const int fd = own_ >= 0 ? own_ : fd_;
        std::int64_t grace = -1;
        while (!bytes.empty()) {
            if (g_ending_signal != 0 && grace < 0) grace = now_ms() + kGraceMs;
            // Without a descriptor of its own a pipe is written once poll says
            // it has room for PIPE_BUF bytes, which such a write then never
            // waits for.
            if (own_ < 0 && !socket_ && !wait_for(fd, POLLOUT, grace)) return false;
            ssize_t n = 0;
            if (socket_)
                n = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            else
                n = ::write(fd, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (g_ending_signal != 0 && grace < 0) grace = now_ms() + kGraceMs;
                if (!wait_for(fd, POLLOUT, grace)) return false;
                continue;
            }
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        return true;
    }

    int fd_ = STDOUT_FILENO;
    int own_ = -1;
    bool regular_ = false, pipe_ = false, socket_ = false;
    off_t whole_ = -1;  // a regular file: the offset after the last whole record
    int error_ = 0;
};

// --input's file, a read at a time, each waiting in poll with the signal
// pipe: a terminal, a pipe or a FIFO whose writer stalls never holds a
// signal back. A FIFO is opened without blocking (no writer yet is a wait
// in poll like any other), and reads that find nothing wait again.
cli::InputReader open_input(std::string_view name, std::string& why) {
    int fd = STDIN_FILENO;
    if (name != "-") {
        fd = ::open(std::string(name).c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            why = std::strerror(errno);
            return {};
        }
    }
    // Closed with the reader's last copy.
    const std::shared_ptr<int> owned(new int(fd), [](int* p) {
        if (*p != STDIN_FILENO) ::close(*p);
        delete p;
    });
    return [owned](std::string& text, std::string& fault) {
        char buf[65536];
        for (;;) {
            if (!wait_for(*owned, POLLIN)) throw cli::Stopped{};
            const ssize_t n = ::read(*owned, buf, sizeof buf);
            if (n >= 0) {
                text.append(buf, static_cast<std::size_t>(n));
                return true;
            }
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            fault = std::strerror(errno);
            return false;
        }
    };
}

void catch_ending_signals() {
    if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_signal_pipe[0] = g_signal_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (const int sig : kEndingSignals) sigaddset(&action.sa_mask, sig);
    for (const int sig : kEndingSignals) {
        struct sigaction old {};
        // One the program was started with ignored (nohup) stays ignored.
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
}

}  // namespace

int run_subcommand(const char* program, const char* command, int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], command) != 0) return -1;
    // A reader that has gone away, or a file at the size limit, is a failed
    // write, not a reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // A closed standard output is a failed write at the first record, not
    // a place for the next descriptor opened (the input file, the signal
    // pipe) to take.
    const bool stdout_closed = ::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
    open_standard_descriptors();
    Output output(stdout_closed);
    catch_ending_signals();
    const std::vector<std::string> args(argv + 2, argv + argc);
    cli::FrontEnd front;
    front.out = [&](std::string_view bytes) {
        // A signal before this piece: the records of the last one are the end.
        if (g_ending_signal != 0 || !output.write(bytes) || g_ending_signal != 0) throw cli::Stopped{};
    };
    front.error = [](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stderr); };
    front.open_input = open_input;
    front.output_error = [&] { return output.error(); };
    front.signal_status = [] {
        const int sig = g_ending_signal;
        if (sig == 0) return -1;
        // Ended as the signal would have ended it, so the caller sees it.
        std::signal(sig, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
        std::raise(sig);
        return 128 + sig;
    };
    front.progress = ::isatty(STDERR_FILENO) && !::isatty(STDOUT_FILENO);
    front.japanese = message_language_from_environment() == Language::Japanese;
    return cli::run_command(program, command, args, front);
}

}  // namespace veldor
