#include "web/node_cli.h"

#include <string.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "programs/usage.h"
#include "web/host.h"

namespace veldor::web {

namespace {

// What the native programs write for a fault, on standard error whole.
void error_line(const std::string& line) { node_write(2, line.data(), line.size()); }

struct Stopped {};

}  // namespace

int run_node_subcommand(const char* program, const char* command, int count, char** args) {
    if (count < 1 || std::strcmp(args[0], command) != 0) return -1;
    const std::vector<std::string> rest(args + 1, args + count);
    const std::string name = std::string(program) + " " + command;
    int out_error = 0;
    cli::Io io;
    // Straight to the descriptor, as the native programs write: a table of
    // millions of records passes through no byte-at-a-time stream.
    io.out = [&](std::string_view bytes) {
        if (out_error == 0) out_error = node_write(1, bytes.data(), bytes.size());
        if (out_error != 0) throw Stopped{};
    };
    io.fault = [&](std::string_view line) { error_line(name + ": " + std::string(line) + "\n"); };
    io.japanese = message_language(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")) ==
                  Language::Japanese;
    io.read_input = [](std::string_view file, std::string& why) -> std::optional<std::string> {
        std::string text;
        if (const int e = node_read_file(std::string(file).c_str(), text)) {
            why = ::strerror(e);
            return std::nullopt;
        }
        return text;
    };
    // A progress line for a long run, only where a person watches standard
    // error and the records go elsewhere.
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    if (node_isatty(2) && !node_isatty(1)) {
        io.progress = [&](std::uint64_t done, std::uint64_t total) {
            if (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
            shown = true;
            char line[160];
            const int n = std::snprintf(line, sizeof line, "\r%s: %llu of %llu cases (%d %%)", name.c_str(),
                                        static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                                        static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total)));
            if (n > 0) node_write(2, line, static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1);
        };
    }
    int status = 0;
    try {
        status = std::strcmp(command, "calc") == 0 ? cli::calc_command(rest, io) : cli::table_command(rest, io);
    } catch (const Stopped&) {
        status = 1;
    }
    if (shown) error_line("\r\033[K");
    if (out_error != 0) {
        error_line(name + ": standard output: " + ::strerror(out_error) + "\n");
        return 1;
    }
    return status;
}

}  // namespace veldor::web
