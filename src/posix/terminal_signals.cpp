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

enum class Kind {
    End,     // ends the program by default: terminal restored, then that default
    Stop,    // SIGTSTP: terminal given back, then stopped
    Cont,    // SIGCONT: taken again
    Resize,  // SIGWINCH: repainted
    Crash,   // a fault: restored from the handler itself, then the default
};

struct Caught {
    int signo;
    Kind kind;
};

constexpr Caught kCaught[] = {
    {SIGINT, Kind::End},    {SIGTERM, Kind::End},  {SIGHUP, Kind::End},     {SIGQUIT, Kind::End},
    {SIGUSR1, Kind::End},   {SIGUSR2, Kind::End},  {SIGALRM, Kind::End},    {SIGVTALRM, Kind::End},
    {SIGPROF, Kind::End},   {SIGXCPU, Kind::End},  {SIGIO, Kind::End},
#ifdef SIGPWR
    {SIGPWR, Kind::End},
#endif
    {SIGTSTP, Kind::Stop},  {SIGCONT, Kind::Cont}, {SIGWINCH, Kind::Resize},
    {SIGSEGV, Kind::Crash}, {SIGBUS, Kind::Crash}, {SIGFPE, Kind::Crash},   {SIGILL, Kind::Crash},
    {SIGABRT, Kind::Crash}, {SIGSYS, Kind::Crash},
};
constexpr std::size_t kCount = std::size(kCaught);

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
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signo, &dfl, nullptr);
    ::raise(signo);
}

// A stack of its own for the crash handler: a stack overflow is a SEGV too.
alignas(16) char g_crash_stack[64 * 1024];

void catch_signal(std::size_t i) {
    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    if (kCaught[i].kind == Kind::Crash) {
        sa.sa_handler = on_crash;
        sa.sa_flags = SA_ONSTACK;
    } else {
        sa.sa_handler = on_signal;
        sa.sa_flags = 0;  // no SA_RESTART: a wait returns at once and looks at the pipe
    }
    ::sigaction(kCaught[i].signo, &sa, nullptr);
}

std::size_t index_of(int signo) {
    return static_cast<std::size_t>(std::find_if(std::begin(kCaught), std::end(kCaught), [signo](const Caught& c) { return c.signo == signo; }) -
                                    std::begin(kCaught));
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
    for (std::size_t i = 0; i < kCount; ++i) {
        if (g_installed[i]) continue;
        ::sigaction(kCaught[i].signo, nullptr, &g_old[i]);
        const bool ignored = (g_old[i].sa_flags & SA_SIGINFO) == 0 && g_old[i].sa_handler == SIG_IGN;
        const bool defaulted = (g_old[i].sa_flags & SA_SIGINFO) == 0 && g_old[i].sa_handler == SIG_DFL;
        // A signal the caller ignores stays ignored (nohup, no job control);
        // a fault handler someone else set (a sanitizer's) stays theirs.
        if (ignored && kCaught[i].kind != Kind::Resize && kCaught[i].kind != Kind::Cont) continue;
        if (kCaught[i].kind == Kind::Crash && !defaulted) continue;
        catch_signal(i);
        g_installed[i] = true;
    }
}

void SignalPipe::remove() {
    g_crash_slot = -1;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (!g_installed[i]) continue;
        ::sigaction(kCaught[i].signo, &g_old[i], nullptr);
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
            const std::size_t k = index_of(buf[i]);
            if (k == kCount) continue;
            switch (kCaught[k].kind) {
                case Kind::End:
                    if (p.end == 0) p.end = buf[i];
                    break;
                case Kind::Stop: p.stop = true; break;
                case Kind::Cont: p.cont = true; break;
                case Kind::Resize: p.resize = true; break;
                case Kind::Crash: break;
            }
        }
    }
}

void SignalPipe::stop_self() {
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, nullptr);
    ::raise(SIGTSTP);
    // Continued.
    const std::size_t i = index_of(SIGTSTP);
    if (g_installed[i]) catch_signal(i);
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
