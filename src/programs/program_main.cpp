#include "programs/program_main.h"

#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "posix/headless_backend.h"
#include "posix/printer_sink.h"
#include "posix/program_start.h"
#include "posix/terminal_backend.h"

namespace veldor {

int program_main(const char* name, void (*body)(Console&)) {
    // A printer command or a dump reader that has gone away is a write
    // error to handle, not a reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    // A printer file at the size limit is a full disk (error 27), not a
    // reason to die with the terminal in raw mode.
    std::signal(SIGXFSZ, SIG_IGN);

    std::unique_ptr<Backend> backend;
    Interrupts* interrupts = nullptr;  // headless: signals keep their default actions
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
        backend = std::make_unique<HeadlessBackend>(STDIN_FILENO, STDOUT_FILENO);
    }

    ExecStarter starter;
    PrinterNotes notes;
    int status = 0;
    {
        Console con(*backend, printer_opener(printer_setting_from_environment(), interrupts, &notes), starter, name);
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

    // The screen's report says only which error; what failed, and why, is
    // told here, on a plain line, once the terminal is the user's again.
    std::string program = name;
    for (char& c : program) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (status == 1 && !notes.fault.empty()) std::fprintf(stderr, "%s: %s\n", program.c_str(), notes.fault.c_str());
    for (const std::string& note : notes.left_running) std::fprintf(stderr, "%s: %s\n", program.c_str(), note.c_str());

    if (status > 128) {
        // Ended by a signal: end the same way, so the caller sees it.
        std::signal(status - 128, SIG_DFL);
        std::raise(status - 128);
    }
    return status;
}

}  // namespace veldor
