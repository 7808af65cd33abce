// Every field is rounded from decimal_digits: the 16-digit expansion of a
// float. This compares it with the C library's "%.15e" of the widened
// double for every positive finite float (2,139,095,039 of them; the sign
// is dropped before the expansion), on all processors. It takes minutes.
//
//   veldor_expansion_check [threads] [stride]
//
// stride n checks every n-th float only (a quick run). Exit status 0 when
// every one agrees, 1 otherwise (the first few differences are listed).
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "console/using_format.h"

namespace {

// The expansion read from "%.15e": first digit, 15 more, the exponent.
veldor::DecimalDigits by_printf(float x) {
    veldor::DecimalDigits d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15e", static_cast<double>(x));
    d.digits[d.count++] = buf[0];
    for (const char* p = buf + 2; *p != 'e'; ++p) d.digits[d.count++] = *p;
    d.exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

bool same(const veldor::DecimalDigits& a, const veldor::DecimalDigits& b) {
    return a.count == b.count && a.exponent == b.exponent && std::memcmp(a.digits, b.digits, static_cast<std::size_t>(a.count)) == 0;
}

constexpr std::uint32_t kFirst = 0x00000001;  // the smallest subnormal
constexpr std::uint32_t kLast = 0x7F7FFFFF;   // the largest finite float
constexpr std::uint32_t kChunk = 1u << 20;

}  // namespace

int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                                      : std::max(1u, std::thread::hardware_concurrency());
    const std::uint32_t stride = argc > 2 ? static_cast<std::uint32_t>(std::atoll(argv[2])) : 1;
    if (threads == 0 || stride == 0) {
        std::fprintf(stderr, "usage: %s [threads] [stride]\n", argv[0]);
        return 2;
    }

    std::atomic<std::uint64_t> next_chunk{0};
    std::atomic<std::uint64_t> checked{0};
    std::atomic<std::uint64_t> differing{0};
    std::mutex report;
    const auto t0 = std::chrono::steady_clock::now();

    auto work = [&] {
        std::uint64_t mine = 0;
        for (;;) {
            const std::uint64_t from = kFirst + next_chunk.fetch_add(1) * std::uint64_t{kChunk};
            if (from > kLast) break;
            const std::uint64_t to = std::min<std::uint64_t>(kLast, from + kChunk - 1);
            // the first float of the chunk that lies on the stride
            const std::uint64_t start = from + (stride - (from - kFirst) % stride) % stride;
            for (std::uint64_t b = start; b <= to; b += stride) {
                const float x = std::bit_cast<float>(static_cast<std::uint32_t>(b));
                const veldor::DecimalDigits got = veldor::decimal_digits(x);
                const veldor::DecimalDigits want = by_printf(x);
                ++mine;
                if (!same(got, want) && differing.fetch_add(1) < 10) {
                    const std::lock_guard<std::mutex> lock(report);
                    std::printf("differs: %a (%.9g): 0.%.*s e%d, %%.15e gives 0.%.*s e%d\n", static_cast<double>(x),
                                static_cast<double>(x), got.count, got.digits, got.exponent, want.count, want.digits,
                                want.exponent);
                }
            }
        }
        checked += mine;
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
    for (auto& t : pool) t.join();

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%llu floats checked (stride %u, %u threads, %.0f s): %llu differ\n",
                static_cast<unsigned long long>(checked.load()), stride, threads, seconds,
                static_cast<unsigned long long>(differing.load()));
    return differing.load() == 0 ? 0 : 1;
}
