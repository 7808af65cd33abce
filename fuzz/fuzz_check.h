// Shared by the fuzz targets: a property check that stops the run, and a
// reader of the fuzz input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// A property that must hold for every input. On a violation the target
// says which one and aborts, so that the fuzzer keeps the input.
#define FUZZ_CHECK(cond, what)                                                            \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "property violated: %s\n  (%s) at %s:%d\n", what, #cond, \
                         __FILE__, __LINE__);                                             \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

// The checking code of a target is not instrumented for coverage: the
// fuzzer is to explore the code under test, and the checks would only slow
// it down.
#define FUZZ_CHECKER __attribute__((no_sanitize("coverage")))

namespace fuzz {

// Takes the fuzz input apart: bytes, small numbers, strings. Past the end
// every read gives 0 or the empty string, so a target never needs to check.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t left() const { return size_ - pos_; }

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    // A string of up to `longest` bytes, its length taken from the input.
    std::string bytes(std::size_t longest) {
        const std::size_t n = std::min<std::size_t>(byte() % (longest + 1), left());
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

    std::string rest() {
        std::string s(reinterpret_cast<const char*>(data_ + pos_), left());
        pos_ = size_;
        return s;
    }

    float f32() {
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u = u << 8 | byte();
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The lead bytes of two-byte characters, written out here rather than
// taken from the code under test.
constexpr bool lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace fuzz
