#include "programs/program_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/output_pieces.h"
#include "console/sjis.h"
#include "console/text_encoding.h"
#include "posix/history_file.h"
#include "posix/printer_sink.h"
#include "posix/program_start.h"
#include "posix/terminal_backend.h"
#include "posix/terminal_setup.h"
#include "program_kit/headless_backend.h"
#include "program_kit/program_names.h"
#include "program_kit/usage.h"
#include "terminal/terminal_encoding.h"

#ifndef VELDOR_VERSION
#error "VELDOR_VERSION (the project's version) must be defined by the build"
#endif

namespace veldor {

namespace {

// The usage in the locale's character set: Japanese written as UTF-8 is
// unreadable on a Shift-JIS or EUC-JP terminal. Through the model's
// Shift-JIS, as the screens go out.
std::string in_locale_charset(const std::string& utf8) {
    const TextEncoding encoding = terminal_encoding_from_locale();
    if (encoding == TextEncoding::Utf8) return utf8;
    const std::string sjis = sjis::from_utf8(utf8);
    if (encoding == TextEncoding::ShiftJis) return sjis;
    // Line ends and ASCII as they are; every other character as the
    // terminal renderer writes it for that set.
    std::string euc;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        if (b < 0x80) {
            euc += static_cast<char>(b);
        } else if (sjis::is_lead(b) && i + 1 < sjis.size()) {
            append_encoded(euc, encoding, Cell{b, static_cast<unsigned char>(sjis[++i])}, true);
        } else {
            append_encoded(euc, encoding, Cell{b}, false);
        }
    }
    return euc;
}

// -h/--help and -V/--version answer and end; other arguments are the
// program's own, and one it does not take is a usage error. Returns the
// exit status, or -1 to go on with the program.
int answer_arguments(const char* name, int argc, char** argv, const ArgumentReader& read, bool stdout_closed) {
    const std::string prog = lower_case(name);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const Language language = message_language_from_environment();
    const ArgumentAnswer answer = veldor::answer_arguments(prog, args, read, VELDOR_VERSION, language);
    if (answer.status < 0) return -1;
    const auto shown = [language](const std::string& text) {
        return language == Language::Japanese ? in_locale_charset(text) : text;
    };
    std::fputs(shown(answer.err).c_str(), stderr);
    errno = stdout_closed ? EBADF : 0;
    std::fputs(shown(answer.out).c_str(), stdout);
    if (!answer.out.empty() && (std::fflush(stdout) != 0 || stdout_closed)) {
        // The text is lost: say so, on the one line a failed write gets.
        std::fputs(cli::standard_output_fault(prog, errno != 0 ? errno : EIO).c_str(), stderr);
        return 1;
    }
    return answer.status;
}

}  // namespace

int program_main(const char* name, int argc, char** argv, const Body& body, const ArgumentReader& read) {
    // Before anything is opened: a closed standard descriptor would be
    // taken by the next file opened (the printer file would get the dumps).
    const bool stdout_closed = ::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
    open_standard_descriptors();
    if (const int status = answer_arguments(name, argc, argv, read, stdout_closed); status >= 0) return status;
    // Where the other program is, fixed now: argv[0] may be a path relative
    // to the working directory at start.
    const std::string directory = program_directory("/proc/self/exe", argc > 0 ? argv[0] : nullptr);
    ExecStarter starter(directory);

    // A printer command or a dump reader that has gone away is a write
    // error to handle, not a reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    // A printer file at the size limit is a full disk (error 27), not a
    // reason to die with the terminal in raw mode.
    std::signal(SIGXFSZ, SIG_IGN);

    std::unique_ptr<Backend> backend;
    bool keys_from_script = false;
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
        keys_from_script = true;
    }
    const std::unique_ptr<HistoryStore> history = history_store_from_environment(keys_from_script);

    PrinterNotes notes;
    int status = 0;
    std::string cause;
    PrinterSetting printer = printer_setting_from_environment();
    printer.program_dir = directory;  // where the PDF writer is looked for first
    printer.title = lower_case(name) + " " VELDOR_VERSION;
    {
        Console con(*backend, printer_opener(std::move(printer), interrupts, &notes), starter, name);
        con.set_history_store(*history);
        status = con.run_program(body);
        cause = con.report_cause();
    }
    backend.reset();

    // Ended at an error report: what failed, and why, is told again here,
    // on a plain line, once the terminal is the user's again.
    std::fputs(end_of_run_lines(lower_case(name), status, cause, notes.left_running).c_str(), stderr);

    if (status > 128) {
        // Ended by a signal: end the same way, so the caller sees it.
        std::signal(status - 128, SIG_DFL);
        std::raise(status - 128);
    }
    return status;
}

}  // namespace veldor
