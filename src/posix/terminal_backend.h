// The terminal console: the model's grid drawn on a real terminal through its
// terminfo description, keys read from it one byte at a time.
//
// The grid sits in the top left corner of the terminal. Only the cells that
// differ from what the terminal already shows are sent, each frame in one
// write. The terminal's own screen is used (no alternate screen), so what the
// program leaves on it stays visible after the program ends.
#pragma once

#include <termios.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/key_decoder.h"
#include "console/screen.h"
#include "posix/terminfo.h"
#include "terminal/terminal_render.h"

namespace veldor {

class TerminalBackend : public Backend, private ByteSource {
public:
    // Takes over the terminal on in_fd/out_fd: raw mode, signal handling,
    // screen cleared and the blank grid painted. Throws TerminalRefused when
    // TERM or the terminal's size does not allow it.
    static std::unique_ptr<TerminalBackend> open(int in_fd, int out_fd);

    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    int rows() const override { return rows_; }
    void show(const Screen& screen, Moment moment) override;
    Key next_key(const Screen& screen) override;
    std::optional<Key> poll_key(const Screen& screen) override;
    void pause() override;
    void restore() override;
    void resume(const Screen& screen) override;

private:
    TerminalBackend(int in_fd, int out_fd, TermCaps caps, TermSize size, int rows, const termios& saved);

    int next(bool follow_up) override;
    int read_byte();

    void take_over();
    void enter_raw_mode();
    void install_handlers();
    void remove_handlers();
    void handle_signals();
    void stop_process();
    void query_size();
    void update(const Screen& screen);
    void repaint();
    void send(const std::string& bytes);

    int in_;
    int out_;
    TermCaps caps_;
    TermSize size_;
    int rows_;
    termios saved_;
    KeyDecoder decoder_;
    Screen model_;
    Front front_;
    bool active_ = false;
    int pipe_[2] = {-1, -1};
    // poll_key: the time limit for the first byte, and whether it ran out
    bool polling_ = false;
    bool timed_out_ = false;
    long long poll_deadline_ms_ = 0;
    bool probed_ = false;      // the ambiguous width has been asked
    std::string typed_ahead_;  // keys read while it was asked
};

}  // namespace veldor
