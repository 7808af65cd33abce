// The terminal console.
//
// Link: pkg-config module `ncursesw` (only its terminfo layer is used:
// setupterm, tigetstr, tigetnum, tigetflag, tiparm, del_curterm; libtinfo
// alone would do). No curses screen is ever made (no initscr/newterm).
//
// Capabilities used, and why:
//   cup          cursor addressing; required, a terminal without it is refused
//   clear        once at the start and on a full repaint (resize, resume)
//   sgr0         attributes off before reverse or blinking is switched off,
//                and before the console goes back to the system
//   setaf/setab  colour on a black background; setf/setb when a description
//                has only those (their colour order is the screen's own)
//   rev, blink   colour bits 8 and 16; without rev, reverse video is the
//                colour swapped by hand
//   civis/cnorm  cursor hidden while a frame is drawn, so it does not run
//                across the screen; optional
//   el           a changed line end that is all blank becomes one clear to
//                end of line, on terminals with bce only (the rest clear in
//                the default background, not black); blanks the key-label
//                line at the end
//   am, xenl     a terminal that wraps at once on its last column must not
//                get its bottom right cell written, or it scrolls
//   hc, gn       hardcopy and generic types cannot be driven
//   kf1..kf10    the description's function-key strings, for the decoder
//   lines, cols  the size when the terminal cannot be asked
// Never sent: smcup/rmcup (the program's last screen must stay visible after
// it ends) and smkx/rmkx (function keys send the same either way on the
// terminals in use, and the decoder knows both forms).
//
// Padding ($<..>) is stripped instead of going through tputs: terminal
// emulators need none, and tputs would sleep or send NULs for every cursor
// address that is expanded in advance.

#include "console/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "console/error.h"
#include "console/screen_text.h"
#include "console/sjis.h"

// Last: term.h defines a macro for every capability's long name (lines,
// columns, tab, bell, ...), which must not reach the headers above.
#include <term.h>

namespace veldor {

// ===== Code point widths =====

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// East Asian Wide and Fullwidth: what terminals draw two columns wide.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   // Hangul Jamo leading consonants
    {0x2329, 0x232A},   // angle brackets
    {0x2E80, 0x303E},   // CJK radicals, Kangxi radicals, CJK symbols and punctuation
    {0x3041, 0x33FF},   // kana, Bopomofo, Hangul compatibility Jamo, enclosed CJK, CJK compatibility
    {0x3400, 0x4DBF},   // CJK extension A
    {0x4E00, 0x9FFF},   // CJK unified ideographs
    {0xA000, 0xA4CF},   // Yi
    {0xA960, 0xA97F},   // Hangul Jamo extended A
    {0xAC00, 0xD7A3},   // Hangul syllables
    {0xF900, 0xFAFF},   // CJK compatibility ideographs
    {0xFE10, 0xFE19},   // vertical forms
    {0xFE30, 0xFE6F},   // CJK compatibility forms, small form variants
    {0xFF00, 0xFF60},   // fullwidth forms
    {0xFFE0, 0xFFE6},   // fullwidth signs
    {0x1F300, 0x1F64F}, // pictographs, emoticons
    {0x1F900, 0x1F9FF}, // supplemental pictographs
    {0x20000, 0x2FFFD}, // CJK extensions B-F
    {0x30000, 0x3FFFD}, // CJK extension G
};

constexpr Range kZero[] = {
    {0x0300, 0x036F},  // combining diacritics
    {0x200B, 0x200F},  // zero width space, joiners, marks
    {0x20D0, 0x20FF},  // combining marks for symbols
    {0x3099, 0x309A},  // combining kana voicing marks
    {0xFE00, 0xFE0F},  // variation selectors
};

template <std::size_t N>
bool in(const Range (&table)[N], char32_t cp) {
    return std::any_of(std::begin(table), std::end(table), [cp](const Range& r) { return cp >= r.first && cp <= r.last; });
}

}  // namespace

int terminal_width(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
    if (in(kZero, cp)) return 0;
    return in(kWide, cp) ? 2 : 1;
}

// ===== Terminal description =====

namespace {

std::string strip_padding(const char* s) {
    std::string out;
    for (const char* p = s; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* q = p + 2;
            while ((*q >= '0' && *q <= '9') || *q == '.' || *q == '*' || *q == '/') ++q;
            if (*q == '>') {
                p = q;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

const char* raw_cap(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return nullptr;
    return s;
}

std::string plain_cap(const char* name) {
    const char* s = raw_cap(name);
    return s == nullptr ? std::string() : strip_padding(s);
}

std::string param_cap(const char* s, int a, int b = 0) {
    const char* r = tiparm(s, a, b);
    return r == nullptr ? std::string() : strip_padding(r);
}

// ANSI numbers the colours red before blue; the screen counts blue first.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TermCaps TermCaps::load(const std::string& term, int fd) {
    if (term.empty()) throw TerminalRefused{"TERM is not set; a terminal with cursor addressing is needed"};
    if (term == "dumb") throw TerminalRefused{"TERM is \"dumb\"; a terminal with cursor addressing is needed"};
    int status = 0;
    if (setupterm(term.c_str(), fd, &status) != 0) {  // 0 is OK
        if (status == -1) throw TerminalRefused{"the terminfo database cannot be found (TERM=" + term + ")"};
        throw TerminalRefused{"no terminfo entry for terminal type \"" + term + "\""};
    }
    // The description is needed only here: everything is expanded now.
    struct Release {
        ~Release() { del_curterm(cur_term); }
    } release;

    if (tigetflag("hc") > 0 || tigetflag("gn") > 0)
        throw TerminalRefused{"terminal type \"" + term + "\" cannot be driven (hardcopy or generic)"};
    const char* cup = raw_cap("cup");
    if (cup == nullptr) throw TerminalRefused{"terminal type \"" + term + "\" has no cursor addressing"};

    TermCaps caps;
    caps.cup_.reserve(kGridRows * kGridColumns);
    for (int row = 0; row < kGridRows; ++row)
        for (int col = 0; col < kGridColumns; ++col) caps.cup_.push_back(param_cap(cup, row, col));

    caps.clear = plain_cap("clear");
    if (caps.clear.empty()) {
        // Home and clear to the end of the screen do the same.
        const std::string ed = plain_cap("ed");
        caps.clear = caps.cup_[0] + ed;
    }
    caps.sgr0 = plain_cap("sgr0");
    caps.rev = plain_cap("rev");
    caps.blink = plain_cap("blink");
    caps.civis = plain_cap("civis");
    caps.cnorm = plain_cap("cnorm");
    caps.el = plain_cap("el");

    const int colours = tigetnum("colors");
    const char* setaf = raw_cap("setaf");
    const char* setab = raw_cap("setab");
    const char* setf = raw_cap("setf");
    const char* setb = raw_cap("setb");
    if (colours >= 8) {
        for (int i = 0; i < 8; ++i) {
            if (setaf != nullptr && setab != nullptr) {
                caps.fg[i] = param_cap(setaf, kAnsiColour[i]);
                caps.bg[i] = param_cap(setab, kAnsiColour[i]);
            } else if (setf != nullptr && setb != nullptr) {
                caps.fg[i] = param_cap(setf, i);
                caps.bg[i] = param_cap(setb, i);
            }
        }
    }
    caps.auto_margin = tigetflag("am") > 0;
    caps.newline_glitch = tigetflag("xenl") > 0;
    caps.erase_in_colour = tigetflag("bce") > 0;
    caps.height = std::max(0, tigetnum("lines"));
    caps.width = std::max(0, tigetnum("cols"));

    for (int k = 1; k <= 10; ++k) {
        const std::string name = "kf" + std::to_string(k);
        const std::string seq = plain_cap(name.c_str());
        if (!seq.empty()) caps.function_keys.emplace_back(seq, k);
    }
    return caps;
}

// ===== Drawing =====

namespace {

// Never equal to a cell of the model (colours are 0-31): marks a terminal
// cell whose content is not known.
constexpr Cell kUnknown{0, 0, 0xFF, CellKind::Symbol};

constexpr int kCols = Screen::kColumns;

// The terminal attributes one colour index needs.
struct Pen {
    int fg;
    int bg;
    bool rev;
    bool blink;
    friend bool operator==(const Pen&, const Pen&) = default;
};

Pen pen_for(int colour, const TermCaps& caps) {
    const ColourParts p = colour_parts(colour);
    if (!p.reverse || !caps.rev.empty()) return {p.base, 0, p.reverse, p.blink};
    return {0, p.base, false, p.blink};  // reverse by hand
}

// What one drawn unit covers: one cell, or the two cells of a full-width
// character. stored is what front records for it: an orphaned half of a
// full-width character is drawn, and recorded, as a blank. So front holds a
// WideLeft only together with its WideRight, exactly where the terminal shows
// a two-column character, and a unit that writes over one half of such a
// character always finds the other half changed too: it is drawn in the same
// pass, and the terminal's erasing of that half does no harm.
struct Unit {
    int cells;
    Cell stored[2];
};

Unit unit_at(const Screen& m, int r, int c) {
    const Cell& a = m.cell(r + 1, c + 1);
    if (a.kind == CellKind::WideLeft && c + 1 < kCols) {
        const Cell& b = m.cell(r + 1, c + 2);
        if (b.kind == CellKind::WideRight && b.b0 == a.b0 && b.b1 == a.b1) return {2, {a, b}};
    }
    if (a.kind == CellKind::WideLeft || a.kind == CellKind::WideRight) return {1, {Cell{' ', 0, a.colour, CellKind::Half}, {}}};
    return {1, {a, {}}};
}

// Bars joined by the pad: a fraction bar must stay one unbroken line.
bool joins_horizontally(char32_t cp) { return cp == U'\u2500' || cp == U'\u2501' || cp == U'\u2015' || cp == U'\u2550'; }

void append_text(std::string& out, const Unit& u) {
    const Cell& a = u.stored[0];
    if (u.cells == 2) {
        const char32_t cp = sjis::to_unicode(a.b0, a.b1);
        const int w = (cp == 0 || cp == U'\uFFFD') ? 0 : terminal_width(cp);
        if (w == 2) {
            sjis::append_utf8(out, cp);
        } else if (w == 1) {
            // Two columns on the screen, one on most terminals: the pad keeps
            // everything to the right of it in its column.
            sjis::append_utf8(out, cp);
            if (joins_horizontally(cp)) sjis::append_utf8(out, cp);
            else out += ' ';
        } else {
            out += "  ";
        }
        return;
    }
    char32_t cp = 0;
    if (a.kind == CellKind::Symbol) cp = control_symbol(a.b0);
    else if (a.b0 < 0x80) cp = a.b0;
    else cp = sjis::to_unicode(a.b0, 0);
    if (cp != 0 && terminal_width(cp) == 1) sjis::append_utf8(out, cp);
    else out += ' ';
}

// Builds one frame: tracks the terminal's cursor and attributes so that only
// what changes is sent.
class Painter {
public:
    Painter(const TermCaps& caps, TermSize size, Front& front)
        : caps_(caps), size_(size), front_(front), row_(front.cursor_row), col_(front.cursor_col) {}

    std::string out;
    bool drew = false;

    void start() {
        if (!drew) out += caps_.civis;
        drew = true;
    }

    void go(int r, int c) {
        if (row_ == r && col_ == c) return;
        const std::string& address = caps_.move(r, c);
        // A few unchanged characters in the pen in force are cheaper to
        // send again than a cursor address.
        if (row_ == r && col_ >= 0 && col_ < c && static_cast<std::size_t>(c - col_) < address.size() && pen_) {
            std::string again;
            for (int i = col_; i < c; ++i) {
                const Cell& f = front_.cells[static_cast<std::size_t>(r * kCols + i)];
                if (f.kind != CellKind::Half || f.b0 < 0x20 || f.b0 >= 0x7F || f.colour > 31 || pen_for(f.colour, caps_) != *pen_) {
                    again.clear();
                    break;
                }
                again += static_cast<char>(f.b0);
            }
            if (!again.empty()) {
                out += again;
                col_ = c;
                return;
            }
        }
        out += address;
        row_ = r;
        col_ = c;
    }

    void pen(int colour) {
        const Pen want = pen_for(colour, caps_);
        if (pen_ && *pen_ == want) return;
        if (!pen_ || (pen_->rev && !want.rev) || (pen_->blink && !want.blink)) {
            // Reverse and blinking have no off switch of their own.
            out += caps_.sgr0;
            out += caps_.fg[want.fg];
            out += caps_.bg[want.bg];
            if (want.rev) out += caps_.rev;
            if (want.blink) out += caps_.blink;
        } else {
            if (want.fg != pen_->fg) out += caps_.fg[want.fg];
            if (want.bg != pen_->bg) out += caps_.bg[want.bg];
            if (want.rev && !pen_->rev) out += caps_.rev;
            if (want.blink && !pen_->blink) out += caps_.blink;
        }
        pen_ = want;
    }

    // The cursor moved on by n columns after text.
    void advance(int n) {
        col_ += n;
        // On the last column the terminal's cursor waits to wrap: where it
        // is depends on the terminal, so the next write addresses it.
        if (col_ >= size_.width) row_ = col_ = -1;
    }

    void rest(int r, int c) {
        if (row_ != r || col_ != c) {
            out += caps_.move(r, c);
            row_ = r;
            col_ = c;
        }
        if (drew) out += caps_.cnorm;
        front_.cursor_row = r;
        front_.cursor_col = c;
    }

private:
    const TermCaps& caps_;
    TermSize size_;
    Front& front_;
    int row_;
    int col_;
    std::optional<Pen> pen_;  // not known at the start of a frame
};

}  // namespace

void Front::invalidate(int rows) {
    cells.assign(static_cast<std::size_t>(rows) * kCols, kUnknown);
    cursor_row = -1;
    cursor_col = -1;
}

std::string render_diff(const Screen& model, Front& front, const TermCaps& caps, TermSize size) {
    const int rows = model.rows();
    if (front.cells.size() != static_cast<std::size_t>(rows) * kCols) front.invalidate(rows);
    if (size.height < 1 || size.width < 1) return {};
    const int shown_rows = std::min(rows, size.height);
    const int shown_cols = std::min(kCols, size.width);
    auto at = [&front](int r, int c) -> Cell& { return front.cells[static_cast<std::size_t>(r * kCols + c)]; };

    Painter p(caps, size, front);
    for (int r = 0; r < shown_rows; ++r) {
        for (int c = 0; c < kCols;) {
            const Unit u = unit_at(model, r, c);
            bool same = true;
            for (int i = 0; i < u.cells; ++i) same = same && at(r, c + i) == u.stored[i];
            if (same) {
                c += u.cells;
                continue;
            }
            if (c + u.cells > shown_cols) break;  // beyond a narrowed terminal: stays pending
            // A blank rest of the line is one clear to end of line.
            const Cell& first = u.stored[0];
            if (u.cells == 1 && first.kind == CellKind::Half && first.b0 == ' ' && (first.colour & 24) == 0 && !caps.el.empty() &&
                caps.erase_in_colour && size.width <= kCols) {
                bool blank_rest = true;
                int differing = 0;
                for (int i = c; i < kCols && blank_rest; ++i) {
                    blank_rest = model.cell(r + 1, i + 1) == first;
                    if (i < shown_cols && at(r, i) != first) ++differing;
                }
                if (blank_rest && differing > static_cast<int>(caps.el.size())) {
                    p.start();
                    p.go(r, c);
                    p.pen(first.colour);
                    p.out += caps.el;
                    for (int i = c; i < shown_cols; ++i) at(r, i) = first;
                    break;
                }
            }
            // A terminal that wraps at once scrolls when its bottom right
            // cell is written: leave that cell alone.
            if (caps.auto_margin && !caps.newline_glitch && r == size.height - 1 && c + u.cells == size.width) break;

            p.start();
            p.go(r, c);
            p.pen(first.colour);
            append_text(p.out, u);
            for (int i = 0; i < u.cells; ++i) at(r, c + i) = u.stored[i];
            p.advance(u.cells);
            c += u.cells;
        }
    }
    const int cursor_row = std::clamp(model.cursor_row() - 1, 0, shown_rows - 1);
    const int cursor_col = std::clamp(model.cursor_col() - 1, 0, shown_cols - 1);
    p.rest(cursor_row, cursor_col);
    return std::move(p.out);
}

// ===== Signals =====
// The handlers only write the signal's number to a pipe; the backend reads
// it wherever it waits and does the work there.

namespace {

volatile std::sig_atomic_t g_wake_fd = -1;

extern "C" void on_signal(int signo) {
    const int saved = errno;
    const auto b = static_cast<unsigned char>(signo);
    if (g_wake_fd >= 0) {
        const ssize_t n = ::write(g_wake_fd, &b, 1);  // a full pipe already holds a wake-up
        (void)n;
    }
    errno = saved;
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t kSignalCount = std::size(kSignals);
struct sigaction g_old_actions[kSignalCount];
bool g_installed[kSignalCount];

void install_handler(std::size_t i) {
    struct sigaction sa{};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a wait returns at once and looks at the pipe
    sigaction(kSignals[i], &sa, nullptr);
}

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int ms_until(long long deadline) { return static_cast<int>(std::clamp(deadline - now_ms(), 0LL, 1LL << 30)); }

constexpr int kAgain = -2;                 // read_byte: nothing there after all
constexpr int kFollowUpMs = 50;            // a key's later bytes come at once; a lone Esc waits no longer
constexpr int kPollMs = 100;               // poll_key: idle wait, so the program's loop does not spin
constexpr int kPauseMs = 1500;             // the guard pause

}  // namespace

// ===== Taking over the terminal =====

namespace {

TermSize ask_size(int out_fd, int in_fd) {
    for (int fd : {out_fd, in_fd}) {
        winsize ws{};
        if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) return {ws.ws_row, ws.ws_col};
    }
    return {0, 0};
}

}  // namespace

std::unique_ptr<TerminalBackend> TerminalBackend::open(int in_fd, int out_fd) {
    const char* term = std::getenv("TERM");
    TermCaps caps = TermCaps::load(term == nullptr ? "" : term, out_fd);
    TermSize size = ask_size(out_fd, in_fd);
    if (size.height == 0) size = {caps.height, caps.width};
    if (size.width < kCols || size.height < 20) {
        throw TerminalRefused{"the terminal is " + std::to_string(size.width) + " columns by " + std::to_string(size.height) +
                              " lines; at least 80 columns and 20 lines are needed"};
    }
    termios saved{};
    if (::tcgetattr(in_fd, &saved) != 0) throw TerminalRefused{"standard input is not a terminal"};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw TerminalRefused{"cannot make the signal pipe"};

    const int rows = size.height >= 25 ? 25 : 20;
    std::unique_ptr<TerminalBackend> b(new TerminalBackend(in_fd, out_fd, std::move(caps), size, rows, saved));
    b->pipe_[0] = fds[0];
    b->pipe_[1] = fds[1];
    b->take_over();
    return b;
}

TerminalBackend::TerminalBackend(int in_fd, int out_fd, TermCaps caps, TermSize size, int rows, const termios& saved)
    : in_(in_fd),
      out_(out_fd),
      caps_(std::move(caps)),
      size_(size),
      rows_(rows),
      saved_(saved),
      decoder_(caps_.function_keys),
      model_(rows) {}

TerminalBackend::~TerminalBackend() {
    try {
        restore();
    } catch (...) {
    }
    if (g_wake_fd == pipe_[1]) g_wake_fd = -1;
    for (int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

void TerminalBackend::take_over() {
    install_handlers();
    enter_raw_mode();
    query_size();
    active_ = true;
    repaint();
}

// Characters one at a time, no echo; Ctrl-C and Ctrl-Z still signal. The
// terminal driver's input queue is never flushed (no TCSAFLUSH): keys typed
// ahead belong to whoever reads next, also the program started in our place.
void TerminalBackend::enter_raw_mode() {
    termios t = saved_;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    while (::tcsetattr(in_, TCSADRAIN, &t) != 0 && errno == EINTR) {
    }
}

void TerminalBackend::install_handlers() {
    g_wake_fd = pipe_[1];
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (g_installed[i]) continue;
        sigaction(kSignals[i], nullptr, &g_old_actions[i]);
        // A signal the caller ignores stays ignored (nohup, no job control).
        const int sig = kSignals[i];
        if (g_old_actions[i].sa_handler == SIG_IGN && sig != SIGWINCH && sig != SIGCONT) continue;
        install_handler(i);
        g_installed[i] = true;
    }
}

void TerminalBackend::remove_handlers() {
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (!g_installed[i]) continue;
        sigaction(kSignals[i], &g_old_actions[i], nullptr);
        g_installed[i] = false;
    }
}

void TerminalBackend::query_size() {
    const TermSize s = ask_size(out_, in_);
    if (s.height > 0) size_ = s;
}

// ===== Terminal update =====

void TerminalBackend::send(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    int stalls = 0;
    while (left > 0) {
        const ssize_t n = ::write(out_, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++stalls <= 50) {
            pollfd q{out_, POLLOUT, 0};
            ::poll(&q, 1, 100);
            continue;
        }
        return;  // the terminal is gone (hangup): nothing more to show
    }
}

void TerminalBackend::update(const Screen& screen) {
    model_ = screen;
    if (!active_) return;
    const std::string frame = render_diff(model_, front_, caps_, size_);
    if (!frame.empty()) send(frame);
}

void TerminalBackend::repaint() {
    front_.invalidate(rows_);
    send(caps_.sgr0 + caps_.clear + render_diff(model_, front_, caps_, size_));
}

void TerminalBackend::show(const Screen& screen, Moment /*moment*/) { update(screen); }

// ===== Keys =====

int TerminalBackend::read_byte() {
    unsigned char b = 0;
    for (;;) {
        const ssize_t n = ::read(in_, &b, 1);
        if (n == 1) return b;
        if (n == 0) return -1;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kAgain;
        return -1;
    }
}

int TerminalBackend::next(bool follow_up) {
    if (follow_up) {
        // Signals wait in the pipe until the next wait for a key.
        const long long deadline = now_ms() + kFollowUpMs;
        for (;;) {
            pollfd p{in_, POLLIN, 0};
            const int n = ::poll(&p, 1, ms_until(deadline));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return -1;
            const int b = read_byte();
            if (b != kAgain) return b;
        }
    }
    for (;;) {
        pollfd p[2] = {{pipe_[0], POLLIN, 0}, {in_, POLLIN, 0}};
        const int n = ::poll(p, 2, polling_ ? ms_until(poll_deadline_ms_) : -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if ((p[0].revents & POLLIN) != 0) {
            handle_signals();
            continue;
        }
        if (p[1].revents != 0) {
            const int b = read_byte();
            if (b == kAgain) continue;
            // A hangup closes the input and signals at about the same time:
            // the signal, if it is there, is the better account of the end.
            // Without ICANON a terminal reads nothing only when it has hung
            // up, and the SIGHUP often comes later (after the session
            // leader's end) or not at all: end as the hangup would.
            if (b < 0) {
                handle_signals();
                if (active_) {
                    restore();
                    throw ProgramExit{128 + SIGHUP};
                }
            }
            return b;
        }
        if (n == 0) {
            timed_out_ = true;
            return -1;
        }
    }
}

Key TerminalBackend::next_key(const Screen& screen) {
    update(screen);
    polling_ = false;
    return decoder_.decode(*this);
}

std::optional<Key> TerminalBackend::poll_key(const Screen& screen) {
    update(screen);
    polling_ = true;
    timed_out_ = false;
    poll_deadline_ms_ = now_ms() + kPollMs;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{polling_};
    Key k = decoder_.decode(*this);
    if (k.kind == KeyKind::End && timed_out_) return std::nullopt;
    return k;
}

void TerminalBackend::pause() {
    const long long deadline = now_ms() + kPauseMs;
    for (;;) {
        const int left = ms_until(deadline);
        if (left <= 0) return;
        pollfd p{pipe_[0], POLLIN, 0};
        const int n = ::poll(&p, 1, left);
        if (n < 0 && errno != EINTR) return;
        if (n > 0) handle_signals();
    }
}

// ===== Signal handling =====

namespace {

struct Pending {
    int end = 0;  // the first of SIGINT, SIGTERM, SIGHUP
    bool stop = false;
    bool cont = false;
    bool resize = false;
};

void drain(int fd, Pending& p) {
    unsigned char buf[64];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) {
            switch (buf[i]) {
                case SIGINT:
                case SIGTERM:
                case SIGHUP:
                    if (p.end == 0) p.end = buf[i];
                    break;
                case SIGTSTP: p.stop = true; break;
                case SIGCONT: p.cont = true; break;
                case SIGWINCH: p.resize = true; break;
                default: break;
            }
        }
    }
}

}  // namespace

void TerminalBackend::handle_signals() {
    Pending p;
    drain(pipe_[0], p);
    if (!active_) return;  // the terminal is the system's again; these came too late
    if (p.end != 0) {
        restore();
        throw ProgramExit{128 + p.end};
    }
    if (p.stop) {
        stop_process();
        Pending after;  // what came while stopped: at least the SIGCONT
        drain(pipe_[0], after);
        if (after.end != 0) {
            restore();
            throw ProgramExit{128 + after.end};
        }
    }
    if (p.stop || p.cont) enter_raw_mode();
    if (p.stop || p.cont || p.resize) {
        query_size();
        repaint();
    }
}

// Ctrl-Z: give the terminal back as the shell expects it, stop, and take it
// again when continued.
void TerminalBackend::stop_process() {
    std::string out = caps_.sgr0;
    out += caps_.move(std::min(rows_, size_.height) - 1, 0);
    out += "\r\n";  // the shell's job message goes below the grid
    out += caps_.cnorm;
    send(out);
    while (::tcsetattr(in_, TCSADRAIN, &saved_) != 0 && errno == EINTR) {
    }
    const std::size_t tstp = static_cast<std::size_t>(std::find(std::begin(kSignals), std::end(kSignals), SIGTSTP) - std::begin(kSignals));
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, nullptr);
    ::raise(SIGTSTP);
    // Continued.
    if (g_installed[tstp]) install_handler(tstp);
}

// ===== Hand-back =====

void TerminalBackend::restore() {
    if (!active_) return;
    active_ = false;
    std::string out = caps_.sgr0;
    // The key labels are the console's own display, which goes back to the
    // system: blank their line.
    const int label = rows_ - 1;
    if (label < size_.height) {
        out += caps_.move(label, 0);
        if (!caps_.el.empty()) {
            out += caps_.el;
        } else {
            int n = std::min(kCols, size_.width);
            if (label == size_.height - 1 && caps_.auto_margin && !caps_.newline_glitch && n == size_.width) --n;
            out.append(static_cast<std::size_t>(n), ' ');
        }
    }
    // The shell continues on the cursor's line: the program's last words
    // stay above it.
    out += caps_.move(std::clamp(model_.cursor_row() - 1, 0, std::min(rows_, size_.height) - 1), 0);
    out += caps_.cnorm;
    send(out);  // after a hangup this fails; the rest must still happen
    while (::tcsetattr(in_, TCSADRAIN, &saved_) != 0 && errno == EINTR) {
    }
    remove_handlers();
    front_.invalidate(rows_);
}

void TerminalBackend::resume(const Screen& screen) {
    model_ = screen;
    if (active_) {
        update(screen);
        return;
    }
    take_over();
}

}  // namespace veldor
