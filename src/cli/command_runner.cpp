/*
 * Wraps a single command run in the services its front end supplies. It fills an Io whose
 * callbacks hold the run's name and the front end by reference, hands it to calc_command or
 * table_command, and turns the outcome into one exit status. A Stopped thrown inside the command
 * ends here as status 1, which a signal's status can still replace.
 */
#include "cli/command_runner.h"

#include <chrono>
#include <cstdio>

#include "cli/output_pieces.h"

namespace veldor::cli {

int run_command(std::string_view program, std::string_view command, std::span<const std::string> args,
                FrontEnd& front) {
    // Every line on standard error starts "veldor calc: ".
    std::string name(program);
    name += ' ';
    name.append(command);
    Io io;
    io.out = front.out;
    io.fault = [&](std::string_view line) {
        std::string whole = name;
        whole += ": ";
        whole.append(line);
        whole += '\n';
        front.error(whole);
    };
    io.open_input = front.open_input;
    io.japanese = front.japanese;
    // A progress line for a long run, not before it has taken a second.
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    if (front.progress) {
        io.progress = [&](std::uint64_t done, std::uint64_t total) {
            // Once a line has been shown the clock no longer matters: later calls redraw it, the
            // \r at its start going back over the line before.
            if (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
            shown = true;
            char line[160];
            const int n =
                total == 0
                    ? std::snprintf(line, sizeof line, "\r%s: %llu cases", name.c_str(),
                                    static_cast<unsigned long long>(done))
                    : std::snprintf(line, sizeof line, "\r%s: %llu of %llu cases (%d %%)", name.c_str(),
                                    static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                                    static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total)));
            // snprintf returns the length it needed, not what it wrote, so a longer line is cut to
            // the 159 characters that fit.
            if (n > 0)
                front.error(std::string_view(
                    line, static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1));
        };
    }
    int status = 0;
    try {
        status = command == "calc" ? calc_command(args, io) : table_command(args, io);
    } catch (const Stopped&) {
        status = 1;
    }
    if (shown) front.error("\r\033[K");
    // Asked before the write error, so a signal's status wins even when a write failed too.
    if (front.signal_status) {
        if (const int by_signal = front.signal_status(); by_signal >= 0) return by_signal;
    }
    if (const int e = front.output_error(); e != 0) {
        front.error(standard_output_fault(name, e));
        return 1;
    }
    return status;
}

}  // namespace veldor::cli
