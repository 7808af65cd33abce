// The command line's shortest decimals ({fmt}'s digits, written as
// to_chars writes them) against std::to_chars for every positive finite
// float (2,139,095,039 of them) and a negative copy of every 1024th.
//
//   veldor_shortest_check [threads] [stride]
//
// stride n checks every n-th float only (a quick run). Exit status 0 when
// every text agrees, 1 otherwise (the first few differences are listed).
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "console/shortest.h"
#include "every_float.h"

int main(int argc, char** argv) {
    veldor::bench::SweepArgs args;
    if (!veldor::bench::sweep_args(argc, argv, args)) return 2;
    std::atomic<std::uint64_t> differing{0};
    std::mutex report;
    auto compare = [&](float x) {
        char buf[48];
        const auto r = std::to_chars(buf, buf + sizeof buf, x);
        const std::string_view want(buf, static_cast<std::size_t>(r.ptr - buf));
        thread_local std::string got;
        got.clear();
        veldor::append_shortest(got, x);
        if (got != want && differing.fetch_add(1) < 10) {
            const std::lock_guard<std::mutex> lock(report);
            std::printf("differs: %a: \"%s\", to_chars gives \"%.*s\"\n", static_cast<double>(x), got.c_str(),
                        static_cast<int>(want.size()), want.data());
        }
    };
    const veldor::bench::Sweep sweep = veldor::bench::every_positive_float(args, [&](std::uint32_t bits) {
        const float x = std::bit_cast<float>(bits);
        compare(x);
        if ((bits & 1023) == 0) compare(-x);
    });
    std::printf("%llu floats checked (stride %u, %u threads, %.0f s): %llu differ\n",
                static_cast<unsigned long long>(sweep.checked), args.stride, args.threads, sweep.seconds,
                static_cast<unsigned long long>(differing.load()));
    return differing.load() == 0 ? 0 : 1;
}
