/*
 * Turns the arguments of a headless run into text and an exit status, without printing or exiting
 * itself. answer_arguments picks between running on, an answer for standard output and a usage
 * error. It calls usage_text for both the help answer and the error, so the two show the same
 * text. Nothing is kept between calls.
 */
#include "web/node_arguments.h"

#include <cstring>

#ifndef VELDOR_VERSION
#error "VELDOR_VERSION (the project's version) must be defined by the build"
#endif

namespace veldor::web {

// Byte for byte the native programs' text (node_compare checks it), so that
// a script reads the same answer from either edition.
std::string usage_text(std::string_view prog) {
    // An exact, case-sensitive match: any other name gets the table program's description, while
    // the Usage line still shows the name as given.
    const bool veldor = prog == "veldor";
    std::string u = "Usage: " + std::string(prog) + " [--help | --version]\n";
    u += veldor ? "A full-screen desk calculator for the hydraulics of water pipes: formula\n"
                  "calculators and equivalent-pipe conversions (text in Japanese).\n"
                : "Full-screen tables of pipe velocity and flow by the Manning and Kutter\n"
                  "formulas over a series of gradients (text in Japanese).\n";
    u += "\n"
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
         "Exit status: 0 at the end of the program, 1 after an error report,\n"
         "2 when the terminal cannot be used or the arguments are wrong,\n"
         "128 + N when ended by signal N.\n";
    return u;
}

ArgumentAnswer answer_arguments(std::string_view prog, int count, char** args) {
    // The only case that yields -1. It also keeps args[0] from being read when there are no
    // arguments.
    if (count <= 0) return {-1, {}, {}};
    const char* arg = args[0];
    // The option must stand alone: "--help x" has a count of 2, so it passes by both option tests
    // and ends with status 2.
    if (count == 1 && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0))
        return {0, usage_text(prog), {}};
    if (count == 1 && (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-V") == 0))
        return {0, std::string(prog) + " " + VELDOR_VERSION + "\n", {}};
    // Only the first argument is quoted, even when a later one is the surplus: "--version x"
    // reports "--version" as unknown. The help text follows the message in err, and out stays
    // empty.
    return {2, {}, std::string(prog) + ": unknown argument \"" + arg + "\"\n" + usage_text(prog)};
}

}  // namespace veldor::web
