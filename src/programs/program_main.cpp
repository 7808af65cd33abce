#include "programs/program_main.h"

#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "posix/headless_backend.h"
#include "posix/printer_sink.h"
#include "posix/program_start.h"
#include "posix/terminal_backend.h"

#ifndef VELDOR_VERSION
#error "VELDOR_VERSION (the project's version) must be defined by the build"
#endif

namespace veldor {

namespace {

// The usage text. VELDOR takes no arguments, MIRTAS the values of its
// input screen: everything else is the screen's own dialogue.
std::string usage(const std::string& prog) {
    const bool veldor = prog == "veldor";
    std::string u = "Usage: " + prog + " [--help | --version]\n";
    if (!veldor) u += "       " + prog + " [NAME=VALUE...]\n";
    u += veldor ? "A full-screen desk calculator for the hydraulics of water pipes: formula\n"
                  "calculators and equivalent-pipe conversions (text in Japanese).\n"
                : "Full-screen tables of pipe velocity and flow by the Manning and Kutter\n"
                  "formulas over a series of gradients (text in Japanese).\n"
                  "\n"
                  "Values for the input screen, read as its number prompt reads them:\n"
                  "  D=  the pipe's inner diameter (m)    I0=  the first gradient (h/L)\n"
                  "  k=  the number of gradients          p=   the pitch between gradients\n"
                  "  n=  the roughness coefficient\n"
                  "for example: mirtas D=0.2 n=0.013\n";
    u += "\n"
         "Options:\n"
         "  -h, --help     this text\n"
         "  -V, --version  the program's name and version\n"
         "\n"
         "Keys:\n"
         "  F1-F10            the keys named on the label line; a click on a label too\n"
         "  Esc, then 1-9, 0  F1-F9, F10, when the digit follows within 1.5 s\n"
         "  Enter             ends a typed value; Backspace edits it\n"
         "  Ctrl-T            shows or hides the label line at a prompt\n"
         "  Ctrl-L            draws the screen again\n"
         "  Ctrl-C, Ctrl-\\    end the program; Ctrl-Z suspends it\n"
         "\n"
         "Environment:\n"
         "  VELDOR_PRINTER           where printed output goes: a file, or |command\n"
         "                           (default: veldor-printer.txt in the working directory)\n"
         "  VELDOR_PRINTER_ENCODING  shift_jis for Shift-JIS printed output (else UTF-8)\n"
         "  NO_COLOR                 set and not empty: no colours (reverse video stays)\n"
         "  TERM                     the terminal's type\n"
         "  LC_ALL, LC_CTYPE, LANG   the terminal's set: UTF-8, Shift-JIS or EUC-JP\n"
         "  VELDOR_AMBIGUOUS_WIDTH   1 or 2: the columns of ambiguous-width characters\n"
         "                           (else the terminal is asked)\n"
         "When standard input or output is not a terminal, keys are read from\n"
         "standard input and each screen is written to standard output as text.\n"
         "\n"
         "An error of a computation or of the printer shows its report and waits\n"
         "for a key; then the screen comes back with its values.\n"
         "\n"
         "Exit status: 0 at the end of the program, 1 when the input ends while an\n"
         "error report waits for its key (or after an error that ends the program),\n"
         "2 when the terminal cannot be used or the arguments are wrong,\n"
         "128 + N when ended by signal N.\n";
    return u;
}

// -h/--help and -V/--version answer and end; other arguments are the
// program's own, and one it does not take is a usage error. Returns the
// exit status, or -1 to go on with the program.
int answer_arguments(const char* name, int argc, char** argv, const ArgumentReader& read) {
    if (argc <= 1) return -1;
    std::string prog = name;
    for (char& c : prog) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const char* arg = argv[1];
    if (argc == 2 && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
        std::fputs(usage(prog).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-V") == 0)) {
        std::printf("%s %s\n", prog.c_str(), VELDOR_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string bad = arg;
    if (read && read(args, bad)) return -1;
    std::fprintf(stderr, "%s: unknown argument \"%s\"\n%s", prog.c_str(), bad.c_str(), usage(prog).c_str());
    return 2;
}

}  // namespace

int program_main(const char* name, int argc, char** argv, const Body& body, const ArgumentReader& read) {
    // Before anything is opened: a closed standard descriptor would be
    // taken by the next file opened (the printer file would get the dumps).
    open_standard_descriptors();
    if (const int status = answer_arguments(name, argc, argv, read); status >= 0) return status;
    // Where the other program is, fixed now: argv[0] may be a path relative
    // to the working directory at start.
    ExecStarter starter(program_directory("/proc/self/exe", argc > 0 ? argv[0] : nullptr));

    // A printer command or a dump reader that has gone away is a write
    // error to handle, not a reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    // A printer file at the size limit is a full disk (error 27), not a
    // reason to die with the terminal in raw mode.
    std::signal(SIGXFSZ, SIG_IGN);

    std::unique_ptr<Backend> backend;
    // The signal pipe, for waits outside the keyboard (a printer command's
    // pipe): the printer sink is to wait on it.
    Interrupts* interrupts = nullptr;
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
        try {
            std::unique_ptr<TerminalBackend> terminal = TerminalBackend::open(STDIN_FILENO, STDOUT_FILENO);
            interrupts = terminal.get();
            backend = std::move(terminal);
        } catch (const TerminalRefused& r) {
            std::fprintf(stderr, "%s: %s\n", name, r.message.c_str());
            return 2;
        }
    } else {
        std::unique_ptr<HeadlessBackend> headless = std::make_unique<HeadlessBackend>(STDIN_FILENO, STDOUT_FILENO);
        interrupts = headless.get();
        backend = std::move(headless);
    }

    PrinterNotes notes;
    int status = 0;
    std::string cause;
    {
        Console con(*backend, printer_opener(printer_setting_from_environment(), interrupts, &notes), starter, name);
        status = con.run_program(body);
        cause = con.report_cause();
    }
    backend.reset();

    // Ended at an error report: what failed, and why, is told again here,
    // on a plain line, once the terminal is the user's again.
    std::string program = name;
    for (char& c : program) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (status == 1 && !cause.empty()) std::fprintf(stderr, "%s: %s\n", program.c_str(), cause.c_str());
    for (const std::string& note : notes.left_running) std::fprintf(stderr, "%s: %s\n", program.c_str(), note.c_str());

    if (status > 128) {
        // Ended by a signal: end the same way, so the caller sees it.
        std::signal(status - 128, SIG_DFL);
        std::raise(status - 128);
    }
    return status;
}

}  // namespace veldor
