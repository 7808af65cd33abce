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

namespace veldor {

// The terminal cannot be driven; message is one line for standard error.
struct TerminalRefused {
    std::string message;
};

// ===== Terminal description =====

// The strings the backend sends, expanded once from the terminal
// description so that drawing needs no terminfo calls.
struct TermCaps {
    std::string clear;   // clear the screen, cursor home
    std::string sgr0;    // all attributes off
    std::string rev;     // reverse video; empty when the terminal has none
    std::string blink;   // may be empty
    std::string civis;   // cursor invisible; may be empty
    std::string cnorm;   // cursor normal; may be empty
    std::string el;      // clear to end of line; may be empty
    // Foreground and background by the model's base colour (0 black, 1 blue,
    // 2 green, 3 cyan, 4 red, 5 magenta, 6 yellow, 7 white); empty strings
    // when the terminal has no colour.
    std::array<std::string, 8> fg;
    std::array<std::string, 8> bg;
    bool auto_margin = false;   // am: writing the last column wraps
    bool newline_glitch = false;  // xenl: the wrap waits for the next character
    bool erase_in_colour = false;  // bce: el clears in the current background
    int height = 0;  // lines and columns the description gives, 0 if none
    int width = 0;
    // The terminal's own function-key strings (kf1..kf10) for the decoder.
    std::vector<std::pair<std::string, int>> function_keys;

    // Cursor address, 0-based, within the 25 x 80 grid.
    const std::string& move(int row, int col) const { return cup_[static_cast<std::size_t>(row * kGridColumns + col)]; }

    // Reads the description of terminal type term (setupterm with fd for
    // the size queries it makes). Throws TerminalRefused when the type is
    // unknown, generic, hardcopy or has no cursor addressing.
    static TermCaps load(const std::string& term, int fd);

    static constexpr int kGridRows = 25;
    static constexpr int kGridColumns = 80;

private:
    std::vector<std::string> cup_;  // kGridRows * kGridColumns cursor addresses
};

// ===== Drawing =====

struct TermSize {
    int height;
    int width;
};

// What the terminal shows of the grid, as the backend last drew it, and
// where its cursor rests (-1: not known).
struct Front {
    std::vector<Cell> cells;
    int cursor_row = -1;
    int cursor_col = -1;

    // Forgets everything: the next render draws every cell.
    void invalidate(int rows);
};

// Terminal columns a code point takes: 2 for East Asian Wide and Fullwidth
// characters, 0 for controls and combining marks, else 1. A fixed table, so
// the result does not depend on the locale.
int terminal_width(char32_t cp);

// The bytes that make a terminal of the given size show model, starting from
// front, which is updated. Cells beyond the terminal are left out and stay
// pending in front. The cursor ends at the model's cursor.
std::string render_diff(const Screen& model, Front& front, const TermCaps& caps, TermSize size);

// ===== The backend =====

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
};

}  // namespace veldor
