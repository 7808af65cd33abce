// The terminal console: the model's grid drawn on a real terminal through its
// terminfo description, keys read from it one byte at a time.
//
// The grid sits in the top left corner of the terminal. Only the cells that
// differ from what the terminal already shows are sent, each frame in one
// write. The terminal's own screen is used (no alternate screen), so what the
// program leaves on it stays visible after the program ends.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/backend.h"
#include "console/key_decoder.h"
#include "console/screen.h"
#include "posix/terminal_signals.h"
#include "posix/terminfo.h"
#include "program_kit/interrupts.h"
#include "terminal/terminal_render.h"

namespace veldor {

class TerminalBackend : public Backend, public Interrupts, private ByteSource {
public:
    // Takes over the terminal on in_fd/out_fd: raw mode, signal handling,
    // screen cleared and the blank grid painted. Throws TerminalRefused when
    // TERM or the terminal's size does not allow it. NO_COLOR set and not
    // empty: no colour is sent (reverse video and blinking stay).
    static std::unique_ptr<TerminalBackend> open(int in_fd, int out_fd);

    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    int rows() const override { return rows_; }
    void show(const Screen& screen, Moment moment) override;
    void progress(const Screen& screen) override;
    Key next_key(const Screen& screen) override;
    std::optional<Key> poll_key(const Screen& screen) override;
    void pause() override;
    void restore() override;
    void resume(const Screen& screen) override;

    // Interrupts: the signal pipe, for waits outside the keyboard.
    int fd() const override { return signals_.fd(); }
    void handle() override { handle_signals(); }

    // Frames during long output at most this often.
    static constexpr int kFrameMs = 1000 / 30;
    // How long the hand-back at the program's end waits for a slow terminal.
    static constexpr int kHandBackMs = 1000;
    // ... and when a signal ends it: a terminal that reads nothing never
    // holds a signal's end longer than this.
    static constexpr int kHandBackAfterSignalMs = 50;

private:
    TerminalBackend(int in_fd, int out_fd, TermCaps caps, TermInput input, TermSize size, int rows,
                    const termios& saved);

    // ByteSource: the keyboard, with the signal pipe looked at while waiting.
    std::int64_t now_ms() override;
    int next(std::int64_t deadline_ms) override;
    int read_byte();

    void wait_ended();
    std::optional<Key> take_key(const Screen& screen, std::int64_t deadline_ms);
    std::optional<Key> label_key(const Click& c) const;

    void take_over();
    void enter_raw_mode();
    void set_modes(const termios& t);
    void handle_signals();
    [[noreturn]] void end_by(int signo);
    void stop_process();
    void query_size();
    bool fits() const;
    void update(const Screen& screen);
    void repaint();
    void send_notice();
    std::string hand_back() const;
    enum class Wait {
        WithSignals,  // as long as it takes, the signals acted on meanwhile
        Briefly,      // up to kHandBackMs, for a slow terminal; the rest is dropped
        AfterSignal,  // up to kHandBackAfterSignalMs: a signal ends the program at once
    };
    bool send(const std::string& bytes, Wait wait = Wait::WithSignals);
    void restore(Wait wait);
    int crash_fd() const { return out_nb_ >= 0 ? out_nb_ : out_; }

    int in_;
    int out_;
    int out_nb_ = -1;       // out_'s terminal opened again, never blocking; -1: none
    bool stalled_ = false;  // the terminal did not take all that was sent
    std::uint64_t repaints_ = 0;
    TermCaps caps_;
    TermInput input_;
    TermSize size_;
    int rows_;
    termios saved_;
    SignalPipe signals_;
    KeyDecoder decoder_;
    Screen model_;
    Front front_;
    bool active_ = false;
    bool notice_ = false;          // the terminal shows the too-small notice
    std::int64_t next_frame_ = 0;  // progress: no frame before this time
    bool probed_ = false;          // the ambiguous width has been asked
    std::string typed_ahead_;      // keys read while it was asked
};

}  // namespace veldor
