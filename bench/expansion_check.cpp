// Every field is rounded from decimal_digits: the 16-digit expansion of a
// float. This compares it with the C library's "%.15e" of the widened
// double for every positive finite float (2,139,095,039 of them; the sign
// is dropped before the expansion), on all processors. It takes minutes.
//
//   veldor_expansion_check [threads] [stride]
//
// stride n checks every n-th float only (a quick run). Exit status 0 when
// every one agrees, 1 otherwise (the first few differences are listed).
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "console/using_format.h"
#include "every_float.h"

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
    return a.count == b.count && a.exponent == b.exponent &&
           std::memcmp(a.digits, b.digits, static_cast<std::size_t>(a.count)) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    veldor::bench::SweepArgs args;
    if (!veldor::bench::sweep_args(argc, argv, args)) return 2;
    std::atomic<std::uint64_t> differing{0};
    std::mutex report;
    const veldor::bench::Sweep sweep = veldor::bench::every_positive_float(args, [&](std::uint32_t bits) {
        const float x = std::bit_cast<float>(bits);
        const veldor::DecimalDigits got = veldor::decimal_digits(x);
        const veldor::DecimalDigits want = by_printf(x);
        if (!same(got, want) && differing.fetch_add(1) < 10) {
            const std::lock_guard<std::mutex> lock(report);
            std::printf("differs: %a (%.9g): 0.%.*s e%d, %%.15e gives 0.%.*s e%d\n", static_cast<double>(x),
                        static_cast<double>(x), got.count, got.digits, got.exponent, want.count, want.digits,
                        want.exponent);
        }
    });
    std::printf("%llu floats checked (stride %u, %u threads, %.0f s): %llu differ\n",
                static_cast<unsigned long long>(sweep.checked), args.stride, args.threads, sweep.seconds,
                static_cast<unsigned long long>(differing.load()));
    return differing.load() == 0 ? 0 : 1;
}
