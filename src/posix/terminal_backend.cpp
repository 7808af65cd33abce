// The terminal console's process side: raw mode, signals, waiting for keys
// with a time limit, frames during long output, suspend and the hand-back
// of the terminal.

#include "posix/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "console/error.h"
#include "console/key_labels.h"
#include "posix/terminal_setup.h"
#include "posix/terminfo.h"

namespace veldor {

namespace {

constexpr int kCols = Screen::kColumns;
constexpr int kAgain = -3;      // read_byte: nothing there after all
constexpr int kPollMs = 100;    // poll_key: idle wait, so the program's loop does not spin
constexpr int kPauseMs = 1500;  // the guard pause

// xterm mouse reporting: button presses and releases (1000) in the SGR form
// (1006), which has no limit on the column and is told apart from keys.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";

std::int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The clock of the frame cadence, read after every piece of output: the
// coarse clock costs a few nanoseconds and is precise to a few ms.
std::int64_t coarse_ms() {
    timespec t{};
#ifdef CLOCK_MONOTONIC_COARSE
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
#else
    ::clock_gettime(CLOCK_MONOTONIC, &t);
#endif
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int poll_timeout(std::int64_t deadline) {
    if (deadline == ByteSource::kNever) return -1;
    return static_cast<int>(std::clamp<std::int64_t>(deadline - steady_ms(), 0, 1 << 30));
}

TermSize ask_size(int out_fd, int in_fd) {
    for (int fd : {out_fd, in_fd}) {
        winsize ws{};
        if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) return {ws.ws_row, ws.ws_col};
    }
    return {0, 0};
}

// A descriptor of the terminal's own for writing without blocking: the
// file status flags of out_fd are shared with the shell and every other
// program on the terminal, so O_NONBLOCK is never set there. -1 when the
// terminal cannot be opened again by its name.
int open_nonblocking(int out_fd) {
    char name[256];
    if (::ttyname_r(out_fd, name, sizeof name) != 0) return -1;
    const int fd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat a {
    }, b{};
    if (::fstat(fd, &a) != 0 || ::fstat(out_fd, &b) != 0 || a.st_rdev != b.st_rdev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool no_colour_asked() {
    const char* v = std::getenv("NO_COLOR");
    return v != nullptr && *v != '\0';
}

}  // namespace

// ===== Taking over the terminal =====

std::unique_ptr<TerminalBackend> TerminalBackend::open(int in_fd, int out_fd) {
    const char* term = std::getenv("TERM");
    TermDescription description = load_term(term == nullptr ? "" : term, out_fd);
    TermCaps& caps = description.caps;
    if (no_colour_asked()) caps.fg = caps.bg = {};
    caps.encoding = terminal_encoding_from_locale();
    TermSize size = ask_size(out_fd, in_fd);
    if (size.height == 0) size = {caps.height, caps.width};
    if (size.width < kCols || size.height < 20) {
        throw TerminalRefused{"the terminal is " + std::to_string(size.width) + " columns by " +
                              std::to_string(size.height) + " lines; at least 80 columns and 20 lines are needed"};
    }
    termios saved{};
    if (::tcgetattr(in_fd, &saved) != 0) throw TerminalRefused{"standard input is not a terminal"};

    const int rows = size.height >= 25 ? 25 : 20;
    std::unique_ptr<TerminalBackend> b(
        new TerminalBackend(in_fd, out_fd, std::move(caps), std::move(description.input), size, rows, saved));
    if (!b->signals_.open()) throw TerminalRefused{"cannot make the signal pipe"};
    b->out_nb_ = open_nonblocking(out_fd);
    b->take_over();
    return b;
}

TerminalBackend::TerminalBackend(int in_fd, int out_fd, TermCaps caps, TermInput input, TermSize size, int rows,
                                 const termios& saved)
    : in_(in_fd),
      out_(out_fd),
      caps_(std::move(caps)),
      input_(std::move(input)),
      size_(size),
      rows_(rows),
      saved_(saved),
      decoder_(input_.function_keys),
      model_(rows) {
    decoder_.set_text_encoding(caps_.encoding);
}

TerminalBackend::~TerminalBackend() {
    try {
        restore();
    } catch (...) {
    }
    if (out_nb_ >= 0) ::close(out_nb_);
}

void TerminalBackend::take_over() {
    signals_.install();
    enter_raw_mode();
    query_size();
    if (!probed_) {  // once: after a suspend it is the same terminal
        // The probe waits up to its time limit in raw mode: a crash there
        // must give the terminal back too. Other signals wait in the pipe
        // for the first wait for a key.
        signals_.prepare_crash_restore(hand_back(), crash_fd(), in_, saved_);
        caps_.ambiguous_wide = ambiguous_wide(in_, out_, caps_, input_, typed_ahead_);
        probed_ = true;
    }
    active_ = true;
    if (input_.mouse) send(kMouseOn);
    repaint();
}

void TerminalBackend::set_modes(const termios& t) {
    while (::tcsetattr(in_, TCSADRAIN, &t) != 0 && errno == EINTR) {
    }
}

// Characters one at a time, no echo; Ctrl-C, Ctrl-Z and Ctrl-\ still
// signal. The terminal driver's input queue is never flushed (no
// TCSAFLUSH): keys typed ahead belong to whoever reads next, also the
// program started in our place.
void TerminalBackend::enter_raw_mode() {
    termios t = saved_;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    set_modes(t);
}

void TerminalBackend::query_size() {
    const TermSize s = ask_size(out_, in_);
    if (s.height > 0) size_ = s;
}

// The line mode chosen at the start stays; a window smaller than it shows
// the notice until it is large enough again.
bool TerminalBackend::fits() const { return size_.height >= rows_ && size_.width >= kCols; }

// ===== Terminal update =====

// While the program holds the terminal, a write waits for the terminal and
// for the signal pipe together: a terminal that reads nothing (a paused
// window, a stalled link) never keeps a signal from ending the program. The
// writes go through a descriptor of the terminal's own that never blocks,
// so that the wait is always in poll, never inside write.
bool TerminalBackend::send(const std::string& bytes, Wait wait) {
    const int fd = out_nb_ >= 0 ? out_nb_ : out_;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    const std::int64_t give_up = steady_ms() + (wait == Wait::Briefly ? kHandBackMs : kHandBackAfterSignalMs);
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<std::size_t>(n);
            continue;
        }
        // A signal acted on in the middle (Ctrl-Z and fg, a resize) draws
        // the whole screen again: the rest of this frame is stale.
        const std::uint64_t repaints = repaints_;
        if (n < 0 && errno == EINTR) {
            if (wait == Wait::WithSignals) handle_signals();
            if (repaints_ != repaints) return true;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd q[2] = {{fd, POLLOUT, 0}, {wait == Wait::WithSignals ? signals_.fd() : -1, POLLIN, 0}};
            const int timeout = wait == Wait::WithSignals ? -1 : poll_timeout(give_up);
            if (timeout == 0) break;
            const int r = ::poll(q, 2, timeout);
            if (r < 0 && errno != EINTR) break;
            if (r > 0 && (q[1].revents & POLLIN) != 0) handle_signals();
            if (repaints_ != repaints) return true;
            if (r > 0 && (q[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
            continue;
        }
        break;  // the terminal is gone (hangup), or it takes no more now
    }
    if (left > 0) stalled_ = true;
    return left == 0;
}

void TerminalBackend::update(const Screen& screen) {
    model_ = screen;
    if (!active_) return;
    if (!fits()) {
        if (!notice_) send_notice();
        return;
    }
    if (notice_) {
        repaint();
        return;
    }
    const std::string frame = render_diff(model_, front_, caps_, size_);
    if (frame.empty()) return;
    send(frame);
    signals_.prepare_crash_restore(hand_back(), crash_fd(), in_, saved_);
}

void TerminalBackend::repaint() {
    ++repaints_;
    front_.invalidate(rows_);
    if (!fits()) {
        send_notice();
        return;
    }
    notice_ = false;
    send(render_repaint(model_, front_, caps_, size_));
    signals_.prepare_crash_restore(hand_back(), crash_fd(), in_, saved_);
}

// In place of a screen the window cannot hold whole: what it needs.
void TerminalBackend::send_notice() {
    const std::string lines[] = {
        "Window too small:",
        std::to_string(kCols) + " columns x " + std::to_string(rows_) + " lines needed,",
        "now " + std::to_string(size_.width) + " x " + std::to_string(size_.height) + ".",
    };
    std::string out = caps_.sgr0 + caps_.clear;
    const int n = std::min<int>(static_cast<int>(std::size(lines)), std::min(size_.height, TermCaps::kGridRows));
    const auto room =
        static_cast<std::size_t>(std::max(0, std::min(size_.width, kCols) - 1));  // never the wrapping column
    for (int i = 0; i < n; ++i) {
        out += caps_.move(i, 0);
        out += lines[i].substr(0, room);
    }
    send(out);
    front_.invalidate(rows_);
    notice_ = true;
    signals_.prepare_crash_restore(hand_back(), crash_fd(), in_, saved_);
}

void TerminalBackend::show(const Screen& screen, Moment /*moment*/) { update(screen); }

void TerminalBackend::progress(const Screen& screen) {
    const std::int64_t t = coarse_ms();
    if (t < next_frame_) return;
    next_frame_ = t + kFrameMs;
    handle_signals();
    if (screen.version() != model_.version()) update(screen);
}

// ===== Keys =====

std::int64_t TerminalBackend::now_ms() { return steady_ms(); }

int TerminalBackend::read_byte() {
    unsigned char b = 0;
    for (;;) {
        const ssize_t n = ::read(in_, &b, 1);
        if (n == 1) return b;
        if (n == 0) return kEnd;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kAgain;
        return kEnd;
    }
}

// Waits for a byte of the keyboard and for the signal pipe together, so that
// a signal is acted on at once, also in the middle of a key.
int TerminalBackend::next(std::int64_t deadline_ms) {
    if (!typed_ahead_.empty()) {  // read while the width was asked: there already
        const auto b = static_cast<unsigned char>(typed_ahead_.front());
        typed_ahead_.erase(0, 1);
        return b;
    }
    for (;;) {
        pollfd p[2] = {{signals_.fd(), POLLIN, 0}, {in_, POLLIN, 0}};
        const int n = ::poll(p, 2, poll_timeout(deadline_ms));
        if (n < 0) {
            if (errno == EINTR) continue;
            return kEnd;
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
            if (b == kEnd) {
                handle_signals();
                if (active_) end_by(SIGHUP);
            }
            return b;
        }
        if (n == 0) return kTimedOut;
    }
}

// A plain press of the first button on a label of the label line is that
// function key.
std::optional<Key> TerminalBackend::label_key(const Click& c) const {
    if (!c.press || !c.plain || c.button != 0 || c.row != rows_) return std::nullopt;
    const int key = key_labels::key_at(model_, c.col);
    if (key == 0) return std::nullopt;
    return Key::function(key);
}

// Output that follows a wait and takes less than a frame's time is never
// seen half done (a screen cleared and not yet drawn again): the first frame
// during output comes a frame's time after the wait.
void TerminalBackend::wait_ended() { next_frame_ = coarse_ms() + kFrameMs; }

std::optional<Key> TerminalBackend::take_key(const Screen& screen, std::int64_t deadline_ms) {
    update(screen);
    struct Ended {
        TerminalBackend& b;
        ~Ended() { b.wait_ended(); }
    } ended{*this};
    for (;;) {
        std::optional<Key> k = decoder_.decode(*this, deadline_ms);
        if (!k) return std::nullopt;
        if (k->kind == KeyKind::Char && k->bytes == "\f") {
            repaint();  // Ctrl-L: stray output goes
            continue;
        }
        if (k->kind == KeyKind::NoChar) {
            if (const std::optional<Click> c = decoder_.take_click()) {
                if (std::optional<Key> f = label_key(*c)) return f;
                continue;  // other clicks, releases and the wheel do nothing
            }
        }
        return k;
    }
}

Key TerminalBackend::next_key(const Screen& screen) {
    std::optional<Key> k = take_key(screen, kNever);
    return k ? std::move(*k) : Key::of(KeyKind::End);
}

std::optional<Key> TerminalBackend::poll_key(const Screen& screen) { return take_key(screen, steady_ms() + kPollMs); }

void TerminalBackend::pause() {
    const std::int64_t deadline = steady_ms() + kPauseMs;
    for (;;) {
        const int left = poll_timeout(deadline);
        if (left <= 0) {
            wait_ended();
            return;
        }
        pollfd p{signals_.fd(), POLLIN, 0};
        const int n = ::poll(&p, 1, left);
        if (n < 0 && errno != EINTR) return;
        if (n > 0) handle_signals();
    }
}

// ===== Signal handling =====

void TerminalBackend::handle_signals() {
    const PendingSignals p = signals_.drain();
    if (!active_) return;  // the terminal is the system's again; these came too late
    if (p.end != 0) end_by(p.end);
    if (p.stop) {
        stop_process();
        const PendingSignals after = signals_.drain();  // what came while stopped: at least the SIGCONT
        if (after.end != 0) end_by(after.end);
    }
    if (p.stop || p.cont) {
        enter_raw_mode();
        if (input_.mouse) send(kMouseOn);
    }
    if (p.stop || p.cont || p.resize) {
        query_size();
        repaint();
    }
}

// The one way a signal or the terminal's hangup ends the program: the
// terminal handed back, then the exit that program_main turns into the
// signal's own default action.
void TerminalBackend::end_by(int signo) {
    restore(Wait::AfterSignal);
    throw ProgramExit{128 + signo};
}

// Ctrl-Z: give the terminal back as the shell expects it, stop, and take it
// again when continued.
void TerminalBackend::stop_process() {
    send(hand_back());
    set_modes(saved_);
    signals_.stop_self();
}

// ===== Hand-back =====

// The bytes that give the terminal back: attributes off, the key labels
// (the console's own display) blanked, mouse reports off, the cursor shown
// at column 1 of the line below the last one the program used, so that the
// shell's prompt or message never lands on the screen's text.
std::string TerminalBackend::hand_back() const {
    std::string out = caps_.sgr0;
    if (input_.mouse) out += kMouseOff;
    const int shown = std::min(rows_, size_.height);
    int below = 0;
    if (notice_) {
        below = 3;
    } else {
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
        // The last line used: the cursor's, once something stands before
        // it on its line, or the last with anything drawn on it.
        int last = model_.cursor_col() > 1 ? model_.cursor_row() : 0;
        for (int r = model_.text_rows(); r > last; --r) {
            bool blank = true;
            for (int c = 1; c <= kCols && blank; ++c) blank = model_.cell(r, c) == Cell{};
            if (!blank) {
                last = r;
                break;
            }
        }
        below = last;  // 1-based row `last` is 0-based row last - 1; the one below it is `last`
    }
    out += caps_.move(std::clamp(below, 0, std::max(shown, 1) - 1), 0);
    out += caps_.cnorm;
    return out;
}

void TerminalBackend::restore() { restore(Wait::Briefly); }

// The hand-back is sent as far as the terminal takes it (after a hangup,
// or with a terminal that reads nothing, not at all); the modes are set
// back in any case, without waiting for output that may never drain.
void TerminalBackend::restore(Wait wait) {
    if (!active_) return;
    active_ = false;
    send(hand_back(), wait);
    if (stalled_) {
        while (::tcsetattr(in_, TCSANOW, &saved_) != 0 && errno == EINTR) {
        }
    } else {
        set_modes(saved_);
    }
    signals_.remove();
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
