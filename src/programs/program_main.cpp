#include "programs/program_main.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "posix/headless_backend.h"
#include "posix/printer_sink.h"
#include "posix/program_start.h"
#include "posix/terminal_backend.h"

namespace veldor {

int program_main(const char* name, int argc, char** argv, void (*body)(Console&)) {
    // Before anything is opened: a closed standard descriptor would be
    // taken by the next file opened (the printer file would get the dumps).
    open_standard_descriptors();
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
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
        try {
            backend = TerminalBackend::open(STDIN_FILENO, STDOUT_FILENO);
        } catch (const TerminalRefused& r) {
            std::fprintf(stderr, "%s: %s\n", name, r.message.c_str());
            return 2;
        }
    } else {
        backend = std::make_unique<HeadlessBackend>(STDIN_FILENO, STDOUT_FILENO);
    }

    int status = 0;
    {
        Console con(*backend, printer_opener(printer_setting_from_environment()), starter, name);
        try {
            try {
                body(con);
            } catch (const Error& e) {
                // The programs dispatch their errors themselves; one that
                // still got here ends the program the same way.
                con.report_error(e);
            }
        } catch (const ProgramExit& e) {
            status = e.status;
        }
    }
    backend.reset();
    if (status > 128) {
        // Ended by a signal: end the same way, so the caller sees it.
        std::signal(status - 128, SIG_DFL);
        std::raise(status - 128);
    }
    return status;
}

}  // namespace veldor
