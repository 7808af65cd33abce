#include "posix/child_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string_view>

#include "console/safe_text.h"

extern char** environ;

namespace veldor::child {

void look_at_signals(Interrupts* interrupts) {
    const int sig = interrupts != nullptr ? interrupts->fd() : -1;
    if (sig < 0) return;
    pollfd p{sig, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) interrupts->handle();
}

// ===== The first line of its standard error =====

void FirstLine::take(int fd) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended_ = n == 0;
            if (ended_ && !done_) finish();
            return;
        }
        if (done_) continue;
        const std::string_view got(buf, static_cast<std::size_t>(n));
        const std::size_t nl = got.find('\n');
        raw_ += got.substr(0, nl);
        if (nl != std::string_view::npos || raw_.size() >= kRead) finish();
    }
}

// It goes to the user's terminal and onto the screen: only what prints,
// cut between whole characters.
void FirstLine::finish() {
    done_ = true;
    if (raw_.size() > kRead) raw_.resize(kRead);
    while (!raw_.empty() && (raw_.back() == '\r' || raw_.back() == ' ')) raw_.pop_back();
    line_ = shown_safely(raw_, kLongest);
    raw_.clear();
}

// ===== Start =====

int start(const char* path, char* const argv[], Child& child) {
    // It gets its input from us, its standard error to us (for the account
    // of a failure) and nothing else of ours: its output would land in the
    // middle of the screen.
    int in[2];
    int err[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return errno;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(in[0]);
        ::close(in[1]);
        return e;
    }
    // fork and exec, not posix_spawn: the C library's spawn leaves its own
    // internal signals ignored in the new program.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child: only calls that are safe after fork. The program
        // ignores SIGPIPE and SIGXFSZ and catches the ending signals; the
        // child starts as a shell would start it, with every signal at its
        // default and none blocked.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // A group of its own, as a shell starts a job: the child and what
        // it starts can be named and ended together.
        ::setpgid(0, 0);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (::dup2(in[0], STDIN_FILENO) < 0 || ::dup2(err[1], STDERR_FILENO) < 0 || null < 0 ||
            ::dup2(null, STDOUT_FILENO) < 0) {
            ::_exit(127);
        }
        ::execve(path, argv, environ);
        ::_exit(127);
    }
    const int spawn_errno = errno;
    // Also here, so that the group exists before anyone names it (whichever
    // of the two runs first).
    if (pid > 0) ::setpgid(pid, pid);
    ::close(in[0]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(in[1]);
        ::close(err[0]);
        return spawn_errno;
    }
    // Both ends ours are non-blocking: a full pipe is waited on together
    // with the signals, never inside write.
    ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, ::fcntl(err[0], F_GETFL) | O_NONBLOCK);
    child = {pid, in[1], err[0]};
    return 0;
}

}  // namespace veldor::child
