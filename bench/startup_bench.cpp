// Start-up: from starting the built program to its first prompt, alone and
// against /bin/true.
//
// The program is started as a child process with its standard input a pipe
// that stays open and empty, so it runs headless and stops at its first
// prompt; the time runs from fork to the moment the whole first screen dump
// has been read back (VELDOR: the main menu; MIRTAS: its input screen). It
// includes fork, exec, the dynamic loader and the console set-up, but not
// the drawing on a terminal, which the redraw benchmarks measure in bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"

namespace veldor::bench {
namespace {

void StartupToFirstPrompt(benchmark::State& state, const char* program) {
    const std::string dir = scratch_dir();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Child c = spawn(program, dir, dir + "/printer.txt", true);
        const bool dumped = read_first_dump(c);
        const auto t1 = std::chrono::steady_clock::now();
        const int status = finish(c);  // end of input ends the program
        if (!dumped || status != 0) {
            state.SkipWithError("the program did not reach its first prompt");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    remove_tree(dir);
}

BENCHMARK_CAPTURE(StartupToFirstPrompt, veldor_main_menu, "veldor")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartupToFirstPrompt, mirtas_input_screen, "mirtas")->UseManualTime()->Unit(benchmark::kMillisecond);

// Start-up against /bin/true, side by side and interleaved: each round
// starts /bin/true, VELDOR and MIRTAS one after the other (and the two
// programs of another build too, when VELDOR_BENCH_BEFORE names its bin
// folder), so that the load of a shared machine falls on all of them alike.
// /bin/true is timed from fork until it has ended and been waited for, the
// programs until their first dump has been read. The counters are medians
// over the rounds, in milliseconds, and each program's median over that of
// /bin/true (the `_x_true` counters).
void StartupAgainstTrue(benchmark::State& state) {
    struct Entrant {
        std::string name;
        std::string program;
        bool dumps;
        std::vector<double> ms;
    };
    std::vector<Entrant> entrants = {{"true", "/bin/true", false, {}}, {"veldor", "veldor", true, {}}, {"mirtas", "mirtas", true, {}}};
    if (const char* before = std::getenv("VELDOR_BENCH_BEFORE"); before != nullptr && *before == '/') {
        entrants.push_back({"veldor_before", std::string(before) + "/veldor", true, {}});
        entrants.push_back({"mirtas_before", std::string(before) + "/mirtas", true, {}});
    }
    const std::string dir = scratch_dir();
    for (auto _ : state) {
        double round = 0;
        for (Entrant& e : entrants) {
            const auto t0 = std::chrono::steady_clock::now();
            Child c = spawn(e.program, dir, dir + "/printer.txt", true);
            const bool dumped = !e.dumps || read_first_dump(c);
            if (!e.dumps) finish(c);
            const auto t1 = std::chrono::steady_clock::now();
            const int status = e.dumps ? finish(c) : 0;
            if (!dumped || status != 0) {
                state.SkipWithError(("did not reach its first prompt: " + e.program).c_str());
                remove_tree(dir);
                return;
            }
            const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
            e.ms.push_back(ms);
            round += ms;
        }
        state.SetIterationTime(round / 1000);
    }
    remove_tree(dir);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double true_ms = median(entrants[0].ms);
    for (const Entrant& e : entrants) {
        const double m = median(e.ms);
        state.counters[e.name + "_ms"] = m;
        if (&e != &entrants[0] && true_ms > 0) state.counters[e.name + "_x_true"] = m / true_ms;
    }
}

BENCHMARK(StartupAgainstTrue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
}  // namespace veldor::bench
