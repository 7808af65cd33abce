// The fast field formatter against the reference one (digit by digit from
// the 16-digit expansion) for every positive finite float (2,139,095,039 of
// them) in every field shape the two programs' images use, and for a
// negative copy of every 1024th float. It takes minutes.
//
//   veldor_field_check [threads] [stride]
//
// stride n checks every n-th float only (a quick run). Exit status 0 when
// every field agrees, 1 otherwise (the first few differences are listed).
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "console/using_format.h"
#include "every_float.h"

namespace {

struct Shape {
    int P;
    int F;
    bool point;
    const char* image;
};

// Every field of the screens' and the printed blocks' images.
constexpr Shape kShapes[] = {
    {2, 4, true, "##.####"}, {4, 3, true, "####.###"},  {4, 0, false, "####"},      {5, 3, true, "#####.###"},
    {4, 2, true, "####.##"}, {4, 4, true, "####.####"}, {2, 3, true, "##.###"},     {3, 3, true, "###.###"},
    {2, 2, true, "##.##"},   {3, 2, true, "###.##"},    {6, 2, true, "######.##"},  {6, 0, false, "######"},
    {1, 0, false, "#"},      {3, 4, true, "###.####"},  {6, 3, true, "######.###"},
};

}  // namespace

int main(int argc, char** argv) {
    veldor::bench::SweepArgs args;
    if (!veldor::bench::sweep_args(argc, argv, args)) return 2;
    std::atomic<std::uint64_t> differing{0};
    std::mutex report;
    auto compare = [&](float x, const Shape& s) {
        const std::string got = veldor::format_field(x, s.P, s.F, s.point);
        const std::string want = veldor::format_field_reference(x, s.P, s.F, s.point);
        if (got != want && differing.fetch_add(1) < 10) {
            const std::lock_guard<std::mutex> lock(report);
            std::printf("differs: %a (%.9g) in %s: \"%s\", the reference gives \"%s\"\n", static_cast<double>(x),
                        static_cast<double>(x), s.image, got.c_str(), want.c_str());
        }
    };
    const veldor::bench::Sweep sweep = veldor::bench::every_positive_float(args, [&](std::uint32_t bits) {
        const float x = std::bit_cast<float>(bits);
        for (const Shape& s : kShapes) {
            compare(x, s);
            if ((bits & 1023) == 0) compare(-x, s);
        }
    });
    std::printf("%llu floats checked in %zu field shapes (stride %u, %u threads, %.0f s): %llu fields differ\n",
                static_cast<unsigned long long>(sweep.checked), std::size(kShapes), args.stride, args.threads,
                sweep.seconds, static_cast<unsigned long long>(differing.load()));
    return differing.load() == 0 ? 0 : 1;
}
