// The programs as a terminal user gets them: run on a pseudo-terminal of
// 80 x 25 (TERM=xterm-256color), typed at, and the bytes the terminal
// receives counted.
//
//   FrameBytes     the flow screen with D = 0.3 entered and 0.005 typed at
//                  the prompt of I: the bytes of the frame that Enter
//                  sends (enter_frame), of a key that changes nothing
//                  (cursor up: no_change), and of the full repaint that
//                  Ctrl-L sends (repaint). Each key's bytes are all that
//                  arrives until the terminal has been quiet for 300 ms.
//   TableFrames    mirtas' screen table of 1,000,000 rows, whole process
//                  from start to exit: in the terminal, with its frames at
//                  most 30 a second (frames_on), against the same keys in
//                  headless mode, which writes the screen only at the waits
//                  (frames_off). The two runs alternate, so that both see
//                  the same machine; the figures are medians of five, with
//                  the bytes the terminal received in all (terminal_bytes).
//
// VELDOR_BASELINE_BIN=<dir of another build's programs> adds that build's
// figures (baseline_*: its frame bytes, its table in the terminal), measured
// in the same run, interleaved.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"

namespace veldor::bench {
namespace {

struct PtyChild {
    pid_t pid = -1;
    int master = -1;
};

PtyChild spawn_on_pty(const std::string& bin_dir, const std::string& program, const std::string& dir) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    PtyChild c;
    c.pid = ::forkpty(&c.master, nullptr, nullptr, &ws);
    if (c.pid < 0) throw std::runtime_error("forkpty");
    if (c.pid == 0) {
        const std::string path = bin_dir + "/" + program;
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("VELDOR_PRINTER", (dir + "/printer.txt").c_str(), 1);
        ::unsetenv("NO_COLOR");
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        ::execv(path.c_str(), argv);
        ::_exit(127);
    }
    ::fcntl(c.master, F_SETFL, ::fcntl(c.master, F_GETFL) | O_NONBLOCK);
    return c;
}

// Everything the terminal receives until it has been quiet for quiet_ms.
std::size_t drain(int master, int quiet_ms) {
    std::size_t total = 0;
    char buf[65536];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, quiet_ms) <= 0) return total;
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return total;  // EIO: the program has ended
        total += static_cast<std::size_t>(n);
    }
}

void send_keys(int master, const std::string& keys) {
    std::size_t done = 0;
    while (done < keys.size()) {
        const ssize_t n = ::write(master, keys.data() + done, keys.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            drain(master, 1);  // the program's output must flow for it to read on
    }
}

int end_child(PtyChild& c) {
    ::kill(c.pid, SIGTERM);
    drain(c.master, 50);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    ::close(c.master);
    return status;
}

struct FrameFigures {
    std::size_t enter_frame = 0;
    std::size_t no_change = 0;
    std::size_t repaint = 0;
    std::size_t ctrl_l = 0;
};

FrameFigures frame_bytes(const std::string& bin_dir, const std::string& dir) {
    constexpr int kQuietMs = 300;
    PtyChild c = spawn_on_pty(bin_dir, "veldor", dir);
    drain(c.master, kQuietMs);
    for (const char* keys : {"\x1bOP", "\x1bOP", "0.3", "\r", "\x1bOR", "0.005"}) {
        send_keys(c.master, keys);
        drain(c.master, kQuietMs);
    }
    FrameFigures f;
    send_keys(c.master, "\r");
    f.enter_frame = drain(c.master, kQuietMs);
    send_keys(c.master, "\x1b[A");
    f.no_change = drain(c.master, kQuietMs);
    // A repaint forced by the window's size (SIGWINCH), which both the
    // program and a baseline without Ctrl-L do: out to 81 columns and back.
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 81;
    ::ioctl(c.master, TIOCSWINSZ, &ws);
    drain(c.master, kQuietMs);
    ws.ws_col = 80;
    ::ioctl(c.master, TIOCSWINSZ, &ws);
    f.repaint = drain(c.master, kQuietMs);
    send_keys(c.master, "\x0c");
    f.ctrl_l = drain(c.master, kQuietMs);
    end_child(c);
    return f;
}

void FrameBytes(benchmark::State& state) {
    const std::string dir = scratch_dir();
    const char* baseline = std::getenv("VELDOR_BASELINE_BIN");
    FrameFigures now;
    FrameFigures before;
    for (auto _ : state) {
        now = frame_bytes(VELDOR_BIN_DIR, dir);
        if (baseline != nullptr) before = frame_bytes(baseline, dir);
    }
    remove_tree(dir);
    state.counters["enter_frame"] = static_cast<double>(now.enter_frame);
    state.counters["no_change"] = static_cast<double>(now.no_change);
    state.counters["repaint"] = static_cast<double>(now.repaint);
    state.counters["ctrl_l"] = static_cast<double>(now.ctrl_l);
    if (baseline != nullptr) {
        state.counters["baseline_enter_frame"] = static_cast<double>(before.enter_frame);
        state.counters["baseline_no_change"] = static_cast<double>(before.no_change);
        state.counters["baseline_repaint"] = static_cast<double>(before.repaint);
    }
}
BENCHMARK(FrameBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

// ===== The table with and without frames =====

constexpr int kTableRows = 1000000;

// The pipe and the series, the table, its wait, then F10 to veldor and F10
// there: both programs end.
std::string table_keys() {
    return "1\r0.3\r3\r0.001\r4\r" + std::to_string(kTableRows) + "\r5\r0.000001\r6\r0.013\r7\rMANN\rx10\r10\r";
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct TerminalRun {
    double seconds = 0;
    std::size_t bytes = 0;  // all the terminal received
};

TerminalRun table_in_terminal(const std::string& bin_dir, const std::string& dir) {
    const auto t0 = std::chrono::steady_clock::now();
    PtyChild c = spawn_on_pty(bin_dir, "mirtas", dir);
    send_keys(c.master, table_keys());
    TerminalRun run;
    for (;;) {
        run.bytes += drain(c.master, 100);
        int status = 0;
        if (::waitpid(c.pid, &status, WNOHANG) == c.pid) break;
    }
    run.seconds = seconds_since(t0);
    ::close(c.master);
    return run;
}

double table_headless(const std::string& dir) {
    const auto t0 = std::chrono::steady_clock::now();
    Child c = spawn("mirtas", dir, dir + "/printer.txt", false);
    std::string keys = table_keys();
    std::replace(keys.begin(), keys.end(), '\r', '\n');
    type(c, keys);
    finish(c);
    return seconds_since(t0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void TableFrames(benchmark::State& state) {
    const std::string dir = scratch_dir();
    const char* baseline = std::getenv("VELDOR_BASELINE_BIN");
    std::vector<double> on;
    std::vector<double> off;
    std::vector<double> bytes;
    std::vector<double> before;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            off.push_back(table_headless(dir));
            const TerminalRun run = table_in_terminal(VELDOR_BIN_DIR, dir);
            on.push_back(run.seconds);
            bytes.push_back(static_cast<double>(run.bytes));
            if (baseline != nullptr) before.push_back(table_in_terminal(baseline, dir).seconds);
        }
    }
    remove_tree(dir);
    state.counters["frames_on_s"] = median(on);
    state.counters["frames_off_s"] = median(off);
    state.counters["slower_pct"] = 100.0 * (median(on) / median(off) - 1.0);
    state.counters["terminal_bytes"] = median(bytes);
    if (baseline != nullptr) state.counters["baseline_terminal_s"] = median(before);
    state.counters["rows"] = kTableRows;
}
BENCHMARK(TableFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veldor::bench
