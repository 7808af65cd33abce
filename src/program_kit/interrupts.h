// Signals that must be seen while the program waits on something other than
// the keyboard (a printer command's pipe, say).
//
// The terminal backend owns the signal handlers; they only write to a pipe.
// Code that blocks elsewhere waits on that pipe too and lets the owner act on
// what arrived: end the program (terminal restored first), suspend, repaint.
#pragma once

namespace veldor {

class Interrupts {
public:
    virtual ~Interrupts() = default;
    // Readable when a signal has arrived; -1 when nobody catches signals
    // (headless mode: they keep their default actions).
    virtual int fd() const = 0;
    // Acts on the signals that arrived. May throw ProgramExit.
    virtual void handle() = 0;
};

}  // namespace veldor
