// The terminal renderer over any two grids.
//
// The input builds two grids through the screen's own writing operations
// (text at the cursor, line ends, cursor moves, colours, clears, and cells
// painted one by one as the key labels and the echo do) and picks the
// terminal's size. The first grid is drawn from a blank terminal, then the
// second over it, then the second again. Checked:
// - after each frame, the emulated terminal shows the model: every cell in
//   view with its character and colour, the cursor at the model's cursor,
//   nothing scrolled, only sequences the terminal understands, well-formed
//   UTF-8;
// - drawing a grid that is already shown sends nothing.
#include <string>

#include "console/screen.h"
#include "fuzz_check.h"
#include "terminal/terminal_render.h"

// The emulation is the judge, not code under test: no coverage for it.
#pragma clang attribute push(__attribute__((no_sanitize("coverage"))), apply_to = function)
#include "terminal_emulator.h"
#pragma clang attribute pop

using veldor::Cell;
using veldor::CellKind;
using veldor::Front;
using veldor::Screen;
using veldor::TermCaps;
using veldor::TermSize;

namespace {

// What an xterm-256color description expands to, written out so that the
// target needs no terminal database (and so that the renderer is judged
// against fixed strings rather than against whatever the machine has).
FUZZ_CHECKER TermCaps xterm_caps() {
    TermCaps c;
    c.clear = "\x1b[H\x1b[2J";
    c.sgr0 = "\x1b(B\x1b[m";
    c.rev = "\x1b[7m";
    c.blink = "\x1b[5m";
    c.civis = "\x1b[?25l";
    c.cnorm = "\x1b[?12l\x1b[?25h";
    c.el = "\x1b[K";
    c.repeat.resize(TermCaps::kGridColumns + 1);
    for (int n = 2; n <= TermCaps::kGridColumns; ++n)
        c.repeat[static_cast<std::size_t>(n)] = "\x1b[" + std::to_string(n - 1) + "b";
    // The screen's colour order is not ANSI's.
    constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (std::size_t i = 0; i < 8; ++i) {
        c.fg[i] = "\x1b[3" + std::to_string(ansi[i]) + "m";
        c.bg[i] = "\x1b[4" + std::to_string(ansi[i]) + "m";
    }
    c.auto_margin = true;
    c.newline_glitch = true;
    c.erase_in_colour = true;
    c.height = 25;
    c.width = 80;
    std::vector<std::string> cup;
    for (int r = 0; r < TermCaps::kGridRows; ++r)
        for (int col = 0; col < TermCaps::kGridColumns; ++col)
            cup.push_back("\x1b[" + std::to_string(r + 1) + ";" + std::to_string(col + 1) + "H");
    c.set_addresses(std::move(cup));
    return c;
}

const TermCaps& caps() {
    static const TermCaps c = xterm_caps();
    return c;
}

// A byte of a full-width character's pair as the writing rules take it.
unsigned char lead(std::uint8_t b) { return static_cast<unsigned char>(b % 2 ? 0x81 + b % 31 : 0xE0 + b % 29); }
unsigned char trail(std::uint8_t b) {
    const int t = 0x40 + b % 188;
    return static_cast<unsigned char>(t >= 0x7F ? t + 1 : t);
}

// One grid: a run of writing operations, up to `ops` of them.
void build(Screen& s, fuzz::Input& in, int ops) {
    for (int n = 0; n < ops && !in.empty(); ++n) {
        const std::uint8_t op = in.byte();
        switch (op % 7) {
            case 0: s.set_cursor(1 + in.byte() % s.text_rows(), 1 + in.byte() % Screen::kColumns); break;
            case 1: s.set_colour(in.byte() % 32); break;
            case 2: s.write(in.bytes(100)); break;
            case 3: s.line_end(); break;
            case 4:
                if (op % 5 == 0) s.clear_text();
                break;
            case 5: {
                // the key labels: a character or a control code's symbol
                const std::uint8_t b = in.byte();
                const unsigned char ch = static_cast<unsigned char>(b % 2 ? 0x20 + b % 95 : (b / 2) % 32);
                s.paint(
                    s.label_row(), 1 + in.byte() % Screen::kColumns,
                    Cell{ch, 0, static_cast<std::uint8_t>(in.byte() % 32), b % 2 ? CellKind::Half : CellKind::Symbol});
                break;
            }
            case 6: {
                // one half of a full-width character on its own, as an
                // erased echo leaves it
                const int row = 1 + in.byte() % s.rows();
                const int col = 1 + in.byte() % Screen::kColumns;
                const std::uint8_t b = in.byte();
                s.paint(row, col,
                        Cell{lead(in.byte()), trail(in.byte()), static_cast<std::uint8_t>(b % 32),
                             b & 0x80 ? CellKind::WideLeft : CellKind::WideRight});
                break;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t shape = in.byte();
    const int rows = shape & 1 ? 20 : 25;
    // Mostly a terminal of the grid's size; sometimes a larger or a smaller one.
    TermSize term{rows, Screen::kColumns};
    if (shape & 2) {
        term.height = rows - 5 + in.byte() % 8;
        term.width = Screen::kColumns - 10 + in.byte() % 14;
    }

    Screen first(rows);
    build(first, in, 1 + in.byte() % 64);
    // The second grid grows out of the first, as the screens change, or is
    // any other grid.
    Screen second = shape & 4 ? Screen(rows) : first;
    build(second, in, 1 + in.byte() % 64);

    veldor::testing::Emu emu(term.height, term.width);
    Front front;
    front.invalidate(rows);
    // The first frame as a repaint draws it, or from a plain clear.
    emu.feed(shape & 8 ? veldor::render_repaint(first, front, caps(), term)
                       : caps().clear + veldor::render_diff(first, front, caps(), term));
    std::string why = veldor::testing::mismatch(emu, first, term.height, term.width);
    if (!why.empty()) std::fprintf(stderr, "first frame: %s\n", why.c_str());
    FUZZ_CHECK(why.empty(), "the first frame shows the first grid");

    const std::string frame = veldor::render_diff(second, front, caps(), term);
    // FUZZ_TRACE=1: the second frame's bytes, for reading a finding.
    static const bool trace = std::getenv("FUZZ_TRACE") != nullptr;
    if (trace) {
        for (const char ch : frame) {
            const auto b = static_cast<unsigned char>(ch);
            std::fprintf(stderr, b >= 0x20 && b < 0x7F ? "%c" : "\\x%02x", b);
        }
        std::fprintf(stderr, "\n");
    }
    emu.feed(frame);
    why = veldor::testing::mismatch(emu, second, term.height, term.width);
    if (!why.empty()) std::fprintf(stderr, "second frame: %s\n", why.c_str());
    FUZZ_CHECK(why.empty(), "the second frame shows the second grid");

    const std::string again = veldor::render_diff(second, front, caps(), term);
    FUZZ_CHECK(again.empty(), "drawing the grid already shown sends nothing");
    return 0;
}
