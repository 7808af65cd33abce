// What the exhaustive checks share: every positive finite float, from the
// smallest subnormal to the largest finite one, handed out in chunks to a
// pool of threads.
//
//   <check> [threads] [stride]
//
// stride n takes every n-th float only (a quick run).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace veldor::bench {

struct SweepArgs {
    unsigned threads = 1;
    std::uint32_t stride = 1;
};

// The threads and stride of the command line; false (after the usage line)
// when they make no sense.
inline bool sweep_args(int argc, char** argv, SweepArgs& a) {
    a.threads =
        argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : std::max(1u, std::thread::hardware_concurrency());
    a.stride = argc > 2 ? static_cast<std::uint32_t>(std::atoll(argv[2])) : 1;
    if (a.threads == 0 || a.stride == 0) {
        std::fprintf(stderr, "usage: %s [threads] [stride]\n", argv[0]);
        return false;
    }
    return true;
}

struct Sweep {
    std::uint64_t checked = 0;
    double seconds = 0;
};

// Calls check(bits) for the bit pattern of every float on the stride.
template <class Check>
Sweep every_positive_float(const SweepArgs& a, Check check) {
    constexpr std::uint32_t kFirst = 0x00000001;  // the smallest subnormal
    constexpr std::uint32_t kLast = 0x7F7FFFFF;   // the largest finite float
    constexpr std::uint32_t kChunk = 1u << 20;
    std::atomic<std::uint64_t> next_chunk{0};
    std::atomic<std::uint64_t> checked{0};
    const auto t0 = std::chrono::steady_clock::now();
    auto work = [&] {
        std::uint64_t mine = 0;
        for (;;) {
            const std::uint64_t from = kFirst + next_chunk.fetch_add(1) * std::uint64_t{kChunk};
            if (from > kLast) break;
            const std::uint64_t to = std::min<std::uint64_t>(kLast, from + kChunk - 1);
            // the first float of the chunk that lies on the stride
            const std::uint64_t start = from + (a.stride - (from - kFirst) % a.stride) % a.stride;
            for (std::uint64_t b = start; b <= to; b += a.stride) {
                check(static_cast<std::uint32_t>(b));
                ++mine;
            }
        }
        checked += mine;
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < a.threads; ++i) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    return {checked.load(), std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()};
}

}  // namespace veldor::bench
