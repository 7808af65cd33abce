#include "web/node_cli.h"

#include <string.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/output_pieces.h"
#include "programs/usage.h"
#include "web/host.h"

namespace veldor::web {

namespace {

// What the native programs write for a fault, on standard error whole.
void error_line(const std::string& line) { node_write(2, line.data(), line.size()); }

struct Stopped {};

// PIPE_BUF of Linux, which WebAssembly's headers do not know.
constexpr std::size_t kPipeBuf = 4096;

}  // namespace

int run_node_subcommand(const char* program, const char* command, int count, char** args, bool stdout_closed) {
    if (count < 1 || std::strcmp(args[0], command) != 0) return -1;
    const std::vector<std::string> rest(args + 1, args + count);
    const std::string name = std::string(program) + " " + command;
    // Node puts /dev/null where a closed standard output was: the records
    // would vanish with status 0.
    int out_error = stdout_closed ? EBADF : 0;
    // A regular file: where the last whole record ends, to cut it back to.
    const double file_start = node_stdout_file_size();
    double whole = file_start, at = file_start;
    cli::Io io;
    // Straight to the descriptor, as the native programs write: a table of
    // millions of records passes through no byte-at-a-time stream. A signal
    // ends Node at once, between two writes: each is of whole records and
    // within what a pipe takes whole, so the output still ends with one.
    io.out = [&](std::string_view bytes) {
        while (out_error == 0 && !bytes.empty()) {
            const std::size_t n = cli::record_aligned(bytes, kPipeBuf);
            out_error = node_write(1, bytes.data(), n);
            if (out_error == 0) {
                at += static_cast<double>(n);
                whole = at;
            } else {
                // The records of the chunk that went out whole are kept.
                const std::size_t done = node_written_before_fault();
                const std::size_t end = bytes.substr(0, done).rfind('\n');
                at += static_cast<double>(done);
                if (end != std::string_view::npos) whole += static_cast<double>(end + 1);
            }
            bytes.remove_prefix(n);
        }
        if (out_error != 0) {
            if (file_start >= 0) node_stdout_cut_back(whole, at);
            throw Stopped{};
        }
    };
    io.fault = [&](std::string_view line) { error_line(name + ": " + std::string(line) + "\n"); };
    io.japanese =
        message_language(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")) == Language::Japanese;
    io.open_input = [](std::string_view file, std::string& why) -> cli::InputReader {
        const int fd = node_input_open(std::string(file).c_str());
        if (fd < 0) {
            why = ::strerror(-fd);
            return {};
        }
        const std::shared_ptr<int> owned(new int(fd), [](int* p) {
            node_input_close(*p);
            delete p;
        });
        return [owned](std::string& text, std::string& fault) {
            char buf[65536];
            const long n = node_input_read(*owned, buf, sizeof buf);
            if (n < 0) {
                fault = ::strerror(static_cast<int>(-n));
                return false;
            }
            text.append(buf, static_cast<std::size_t>(n));
            return true;
        };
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
            const int n =
                total == 0
                    ? std::snprintf(line, sizeof line, "\r%s: %llu cases", name.c_str(),
                                    static_cast<unsigned long long>(done))
                    : std::snprintf(line, sizeof line, "\r%s: %llu of %llu cases (%d %%)", name.c_str(),
                                    static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                                    static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total)));
            if (n > 0)
                node_write(2, line,
                           static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1);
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
