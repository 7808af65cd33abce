// MIRTAS tables of a million rows: rows per second on the screen and on the
// printer file, against a plain single-precision loop that only formats
// the same rows.
//
//   headless_*     the built mirtas, started headless with the keys of the
//                  table on its standard input (dumps to /dev/null); the
//                  time runs from fork to exit and includes the input
//                  screen's few passes (about a millisecond)
//   in_process_*   the same table in this process: MIRTAS's input screen
//                  on a console with scripted keys, no dumps; the printer
//                  is the real file printer
//   console_every_row
//                  every row written through the console (Screen::write
//                  with its scrolling), as the screen table would do
//                  without keeping only the rows that stay in view
//   plain_loop_*   float arithmetic and one snprintf of the five values a
//                  row ("%7.4f" each, the row's blanks around them), into a
//                  buffer, or also appended to a file with CR LF
//
// Pipe: D = 0.3 m, n = 0.013; gradients I0 = 0.001 plus j x 0.000001 for
// j = 1 .. 1,000,000; Manning's formula.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "console/sjis.h"
#include "mirtas/gradient_table.h"
#include "posix/printer_sink.h"
#include "screen_kit/calc_screen.h"
#include "screen_kit/pipe_formulas.h"
#include "scripted_backend.h"

namespace veldor::bench {
namespace {

constexpr int kRows = 1000000;
constexpr float kD = 0.3f;
constexpr float kI0 = 0.001f;
constexpr float kPitch = 0.000001f;
constexpr float kN = 0.013f;

// The keys of MIRTAS's input screen that set the pipe and the series.
std::string pipe_keys() { return "1\n0.3\n3\n0.001\n4\n" + std::to_string(kRows) + "\n5\n0.000001\n6\n0.013\n"; }

void set_rows(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
    state.counters["rows"] = kRows;
}

// ===== The built program, headless =====

void headless(benchmark::State& state, const char* table_key) {
    const std::string dir = scratch_dir();
    const std::string printer = dir + "/printer.txt";
    // the table, then any key for its wait; the end of input ends mirtas
    const std::string keys = pipe_keys() + table_key + "\nMANN\nx";
    for (auto _ : state) {
        std::remove(printer.c_str());
        const auto t0 = std::chrono::steady_clock::now();
        Child c = spawn("mirtas", dir, printer, false);
        type(c, keys);
        const int status = finish(c);
        const auto t1 = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError("mirtas failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["printed_bytes"] = static_cast<double>(std::max(0LL, file_size(printer)));
    remove_tree(dir);
    set_rows(state);
}

void headless_screen(benchmark::State& state) { headless(state, "7"); }
void headless_printer(benchmark::State& state) { headless(state, "9"); }
BENCHMARK(headless_screen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(headless_printer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ===== The same tables in this process =====

void in_process(benchmark::State& state, const char* table_key, bool to_printer) {
    const std::string dir = scratch_dir();
    const std::string printer = dir + "/printer.txt";
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(printer.c_str());
        testing::ScriptedBackend backend;
        backend.type(std::string(table_key) + "\nMANN\nx");
        testing::RecordingStarter starter;
        std::string discarded;
        Printer::Opener opener = [&discarded] { return std::make_unique<testing::StringSink>(discarded); };
        if (to_printer) opener = printer_opener(PrinterSetting{printer, false});
        Console con(backend, opener, starter, "MIRTAS");
        Values values{};
        using namespace gradient_table;
        using enum gradient_table::Quantity;
        ValuesOf<gradient_table::Quantity> v(values);
        v[D] = kD;
        v[I0] = kI0;
        v[k] = static_cast<float>(kRows);
        v[p] = kPitch;
        v[n] = kN;
        state.ResumeTiming();
        try {
            (void)enter_screen(con, input_screen(), values);
        } catch (const ProgramExit&) {
            // the end of the keys
        }
    }
    if (to_printer) state.counters["printed_bytes"] = static_cast<double>(std::max(0LL, file_size(printer)));
    remove_tree(dir);
    set_rows(state);
}

void in_process_screen(benchmark::State& state) { in_process(state, "7", false); }
void in_process_printer(benchmark::State& state) { in_process(state, "9", true); }
BENCHMARK(in_process_screen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(in_process_printer)->Unit(benchmark::kMillisecond)->Iterations(3);

// ===== Every row through the console =====

// The row image of the tables, as tables.cpp writes it.
constexpr const char* kRow = "       ##.####   ##.####    ##.####       ##.####       ##.####";

void console_every_row(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        testing::ScriptedBackend backend;
        testing::RecordingStarter starter;
        std::string discarded;
        Console con(
            backend, [&discarded] { return std::make_unique<testing::StringSink>(discarded); }, starter, "MIRTAS");
        con.set_colour(3);
        state.ResumeTiming();
        // The row loop of the screen table, each row written as it comes.
        const Single D = kD;
        const Single n = kN;
        const Single limit = static_cast<float>(kRows);
        for (Single j = 1.0f; j <= limit; j = j + 1.0f) {
            const Single I = Single(kI0) + (j * Single(kPitch));
            const Single V = manning_velocity(D, I, n);
            const Single Q = full_pipe_flow(D, V);
            con.put_field_line(sjis::lit(kRow), {D, n, I, V, Q});
        }
        benchmark::DoNotOptimize(con.screen().cursor_row());
    }
    set_rows(state);
}
BENCHMARK(console_every_row)->Unit(benchmark::kMillisecond)->Iterations(3);

// ===== The plain loop =====

constexpr const char* kPlainRow = "       %7.4f   %7.4f    %7.4f       %7.4f       %7.4f";

template <typename Sink>
void plain_rows(Sink&& sink) {
    char line[128];
    const float D = kD;
    const float n = kN;
    for (float j = 1.0f; j <= static_cast<float>(kRows); j = j + 1.0f) {
        const float I = kI0 + (j * kPitch);
        const float R = D / 4.0f;
        const float V = (std::pow(R, 0.6666667f) * std::pow(I, 0.5f)) / n;
        const float Q = ((D * D) * 0.7854f) * V;
        const int len = std::snprintf(line, sizeof line, kPlainRow, D, n, I, V, Q);
        sink(line, len);
    }
}

void plain_loop_format(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t total = 0;
        plain_rows([&total](const char* line, int len) {
            benchmark::DoNotOptimize(line);
            total += static_cast<std::size_t>(len);
        });
        benchmark::DoNotOptimize(total);
    }
    set_rows(state);
}
BENCHMARK(plain_loop_format)->Unit(benchmark::kMillisecond)->Iterations(3);

void plain_loop_file(benchmark::State& state) {
    const std::string dir = scratch_dir();
    const std::string path = dir + "/plain.txt";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        plain_rows([f](const char* line, int len) {
            std::fwrite(line, 1, static_cast<std::size_t>(len), f);
            std::fputs("\r\n", f);
        });
        std::fclose(f);
    }
    state.counters["printed_bytes"] = static_cast<double>(file_size(path));
    remove_tree(dir);
    set_rows(state);
}
BENCHMARK(plain_loop_file)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace veldor::bench
