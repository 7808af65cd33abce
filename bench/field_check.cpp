// The fast field formatter against the reference one (digit by digit from
// the 16-digit expansion) for every positive finite float (2,139,095,039 of
// them) in every field shape the two programs' images use, and for a
// negative copy of every 1024th float. It takes minutes.
//
//   veldor_field_check [threads] [stride]
//
// stride n checks every n-th float only (a quick run). Exit status 0 when
// every field agrees, 1 otherwise (the first few differences are listed).
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/using_format.h"

namespace {

struct Shape {
    int P;
    int F;
    bool point;
    const char* image;
};

// Every field of the screens' and the printed blocks' images.
constexpr Shape kShapes[] = {
    {2, 4, true, "##.####"},     {4, 3, true, "####.###"},   {4, 0, false, "####"},     {5, 3, true, "#####.###"},
    {4, 2, true, "####.##"},     {4, 4, true, "####.####"},  {2, 3, true, "##.###"},    {3, 3, true, "###.###"},
    {2, 2, true, "##.##"},       {3, 2, true, "###.##"},     {6, 2, true, "######.##"}, {6, 0, false, "######"},
    {1, 0, false, "#"},          {3, 4, true, "###.####"},   {6, 3, true, "######.###"},
};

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

    auto compare = [&](float x, const Shape& s) {
        const std::string got = veldor::format_field(x, s.P, s.F, s.point);
        const std::string want = veldor::format_field_reference(x, s.P, s.F, s.point);
        if (got != want && differing.fetch_add(1) < 10) {
            const std::lock_guard<std::mutex> lock(report);
            std::printf("differs: %a (%.9g) in %s: \"%s\", the reference gives \"%s\"\n", static_cast<double>(x),
                        static_cast<double>(x), s.image, got.c_str(), want.c_str());
        }
    };
    auto work = [&] {
        std::uint64_t mine = 0;
        for (;;) {
            const std::uint64_t from = kFirst + next_chunk.fetch_add(1) * std::uint64_t{kChunk};
            if (from > kLast) break;
            const std::uint64_t to = std::min<std::uint64_t>(kLast, from + kChunk - 1);
            const std::uint64_t start = from + (stride - (from - kFirst) % stride) % stride;
            for (std::uint64_t b = start; b <= to; b += stride) {
                const auto bits = static_cast<std::uint32_t>(b);
                const float x = std::bit_cast<float>(bits);
                for (const Shape& s : kShapes) {
                    compare(x, s);
                    if ((bits & 1023) == 0) compare(-x, s);
                }
                ++mine;
            }
        }
        checked += mine;
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
    for (auto& t : pool) t.join();

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%llu floats checked in %zu field shapes (stride %u, %u threads, %.0f s): %llu fields differ\n",
                static_cast<unsigned long long>(checked.load()), std::size(kShapes), stride, threads, seconds,
                static_cast<unsigned long long>(differing.load()));
    return differing.load() == 0 ? 0 : 1;
}
