#include "posix/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace veldor {

namespace {

// What each signal number does here; None: left as it is. Filled at the
// first install, since the real-time range is known only at run time.
enum class Role : unsigned char { None, End, Stop, Cont, Resize, Crash };

// The signals whose default action does not end the program (ignore, stop,
// continue) and the two nobody can catch: the rest end it, and are caught
// so that the terminal is restored first. SIGPIPE and SIGXFSZ are among
// them, but the program ignores both (a write fault is an error there),
// and an ignored signal stays ignored.
constexpr int kNotEnding[] = {SIGKILL, SIGSTOP, SIGCHLD, SIGURG, SIGTTIN, SIGTTOU};

// Faults: the handler itself restores. SIGTRAP is a breakpoint's, SIGSYS a
// forbidden system call's; both come from the instruction that ran.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

constexpr std::size_t kCount = NSIG;

Role g_role[kCount];

void assign_roles() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int sig = 1; sig < NSIG; ++sig) g_role[sig] = Role::End;
    g_role[0] = Role::None;
    // Numbers the C library keeps for itself (its threads' signals, below
    // SIGRTMIN) are none of ours.
    for (int sig = SIGSYS + 1; sig < SIGRTMIN; ++sig) g_role[sig] = Role::None;
    for (int sig : kNotEnding) g_role[sig] = Role::None;
    for (int sig : kFaults) g_role[sig] = Role::Crash;
    g_role[SIGTSTP] = Role::Stop;
    g_role[SIGCONT] = Role::Cont;
    g_role[SIGWINCH] = Role::Resize;
}

struct sigaction g_old[kCount];
bool g_installed[kCount];
volatile std::sig_atomic_t g_wake_fd = -1;

// The crash handler's hand-back: two slots, so that the one the handler may
// read is never the one being written.
struct CrashSlot {
    char bytes[512];
    std::size_t size;
    int out_fd;
    int in_fd;
    termios modes;
};
CrashSlot g_crash[2];
volatile std::sig_atomic_t g_crash_slot = -1;

extern "C" void on_signal(int signo) {
    const int saved = errno;
    const auto b = static_cast<unsigned char>(signo);
    if (g_wake_fd >= 0) {
        const ssize_t n = ::write(g_wake_fd, &b, 1);  // a full pipe already holds a wake-up
        (void)n;
    }
    errno = saved;
}

extern "C" void on_crash(int signo) {
    const int slot = g_crash_slot;
    if (slot >= 0) {
        const CrashSlot& c = g_crash[slot];
        std::size_t done = 0;
        for (int tries = 0; done < c.size && tries < 8; ++tries) {
            const ssize_t n = ::write(c.out_fd, c.bytes + done, c.size - done);
            if (n > 0) done += static_cast<std::size_t>(n);
        }
        ::tcsetattr(c.in_fd, TCSANOW, &c.modes);
    }
    // Die of the signal itself: it is blocked until this handler returns,
    // and then meets its default action.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signo, &dfl, nullptr);
    ::raise(signo);
}

// A stack of its own for the crash handler: a stack overflow is a SEGV too.
alignas(16) char g_crash_stack[64 * 1024];

void catch_signal(int sig) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    if (g_role[sig] == Role::Crash) {
        sa.sa_handler = on_crash;
        sa.sa_flags = SA_ONSTACK;
    } else {
        sa.sa_handler = on_signal;
        sa.sa_flags = 0;  // no SA_RESTART: a wait returns at once and looks at the pipe
    }
    ::sigaction(sig, &sa, nullptr);
}

}  // namespace

bool SignalPipe::open() {
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        fds_[0] = fds_[1] = -1;
        return false;
    }
    return true;
}

SignalPipe::~SignalPipe() {
    remove();
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void SignalPipe::install() {
    g_wake_fd = fds_[1];
    static bool alt_stack = false;
    if (!alt_stack) {
        stack_t ss{};
        ss.ss_sp = g_crash_stack;
        ss.ss_size = sizeof g_crash_stack;
        alt_stack = ::sigaltstack(&ss, nullptr) == 0;
    }
    assign_roles();
    for (int i = 1; i < NSIG; ++i) {
        const Role role = g_role[i];
        if (role == Role::None || g_installed[i]) continue;
        if (::sigaction(i, nullptr, &g_old[i]) != 0) continue;
        const bool ignored = (g_old[i].sa_flags & SA_SIGINFO) == 0 && g_old[i].sa_handler == SIG_IGN;
        const bool defaulted = (g_old[i].sa_flags & SA_SIGINFO) == 0 && g_old[i].sa_handler == SIG_DFL;
        // A signal the caller ignores stays ignored (nohup, no job control);
        // a fault handler someone else set (a sanitizer's) stays theirs.
        if (ignored && role != Role::Resize && role != Role::Cont) continue;
        if (role == Role::Crash && !defaulted) continue;
        catch_signal(i);
        g_installed[i] = true;
    }
}

void SignalPipe::remove() {
    g_crash_slot = -1;
    for (int i = 1; i < NSIG; ++i) {
        if (!g_installed[i]) continue;
        ::sigaction(i, &g_old[i], nullptr);
        g_installed[i] = false;
    }
    if (g_wake_fd == fds_[1]) g_wake_fd = -1;
}

PendingSignals SignalPipe::drain() {
    PendingSignals p;
    unsigned char buf[64];
    for (;;) {
        const ssize_t n = ::read(fds_[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return p;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] >= kCount) continue;
            switch (g_role[buf[i]]) {
                case Role::End:
                    if (p.end == 0) p.end = buf[i];
                    break;
                case Role::Stop: p.stop = true; break;
                case Role::Cont: p.cont = true; break;
                case Role::Resize: p.resize = true; break;
                case Role::Crash:
                case Role::None: break;
            }
        }
    }
}

void SignalPipe::stop_self() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, nullptr);
    ::raise(SIGTSTP);
    // Continued.
    if (g_installed[SIGTSTP]) catch_signal(SIGTSTP);
}

void SignalPipe::prepare_crash_restore(const std::string& bytes, int out_fd, int in_fd, const termios& modes) {
    const int next = g_crash_slot == 0 ? 1 : 0;
    CrashSlot& c = g_crash[next];
    c.size = std::min(bytes.size(), sizeof c.bytes);
    std::memcpy(c.bytes, bytes.data(), c.size);
    c.out_fd = out_fd;
    c.in_fd = in_fd;
    c.modes = modes;
    g_crash_slot = next;
}

}  // namespace veldor
