// Start-up: from starting the built program to its first prompt.
//
// The program is started as a child process with its standard input a pipe
// that stays open and empty, so it runs headless and stops at its first
// prompt; the time runs from fork to the moment the whole first screen dump
// has been read back (VELDOR: the main menu; MIRTAS: its input screen). It
// includes fork, exec, the dynamic loader and the console set-up, but not
// the drawing on a terminal, which the redraw benchmarks measure in bytes.
#include <benchmark/benchmark.h>

#include <chrono>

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

}  // namespace
}  // namespace veldor::bench
