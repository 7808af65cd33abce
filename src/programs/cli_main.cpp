// The machine side of the command line: standard output and error, the
// input file, the progress line. Everything else is cli/.
#include "programs/cli_main.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "programs/usage.h"

namespace veldor {

namespace {

// A signal that ends the run (Ctrl-C, a hang-up, a termination): noted
// here and acted on between two pieces of output, so that the records
// already begun are written whole before the program ends by it.
volatile std::sig_atomic_t g_ending_signal = 0;
extern "C" void note_signal(int sig) { g_ending_signal = sig; }
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Whole writes to standard output; a failed write ends the run with status
// 1 after the records already written, which are whole.
struct Output {
    bool failed = false;
    void write(std::string_view bytes) {
        while (!failed && !bytes.empty()) {
            const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;  // the rest of the piece still goes out
                failed = true;
                return;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
};

struct Stopped {};

std::optional<std::string> read_file(std::string_view name, std::string& why) {
    std::FILE* f = name == "-" ? stdin : std::fopen(std::string(name).c_str(), "rb");
    if (f == nullptr) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool bad = std::ferror(f) != 0;
    if (bad) why = std::strerror(errno);
    if (f != stdin) std::fclose(f);
    if (bad) return std::nullopt;
    return text;
}

}  // namespace

int run_subcommand(const char* program, const char* command, int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], command) != 0) return -1;
    // A reader that has gone away is a failed write, not a reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (const int sig : kEndingSignals) ::sigaction(sig, &action, nullptr);
    const std::vector<std::string> args(argv + 2, argv + argc);
    Output output;
    cli::Io io;
    io.out = [&](std::string_view bytes) {
        output.write(bytes);
        if (output.failed || g_ending_signal != 0) throw Stopped{};
    };
    io.fault = [&](std::string_view line) { std::fprintf(stderr, "%s %s: %.*s\n", program, command, static_cast<int>(line.size()), line.data()); };
    io.read_input = read_file;
    io.japanese = message_language(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")) ==
                  Language::Japanese;
    // A progress line for a long run, only where a person watches standard
    // error and the records go elsewhere.
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    if (::isatty(STDERR_FILENO) && !::isatty(STDOUT_FILENO)) {
        io.progress = [&](std::uint64_t done, std::uint64_t total) {
            if (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
            shown = true;
            std::fprintf(stderr, "\r%s %s: %llu of %llu cases (%d %%)", program, command,
                         static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                         static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total)));
        };
    }
    int status = 0;
    try {
        status = std::strcmp(command, "calc") == 0 ? cli::calc_command(args, io) : cli::table_command(args, io);
    } catch (const Stopped&) {
        status = 1;
    }
    if (shown) std::fputs("\r\033[K", stderr);
    if (const int sig = g_ending_signal; sig != 0) {
        // Ended as the signal would have ended it, so the caller sees it.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return 128 + sig;
    }
    if (output.failed) {
        std::fprintf(stderr, "%s %s: standard output: %s\n", program, command, std::strerror(errno));
        return 1;
    }
    return status;
}

}  // namespace veldor
