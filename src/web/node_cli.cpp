#include "web/node_cli.h"

#include <string.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_runner.h"
#include "cli/output_pieces.h"
#include "program_kit/usage.h"
#include "web/host.h"

namespace veldor::web {

namespace {

// PIPE_BUF of Linux, which WebAssembly's headers do not know.
constexpr std::size_t kPipeBuf = 4096;

cli::InputReader open_input(std::string_view file, std::string& why) {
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
}

}  // namespace

int run_node_subcommand(const char* program, const char* command, int count, char** args, bool stdout_closed) {
    if (count < 1 || std::strcmp(args[0], command) != 0) return -1;
    const std::vector<std::string> rest(args + 1, args + count);
    // Node puts /dev/null where a closed standard output was: the records
    // would vanish with status 0.
    int out_error = stdout_closed ? EBADF : 0;
    // A regular file: where the last whole record ends, to cut it back to.
    const double file_start = node_stdout_file_size();
    double whole = file_start, at = file_start;
    cli::FrontEnd front;
    // Straight to the descriptor, as the native programs write: a table of
    // millions of records passes through no byte-at-a-time stream. A signal
    // ends Node at once, between two writes: each is of whole records and
    // within what a pipe takes whole, so the output still ends with one.
    front.out = [&](std::string_view bytes) {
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
            throw cli::Stopped{};
        }
    };
    front.error = [](std::string_view bytes) { node_write(2, bytes.data(), bytes.size()); };
    front.open_input = open_input;
    front.output_error = [&] { return out_error; };
    front.progress = node_isatty(2) && !node_isatty(1);
    front.japanese = message_language_from_environment() == Language::Japanese;
    return cli::run_command(program, command, rest, front);
}

}  // namespace veldor::web
