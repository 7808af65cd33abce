// The terminal's description, read through terminfo.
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
//   civis/cnorm  cursor hidden while a frame that changes several lines is
//                drawn, so it does not run across the screen; optional
//   rep          a run of one character sent once with its count, where that
//                is shorter; optional
//   el           a changed line end that is all blank becomes one clear to
//                end of line, on terminals with bce only (the rest clear in
//                the default background, not black); blanks the key-label
//                line at the end
//   am, xenl     a terminal that wraps at once on its last column must not
//                get its bottom right cell written, or it scrolls
//   hc, gn       hardcopy and generic types cannot be driven
//   kf1..kf10    the description's function-key strings, for the decoder
//   u7           the cursor position request, once at the start to learn the
//                width of ambiguous-width characters; optional
//   lines, cols  the size when the terminal cannot be asked
// Never sent: smcup/rmcup (the program's last screen must stay visible after
// it ends) and smkx/rmkx (function keys send the same either way on the
// terminals in use, and the decoder knows both forms).
//
// Padding ($<..>) is stripped instead of going through tputs: terminal
// emulators need none, and tputs would sleep or send NULs for cursor
// addresses that are expanded once and kept.
//
// kmous tells that the terminal reports the mouse; the SGR form of the xterm
// reports is then turned on (see terminal_backend.cpp).

#include "posix/terminfo.h"

#include <algorithm>
#include <vector>

// Last: term.h defines a macro for every capability's long name (lines,
// columns, tab, bell, ...), which must not reach the headers above.
#include <term.h>

namespace veldor {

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

TermDescription load_term(const std::string& term, int fd) {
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

    TermDescription d;
    TermCaps& caps = d.caps;
    // tiparm needs only the capability's string, not the description.
    caps.set_addresses([cup = std::string(cup)](int row, int col) { return param_cap(cup.c_str(), row, col); });

    caps.clear = plain_cap("clear");
    if (caps.clear.empty()) {
        // Home and clear to the end of the screen do the same.
        const std::string ed = plain_cap("ed");
        caps.clear = caps.move(0, 0) + ed;
    }
    caps.sgr0 = plain_cap("sgr0");
    caps.rev = plain_cap("rev");
    caps.blink = plain_cap("blink");
    caps.civis = plain_cap("civis");
    caps.cnorm = plain_cap("cnorm");
    caps.el = plain_cap("el");
    d.input.position_request = plain_cap("u7");
    if (const char* rep = raw_cap("rep")) {
        // What follows the character itself, for every count of a line; kept
        // only where it is the same whatever the character.
        std::vector<std::string> after(TermCaps::kGridColumns + 1);
        bool plain = true;
        for (int n = 2; n <= TermCaps::kGridColumns && plain; ++n) {
            const std::string a = param_cap(rep, 'A', n);
            const std::string b = param_cap(rep, 'B', n);
            plain = a.size() > 1 && a[0] == 'A' && b[0] == 'B' && a.substr(1) == b.substr(1);
            after[static_cast<std::size_t>(n)] = plain ? a.substr(1) : std::string();
        }
        if (plain) caps.repeat = std::move(after);
    }

    const int colours = tigetnum("colors");
    const char* setaf = raw_cap("setaf");
    const char* setab = raw_cap("setab");
    const char* setf = raw_cap("setf");
    const char* setb = raw_cap("setb");
    if (colours >= 8) {
        for (std::size_t i = 0; i < 8; ++i) {
            if (setaf != nullptr && setab != nullptr) {
                caps.fg[i] = param_cap(setaf, kAnsiColour[i]);
                caps.bg[i] = param_cap(setab, kAnsiColour[i]);
            } else if (setf != nullptr && setb != nullptr) {
                caps.fg[i] = param_cap(setf, static_cast<int>(i));
                caps.bg[i] = param_cap(setb, static_cast<int>(i));
            }
        }
    }
    caps.auto_margin = tigetflag("am") > 0;
    caps.newline_glitch = tigetflag("xenl") > 0;
    caps.erase_in_colour = tigetflag("bce") > 0;
    d.input.mouse = raw_cap("kmous") != nullptr;
    caps.height = std::max(0, tigetnum("lines"));
    caps.width = std::max(0, tigetnum("cols"));

    for (int k = 1; k <= 10; ++k) {
        const std::string name = "kf" + std::to_string(k);
        const std::string seq = plain_cap(name.c_str());
        if (!seq.empty()) d.input.function_keys.emplace_back(seq, k);
    }
    return d;
}

TermCaps load_term_caps(const std::string& term, int fd) { return load_term(term, fd).caps; }

}  // namespace veldor
