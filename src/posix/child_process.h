// Another program run for the printer (a printer command, the PDF writer):
// started with a pipe on its standard input and one on its standard error,
// and waited on with the program's signals in view.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "program_kit/interrupts.h"

namespace veldor::child {

inline long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits until `fd` is ready for `events`, a signal has come (it is acted
// on, which may end the program), `side` (a child's standard error, -1
// for none) is readable (it is handed to `on_side`, so a child that
// writes a lot there never blocks on us) or `timeout_ms` has passed (-1: no
// limit). Returns false at the time limit; the caller looks again.
template <typename OnSide>
bool wait_for(int fd, short events, int timeout_ms, Interrupts* interrupts, int side, OnSide&& on_side) {
    const long long deadline = timeout_ms < 0 ? 0 : now_ms() + timeout_ms;
    for (;;) {
        pollfd p[3];
        nfds_t count = 0;
        const int sig = interrupts != nullptr ? interrupts->fd() : -1;
        int at_sig = -1, at_side = -1;
        if (fd >= 0) p[count++] = {fd, events, 0};
        if (sig >= 0) {
            at_sig = static_cast<int>(count);
            p[count++] = {sig, POLLIN, 0};
        }
        if (side >= 0) {
            at_side = static_cast<int>(count);
            p[count++] = {side, POLLIN, 0};
        }
        int left = -1;
        if (timeout_ms >= 0) {
            left = static_cast<int>(std::max(0LL, deadline - now_ms()));
        }
        const int n = ::poll(p, count, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return true;  // let the caller's own call show the fault
        }
        if (n == 0) return false;
        if (at_sig >= 0 && p[at_sig].revents != 0) interrupts->handle();
        if (at_side >= 0 && p[at_side].revents != 0) on_side();
        return true;
    }
}

// Acts on signals that are already waiting, without waiting.
void look_at_signals(Interrupts* interrupts);

// The first line of what a child wrote on its standard error: the best
// account of why it failed. The rest is read and dropped.
class FirstLine {
public:
    void take(int fd);
    bool ended() const { return ended_; }
    const std::string& line() const { return line_; }

private:
    void finish();

    static constexpr std::size_t kLongest = 300;
    // A character that starts within the first kLongest bytes ends within
    // these (escapes only lengthen the line, so no later one is shown).
    static constexpr std::size_t kRead = kLongest + 3;
    std::string raw_;
    std::string line_;
    bool done_ = false;
    bool ended_ = false;
};

// A started child: its process (the leader of a group of its own), our
// end of its standard input and of its standard error, both non-blocking.
struct Child {
    pid_t pid = -1;
    int in = -1;
    int err = -1;
};

// Runs `path` with `argv` (execve, no shell, this environment): standard
// output to /dev/null, every signal at its default and none blocked.
// Returns 0, or the errno of what could not be made (the child is then
// not running and nothing is left open).
int start(const char* path, char* const argv[], Child& child);

}  // namespace veldor::child
