// The terminal console's process side: raw mode, signals, waiting for keys,
// suspend and the hand-back of the terminal.

#include "posix/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "console/error.h"
#include "posix/terminal_setup.h"
#include "posix/terminfo.h"

namespace veldor {

namespace {
constexpr int kCols = Screen::kColumns;
}  // namespace

// ===== Signals =====
// The handlers only write the signal's number to a pipe; the backend reads
// it wherever it waits and does the work there.

namespace {

volatile std::sig_atomic_t g_wake_fd = -1;

extern "C" void on_signal(int signo) {
    const int saved = errno;
    const auto b = static_cast<unsigned char>(signo);
    if (g_wake_fd >= 0) {
        const ssize_t n = ::write(g_wake_fd, &b, 1);  // a full pipe already holds a wake-up
        (void)n;
    }
    errno = saved;
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t kSignalCount = std::size(kSignals);
struct sigaction g_old_actions[kSignalCount];
bool g_installed[kSignalCount];

void install_handler(std::size_t i) {
    struct sigaction sa{};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a wait returns at once and looks at the pipe
    sigaction(kSignals[i], &sa, nullptr);
}

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int ms_until(long long deadline) { return static_cast<int>(std::clamp(deadline - now_ms(), 0LL, 1LL << 30)); }

constexpr int kAgain = -2;                 // read_byte: nothing there after all
constexpr int kFollowUpMs = 50;            // a key's later bytes come at once; a lone Esc waits no longer
constexpr int kPollMs = 100;               // poll_key: idle wait, so the program's loop does not spin
constexpr int kPauseMs = 1500;             // the guard pause

}  // namespace

// ===== Taking over the terminal =====

namespace {

TermSize ask_size(int out_fd, int in_fd) {
    for (int fd : {out_fd, in_fd}) {
        winsize ws{};
        if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) return {ws.ws_row, ws.ws_col};
    }
    return {0, 0};
}

}  // namespace

std::unique_ptr<TerminalBackend> TerminalBackend::open(int in_fd, int out_fd) {
    const char* term = std::getenv("TERM");
    TermCaps caps = load_term_caps(term == nullptr ? "" : term, out_fd);
    caps.encoding = terminal_encoding_from_locale();
    TermSize size = ask_size(out_fd, in_fd);
    if (size.height == 0) size = {caps.height, caps.width};
    if (size.width < kCols || size.height < 20) {
        throw TerminalRefused{"the terminal is " + std::to_string(size.width) + " columns by " + std::to_string(size.height) +
                              " lines; at least 80 columns and 20 lines are needed"};
    }
    termios saved{};
    if (::tcgetattr(in_fd, &saved) != 0) throw TerminalRefused{"standard input is not a terminal"};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw TerminalRefused{"cannot make the signal pipe"};

    const int rows = size.height >= 25 ? 25 : 20;
    std::unique_ptr<TerminalBackend> b(new TerminalBackend(in_fd, out_fd, std::move(caps), size, rows, saved));
    b->pipe_[0] = fds[0];
    b->pipe_[1] = fds[1];
    b->take_over();
    return b;
}

TerminalBackend::TerminalBackend(int in_fd, int out_fd, TermCaps caps, TermSize size, int rows, const termios& saved)
    : in_(in_fd),
      out_(out_fd),
      caps_(std::move(caps)),
      size_(size),
      rows_(rows),
      saved_(saved),
      decoder_(caps_.function_keys),
      model_(rows) {
    decoder_.set_text_encoding(caps_.encoding);
}

TerminalBackend::~TerminalBackend() {
    try {
        restore();
    } catch (...) {
    }
    if (g_wake_fd == pipe_[1]) g_wake_fd = -1;
    for (int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

void TerminalBackend::take_over() {
    install_handlers();
    enter_raw_mode();
    query_size();
    if (!probed_) {  // once: after a suspend it is the same terminal
        caps_.ambiguous_wide = ambiguous_wide(in_, out_, caps_, typed_ahead_);
        probed_ = true;
    }
    active_ = true;
    repaint();
}

// Characters one at a time, no echo; Ctrl-C and Ctrl-Z still signal. The
// terminal driver's input queue is never flushed (no TCSAFLUSH): keys typed
// ahead belong to whoever reads next, also the program started in our place.
void TerminalBackend::enter_raw_mode() {
    termios t = saved_;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    while (::tcsetattr(in_, TCSADRAIN, &t) != 0 && errno == EINTR) {
    }
}

void TerminalBackend::install_handlers() {
    g_wake_fd = pipe_[1];
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (g_installed[i]) continue;
        sigaction(kSignals[i], nullptr, &g_old_actions[i]);
        // A signal the caller ignores stays ignored (nohup, no job control).
        const int sig = kSignals[i];
        if (g_old_actions[i].sa_handler == SIG_IGN && sig != SIGWINCH && sig != SIGCONT) continue;
        install_handler(i);
        g_installed[i] = true;
    }
}

void TerminalBackend::remove_handlers() {
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (!g_installed[i]) continue;
        sigaction(kSignals[i], &g_old_actions[i], nullptr);
        g_installed[i] = false;
    }
}

void TerminalBackend::query_size() {
    const TermSize s = ask_size(out_, in_);
    if (s.height > 0) size_ = s;
}

// ===== Terminal update =====

void TerminalBackend::send(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    int stalls = 0;
    while (left > 0) {
        const ssize_t n = ::write(out_, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++stalls <= 50) {
            pollfd q{out_, POLLOUT, 0};
            ::poll(&q, 1, 100);
            continue;
        }
        return;  // the terminal is gone (hangup): nothing more to show
    }
}

void TerminalBackend::update(const Screen& screen) {
    model_ = screen;
    if (!active_) return;
    const std::string frame = render_diff(model_, front_, caps_, size_);
    if (!frame.empty()) send(frame);
}

void TerminalBackend::repaint() {
    front_.invalidate(rows_);
    send(caps_.sgr0 + caps_.clear + render_diff(model_, front_, caps_, size_));
}

void TerminalBackend::show(const Screen& screen, Moment /*moment*/) { update(screen); }

// ===== Keys =====

int TerminalBackend::read_byte() {
    unsigned char b = 0;
    for (;;) {
        const ssize_t n = ::read(in_, &b, 1);
        if (n == 1) return b;
        if (n == 0) return -1;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kAgain;
        return -1;
    }
}

int TerminalBackend::next(bool follow_up) {
    if (!typed_ahead_.empty()) {  // read while the width was asked
        const auto b = static_cast<unsigned char>(typed_ahead_.front());
        typed_ahead_.erase(0, 1);
        return b;
    }
    if (follow_up) {
        // Signals wait in the pipe until the next wait for a key.
        const long long deadline = now_ms() + kFollowUpMs;
        for (;;) {
            pollfd p{in_, POLLIN, 0};
            const int n = ::poll(&p, 1, ms_until(deadline));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return -1;
            const int b = read_byte();
            if (b != kAgain) return b;
        }
    }
    for (;;) {
        pollfd p[2] = {{pipe_[0], POLLIN, 0}, {in_, POLLIN, 0}};
        const int n = ::poll(p, 2, polling_ ? ms_until(poll_deadline_ms_) : -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if ((p[0].revents & POLLIN) != 0) {
            handle_signals();
            continue;
        }
        if (p[1].revents != 0) {
            const int b = read_byte();
            if (b == kAgain) continue;
            // A hangup closes the input and signals at about the same time:
            // the signal, if it is there, is the better account of the end.
            // Without ICANON a terminal reads nothing only when it has hung
            // up, and the SIGHUP often comes later (after the session
            // leader's end) or not at all: end as the hangup would.
            if (b < 0) {
                handle_signals();
                if (active_) {
                    restore();
                    throw ProgramExit{128 + SIGHUP};
                }
            }
            return b;
        }
        if (n == 0) {
            timed_out_ = true;
            return -1;
        }
    }
}

Key TerminalBackend::next_key(const Screen& screen) {
    update(screen);
    polling_ = false;
    return decoder_.decode(*this);
}

std::optional<Key> TerminalBackend::poll_key(const Screen& screen) {
    update(screen);
    polling_ = true;
    timed_out_ = false;
    poll_deadline_ms_ = now_ms() + kPollMs;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{polling_};
    Key k = decoder_.decode(*this);
    if (k.kind == KeyKind::End && timed_out_) return std::nullopt;
    return k;
}

void TerminalBackend::pause() {
    const long long deadline = now_ms() + kPauseMs;
    for (;;) {
        const int left = ms_until(deadline);
        if (left <= 0) return;
        pollfd p{pipe_[0], POLLIN, 0};
        const int n = ::poll(&p, 1, left);
        if (n < 0 && errno != EINTR) return;
        if (n > 0) handle_signals();
    }
}

// ===== Signal handling =====

namespace {

struct Pending {
    int end = 0;  // the first of SIGINT, SIGTERM, SIGHUP
    bool stop = false;
    bool cont = false;
    bool resize = false;
};

void drain(int fd, Pending& p) {
    unsigned char buf[64];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) {
            switch (buf[i]) {
                case SIGINT:
                case SIGTERM:
                case SIGHUP:
                    if (p.end == 0) p.end = buf[i];
                    break;
                case SIGTSTP: p.stop = true; break;
                case SIGCONT: p.cont = true; break;
                case SIGWINCH: p.resize = true; break;
                default: break;
            }
        }
    }
}

}  // namespace

void TerminalBackend::handle_signals() {
    Pending p;
    drain(pipe_[0], p);
    if (!active_) return;  // the terminal is the system's again; these came too late
    if (p.end != 0) {
        restore();
        throw ProgramExit{128 + p.end};
    }
    if (p.stop) {
        stop_process();
        Pending after;  // what came while stopped: at least the SIGCONT
        drain(pipe_[0], after);
        if (after.end != 0) {
            restore();
            throw ProgramExit{128 + after.end};
        }
    }
    if (p.stop || p.cont) enter_raw_mode();
    if (p.stop || p.cont || p.resize) {
        query_size();
        repaint();
    }
}

// Ctrl-Z: give the terminal back as the shell expects it, stop, and take it
// again when continued.
void TerminalBackend::stop_process() {
    std::string out = caps_.sgr0;
    out += caps_.move(std::min(rows_, size_.height) - 1, 0);
    out += "\r\n";  // the shell's job message goes below the grid
    out += caps_.cnorm;
    send(out);
    while (::tcsetattr(in_, TCSADRAIN, &saved_) != 0 && errno == EINTR) {
    }
    const std::size_t tstp = static_cast<std::size_t>(std::find(std::begin(kSignals), std::end(kSignals), SIGTSTP) - std::begin(kSignals));
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, nullptr);
    ::raise(SIGTSTP);
    // Continued.
    if (g_installed[tstp]) install_handler(tstp);
}

// ===== Hand-back =====

void TerminalBackend::restore() {
    if (!active_) return;
    active_ = false;
    std::string out = caps_.sgr0;
    // The key labels are the console's own display, which goes back to the
    // system: blank their line.
    const int label = rows_ - 1;
    if (label < size_.height) {
        out += caps_.move(label, 0);
        if (!caps_.el.empty()) {
            out += caps_.el;
        } else {
            int n = std::min(kCols, size_.width);
            if (label == size_.height - 1 && caps_.auto_margin && !caps_.newline_glitch && n == size_.width) --n;
            out.append(static_cast<std::size_t>(n), ' ');
        }
    }
    // The shell continues on the cursor's line: the program's last words
    // stay above it.
    out += caps_.move(std::clamp(model_.cursor_row() - 1, 0, std::min(rows_, size_.height) - 1), 0);
    out += caps_.cnorm;
    send(out);  // after a hangup this fails; the rest must still happen
    while (::tcsetattr(in_, TCSADRAIN, &saved_) != 0 && errno == EINTR) {
    }
    remove_handlers();
    front_.invalidate(rows_);
}

void TerminalBackend::resume(const Screen& screen) {
    model_ = screen;
    if (active_) {
        update(screen);
        return;
    }
    take_over();
}

}  // namespace veldor

