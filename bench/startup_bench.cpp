// Start-up: from starting the built program to its first prompt, alone,
// against /bin/true and against a static C program writing the same bytes.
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
#include <cstdio>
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
// One program of an interleaved start-up race, and its times.
struct Entrant {
    std::string name;
    std::string program;
    bool dumps;  // timed until its first dump has been read; else until it has ended
    std::vector<double> ms;
};

// Every round starts each entrant once, one after the other. False (the
// benchmark skipped with the reason) when one did not do its part.
bool race(benchmark::State& state, std::vector<Entrant>& entrants, const std::string& dir, bool empty_input = false) {
    for (auto _ : state) {
        double round = 0;
        for (Entrant& e : entrants) {
            const auto t0 = std::chrono::steady_clock::now();
            Child c = spawn(e.program, dir, dir + "/printer.txt", e.dumps, empty_input);
            const bool dumped = !e.dumps || read_first_dump(c);
            if (!e.dumps) finish(c);
            const auto t1 = std::chrono::steady_clock::now();
            const int status = e.dumps ? finish(c) : 0;
            if (!dumped || status != 0) {
                state.SkipWithError(("did not reach its first prompt: " + e.program).c_str());
                return false;
            }
            const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
            e.ms.push_back(ms);
            round += ms;
        }
        state.SetIterationTime(round / 1000);
    }
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void StartupAgainstTrue(benchmark::State& state) {
    std::vector<Entrant> entrants = {
        {"true", "/bin/true", false, {}}, {"veldor", "veldor", true, {}}, {"mirtas", "mirtas", true, {}}};
    if (const char* before = std::getenv("VELDOR_BENCH_BEFORE"); before != nullptr && *before == '/') {
        entrants.push_back({"veldor_before", std::string(before) + "/veldor", true, {}});
        entrants.push_back({"mirtas_before", std::string(before) + "/mirtas", true, {}});
    }
    const std::string dir = scratch_dir();
    const bool ran = race(state, entrants, dir);
    remove_tree(dir);
    if (!ran) return;
    const double true_ms = median(entrants[0].ms);
    for (const Entrant& e : entrants) {
        const double m = median(e.ms);
        state.counters[e.name + "_ms"] = m;
        if (&e != &entrants[0] && true_ms > 0) state.counters[e.name + "_x_true"] = m / true_ms;
    }
}

BENCHMARK(StartupAgainstTrue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// Everything the built program writes when its input has already ended.
std::string all_output_of(const std::string& program) {
    const std::string cmd = std::string(VELDOR_BIN_DIR) + "/" + program + " </dev/null 2>/dev/null";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return {};
    std::string all;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
    ::pclose(p);
    return all;
}

// Each program's median and its median over its C program's: the entrants
// come in pairs, the C program first.
void count_against_c(benchmark::State& state, const std::vector<Entrant>& entrants) {
    for (std::size_t i = 0; i + 1 < entrants.size(); i += 2) {
        const double c_ms = median(entrants[i].ms);
        const double ms = median(entrants[i + 1].ms);
        state.counters[entrants[i].name + "_ms"] = c_ms;
        state.counters[entrants[i + 1].name + "_ms"] = ms;
        if (c_ms > 0) state.counters[entrants[i + 1].name + "_x_c"] = ms / c_ms;
    }
}

// Start-up against a static C program that writes the same first dump: the
// program's first screen, read from the built program once, compiled into a
// C program (cc -O2 -static) that writes it with one write and ends. Each
// round starts the C program, VELDOR, then the C program of MIRTAS's screen
// and MIRTAS, each timed from fork until its whole first dump has been read;
// medians, and each program's median over its C program's (`_x_c`).
std::string first_dump_of(const std::string& program) {
    const std::string all = all_output_of(program);
    // "\f\n" and 25 lines
    if (all.compare(0, 2, "\f\n") != 0) return {};
    std::size_t end = 2;
    for (int line = 0; line < 25 && end != std::string::npos; ++line) {
        end = all.find('\n', end);
        if (end != std::string::npos) ++end;
    }
    return end == std::string::npos ? std::string() : all.substr(0, end);
}

std::string build_writer(const std::string& dir, const std::string& name, const std::string& bytes,
                         const std::string& link = "-static") {
    const std::string c = dir + "/" + name + ".c";
    const std::string exe = dir + "/" + name;
    std::FILE* f = std::fopen(c.c_str(), "w");
    if (f == nullptr) return {};
    std::fprintf(f, "#include <unistd.h>\nstatic const unsigned char b[] = {");
    for (const char ch : bytes) std::fprintf(f, "%u,", static_cast<unsigned>(static_cast<unsigned char>(ch)));
    std::fprintf(f, "};\nint main(void) { return write(1, b, sizeof b) == (long)sizeof b ? 0 : 1; }\n");
    std::fclose(f);
    const std::string cmd = "cc -O2 " + link + " -o " + exe + " " + c;
    return std::system(cmd.c_str()) == 0 ? exe : std::string();
}

void StartupAgainstStaticC(benchmark::State& state) {
    const std::string dir = scratch_dir();
    std::vector<Entrant> entrants;
    for (const char* program : {"veldor", "mirtas"}) {
        const std::string writer = build_writer(dir, std::string(program) + "_c", first_dump_of(program));
        if (writer.empty()) {
            state.SkipWithError("cannot build the static C program of the first dump (cc -static)");
            remove_tree(dir);
            return;
        }
        entrants.push_back({std::string(program) + "_c", writer, true, {}});
        entrants.push_back({program, program, true, {}});
    }
    const bool ran = race(state, entrants, dir);
    remove_tree(dir);
    if (!ran) return;
    count_against_c(state, entrants);
}

BENCHMARK(StartupAgainstStaticC)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// The whole process with empty input, as a script or a hand-over sees it:
// from fork until the program has written everything it writes for an
// input that ends at once and has been waited for, against a C program
// linked the same way (static or dynamic, as the built program is) that
// writes the same bytes with one write. Interleaved round by round; medians
// and each program's median over its C program's (`_x_c`).
//
// The link of the built program, as cc's options: "-static-pie", "-static"
// (with the build's start object, where it has one) or "" (dynamic).
std::string link_of(const std::string& program) {
    const std::string headers = "readelf -hlW " + std::string(VELDOR_BIN_DIR) + "/" + program + " 2>/dev/null";
    if (std::system((headers + " | grep -q INTERP").c_str()) == 0) return "";
    if (std::system((headers + " | grep -q 'Type: *DYN'").c_str()) == 0) return "-static-pie";
#ifdef VELDOR_C_STATIC_LINK
    return VELDOR_C_STATIC_LINK;
#else
    return "-static";
#endif
}

void StartupWholeProcess(benchmark::State& state) {
    const std::string dir = scratch_dir();
    std::vector<Entrant> entrants;
    for (const char* program : {"veldor", "mirtas"}) {
        const std::string link = link_of(program);
        const std::string writer = build_writer(dir, std::string(program) + "_c", all_output_of(program), link);
        if (writer.empty()) {
            state.SkipWithError("cannot build the C program of the output (cc)");
            remove_tree(dir);
            return;
        }
        entrants.push_back({std::string(program) + "_c", writer, false, {}});
        entrants.push_back({program, program, false, {}});
        state.counters[std::string(program) + "_static"] = link.empty() ? 0 : 1;
    }
    const bool ran = race(state, entrants, dir, true);
    remove_tree(dir);
    if (!ran) return;
    count_against_c(state, entrants);
}

BENCHMARK(StartupWholeProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace
}  // namespace veldor::bench
