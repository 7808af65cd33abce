// A 1,000,000-row table on the screen (screen_table_vs_plain_c: the
// yardstick writes to /dev/null) and printed to a file: the built mirtas, started
// headless with the keys of the table on its standard input (dumps to
// /dev/null), against veldor_plain_table, a plain C loop that computes the
// same rows, formats them with snprintf and writes them through a buffered
// stdio stream. Both are whole processes timed from fork to exit, run in
// turn within each iteration so that the machine's load falls on both
// alike; the counters give each one's mean and their ratio.
//
// Pipe: D = 0.3 m, n = 0.013; gradients I0 = 0.001 plus j x 0.000001 for
// j = 1 .. 1,000,000; Manning's formula.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench_support.h"

extern char** environ;

namespace veldor::bench {
namespace {

constexpr int kRows = 1000000;

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// mirtas: the pipe and the series, the table's key (9 paper, 7 screen),
// Manning, any key for the wait.
double run_mirtas(const std::string& dir, const std::string& printer, const char* table_key) {
    const std::string keys =
        "1\n0.3\n3\n0.001\n4\n" + std::to_string(kRows) + "\n5\n0.000001\n6\n0.013\n" + table_key + "\nMANN\nx";
    const auto t0 = std::chrono::steady_clock::now();
    Child c = spawn("mirtas", dir, printer, false);
    type(c, keys);
    if (finish(c) != 0) return -1;
    return seconds(t0);
}

double run_plain(const std::string& printer) {
    const std::string path = std::string(VELDOR_BIN_DIR) + "/veldor_plain_table";
    std::string rows = std::to_string(kRows);
    std::string out = printer;
    char* argv[] = {const_cast<char*>(path.c_str()), rows.data(), out.data(), nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return seconds(t0);
}

void table_vs_plain_c(benchmark::State& state, bool on_paper) {
    const std::string dir = scratch_dir();
    const std::string printer = dir + "/printer.txt";
    // On the screen the yardstick's rows go nowhere, as the screen's rows
    // (dumps to /dev/null) do.
    const std::string plain = on_paper ? dir + "/plain.txt" : std::string("/dev/null");
    const char* key = on_paper ? "9" : "7";
    double mirtas_total = 0, plain_total = 0;
    long long mirtas_bytes = 0, plain_bytes = 0;
    int rounds = 0;
    for (auto _ : state) {
        std::remove(printer.c_str());
        if (on_paper) std::remove(plain.c_str());
        // Alternate which goes first, so neither always finds a warm cache.
        double m = 0, p = 0;
        if (rounds % 2 == 0) {
            m = run_mirtas(dir, printer, key);
            p = run_plain(plain);
        } else {
            p = run_plain(plain);
            m = run_mirtas(dir, printer, key);
        }
        if (m < 0 || p < 0) {
            state.SkipWithError("a run failed");
            break;
        }
        mirtas_bytes = file_size(printer);
        plain_bytes = on_paper ? file_size(plain) : 0;
        mirtas_total += m;
        plain_total += p;
        ++rounds;
        state.SetIterationTime(m);
    }
    if (rounds > 0) {
        state.counters["mirtas_s"] = mirtas_total / rounds;
        state.counters["plain_c_s"] = plain_total / rounds;
        state.counters["ratio"] = mirtas_total / plain_total;
        state.counters["mirtas_bytes"] = static_cast<double>(mirtas_bytes);
        state.counters["plain_c_bytes"] = static_cast<double>(plain_bytes);
    }
    remove_tree(dir);
}
void printed_table_vs_plain_c(benchmark::State& state) { table_vs_plain_c(state, true); }
void screen_table_vs_plain_c(benchmark::State& state) { table_vs_plain_c(state, false); }
BENCHMARK(printed_table_vs_plain_c)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(screen_table_vs_plain_c)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
}  // namespace veldor::bench
