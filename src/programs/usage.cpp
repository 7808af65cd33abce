/*
 * Builds the help text and decides what the arguments lead to, writing to no stream itself: the
 * caller gets a status with the texts for standard output and standard error. A status of -1
 * carries no text and lets the program start. The help text serves both as the answer to a help
 * request, with status 0, and as the tail of a refusal, with status 2, so a change to it shows in
 * both places.
 */
#include "programs/usage.h"

#include "console/safe_text.h"

namespace veldor {

// VELDOR takes no arguments, MIRTAS the values of its input screen:
// everything else is the screen's own dialogue.
std::string usage_text(std::string_view prog_name) {
    const std::string prog(prog_name);
    // The match is exact, so the name has to come in lower case, as program_main passes it:
    // "VELDOR" would get the text for the tables.
    const bool veldor = prog == "veldor";
    std::string u = "Usage: " + prog + " [--help | --version]\n";
    if (!veldor) u += "       " + prog + " [NAME=VALUE...]\n";
    u += veldor ? "       veldor calc NAME QTY=VALUE... [options]  (see veldor calc --help)\n"
                : "       mirtas table manning|kutter D=VALUE n=VALUE... [options]  (see mirtas table --help)\n";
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

ArgumentAnswer answer_arguments(std::string_view prog, std::span<const std::string> args,
                                const ArgumentReader& read, std::string_view version) {
    if (args.empty()) return {-1, {}, {}};
    const std::string& arg = args.front();
    // Help and version count only when they stand alone: `mirtas --help D=0.2` has two arguments,
    // falls through both tests and goes to the reader whole.
    if (args.size() == 1 && (arg == "--help" || arg == "-h")) return {0, usage_text(prog), {}};
    if (args.size() == 1 && (arg == "--version" || arg == "-V"))
        return {0, std::string(prog) + " " + std::string(version) + "\n", {}};
    // Set before the reader is called, so that it stands when there is no reader or when the
    // reader refuses without writing a reason. It names the first argument, even if a later one is
    // at fault.
    std::string why = "unknown argument \"" + shown_safely(arg, 200) + "\"";
    // An empty reader tests false, so a program without one refuses whatever gets this far.
    if (read && read(args, why)) return {-1, {}, {}};
    // The reason comes first, on a line of its own, with the usage after it: `veldor: unknown
    // argument "x"`.
    return {2, {}, std::string(prog) + ": " + why + "\n" + usage_text(prog)};
}

}  // namespace veldor
