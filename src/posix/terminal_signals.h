// The signals of a program that holds the terminal.
//
// Catching handlers only write the signal's number to a pipe (the self-pipe);
// the terminal backend reads it wherever it waits, and at the frame cadence
// during long output, and does the work there: restore the terminal, then
// end by the signal's own default action, suspend, repaint.
//
// The crash signals (SEGV, BUS, FPE, ILL, ABRT, SYS, TRAP) cannot wait for the pipe:
// their handler writes the hand-back bytes prepared in advance and sets the
// terminal's modes back, both async-signal-safe, then dies of the signal.
#pragma once

#include <termios.h>

#include <string>

namespace veldor {

// What arrived through the pipe since it was last drained.
struct PendingSignals {
    int end = 0;  // the first signal that ends the program, 0: none
    bool stop = false;
    bool cont = false;
    bool resize = false;
};

// One per process: the handlers are process-wide.
class SignalPipe {
public:
    // Makes the pipe; false when it cannot be made.
    bool open();
    ~SignalPipe();

    int fd() const { return fds_[0]; }

    // Catches the signals; one that the program was started with ignored
    // (nohup, no job control) stays ignored.
    void install();
    // Back to the dispositions found by install; the crash bytes are dropped.
    void remove();
    PendingSignals drain();

    // Stops the process as the default action of SIGTSTP would; returns
    // when it is continued.
    void stop_self();

    // What the crash handler sends to out_fd, and the modes it sets on
    // in_fd. Only the first 512 bytes are kept.
    void prepare_crash_restore(const std::string& bytes, int out_fd, int in_fd, const termios& modes);

private:
    int fds_[2] = {-1, -1};
};

}  // namespace veldor
