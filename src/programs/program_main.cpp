#include "programs/program_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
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
#include "programs/usage.h"

#ifndef VELDOR_VERSION
#error "VELDOR_VERSION (the project's version) must be defined by the build"
#endif

namespace veldor {

namespace {

// -h/--help and -V/--version answer and end; other arguments are the
// program's own, and one it does not take is a usage error. Returns the
// exit status, or -1 to go on with the program.
int answer_arguments(const char* name, int argc, char** argv, const ArgumentReader& read, bool stdout_closed) {
    std::string prog = name;
    for (char& c : prog) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const ArgumentAnswer answer = veldor::answer_arguments(prog, args, read, VELDOR_VERSION);
    if (answer.status < 0) return -1;
    std::fputs(answer.err.c_str(), stderr);
    errno = stdout_closed ? EBADF : 0;
    std::fputs(answer.out.c_str(), stdout);
    if (!answer.out.empty() && (std::fflush(stdout) != 0 || stdout_closed)) {
        // The text is lost: say so, on the one line a failed write gets.
        std::fprintf(stderr, "%s: standard output: %s\n", prog.c_str(), std::strerror(errno != 0 ? errno : EIO));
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
