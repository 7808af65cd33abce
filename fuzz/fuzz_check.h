// Shared by the fuzz targets: a property check that stops the run, a
// reader of the fuzz input, and the width of a line of text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/screen_text.h"

// A property that must hold for every input. On a violation the target
// says which one and aborts, so that the fuzzer keeps the input.
#define FUZZ_CHECK(cond, what)                                                                                 \
    do {                                                                                                       \
        if (!(cond)) {                                                                                         \
            std::fprintf(stderr, "property violated: %s\n  (%s) at %s:%d\n", what, #cond, __FILE__, __LINE__); \
            std::abort();                                                                                      \
        }                                                                                                      \
    } while (0)

// The checking code of a target is not instrumented for coverage: the
// fuzzer is to explore the code under test, and the checks would only slow
// it down. Never inlined, or it would be instrumented as part of its caller.
#define FUZZ_CHECKER __attribute__((no_sanitize("coverage"), noinline))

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

// East Asian wide and fullwidth code points, written out here rather than
// taken from the code under test.
FUZZ_CHECKER inline bool wide_code_point(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2329 && c <= 0x232A) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

// Columns of a UTF-8 line; -1 when it is not valid UTF-8 or holds a
// control character.
FUZZ_CHECKER inline int columns(std::string_view s) {
    int w = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int n = 0;
        char32_t c = 0;
        if (b < 0x80) {
            n = 0;
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            n = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3;
            c = b & 0x07;
        } else {
            return -1;
        }
        if (i + static_cast<std::size_t>(n) >= s.size()) return -1;
        for (int k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0) != 0x80) return -1;
            c = c << 6 | (t & 0x3F);
        }
        if (c < 0x20 || c == 0x7F) return -1;
        w += wide_code_point(c) ? 2 : 1;
        i += static_cast<std::size_t>(n) + 1;
    }
    return w;
}

// Equal cells, compared as words: not memcmp, whose libFuzzer hook would
// trace the checks' own lookups.
struct CellsEqual {
    FUZZ_CHECKER bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        std::uint64_t diff = 0;
        std::size_t i = 0;
        for (; i + 8 <= a.size(); i += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a.data() + i, sizeof x);
            std::memcpy(&y, b.data() + i, sizeof y);
            diff |= x ^ y;
        }
        for (; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
        return diff == 0;
    }
};

// Images of screen lines that have passed a check, kept whole: the
// programs draw the same lines and screens over and over, and one that has
// passed need not be converted and checked again. An image is looked up by
// a hash of its words, four lanes at a time, and compared whole with the
// image in its slot (open addressing over one flat store, nothing
// allocated per image); the set starts afresh when half full.
class PassedCells {
public:
    static constexpr std::size_t kLineBytes = veldor::Screen::kColumns * sizeof(veldor::Cell);

    // `slots` a power of two
    PassedCells(std::size_t lines, std::size_t slots)
        : image_bytes_(lines * kLineBytes), hashes_(slots), store_(new char[slots * image_bytes_]) {}

    // Calls check() unless the image of these lines has passed, and then
    // keeps the image as passed (check() aborts the run on a violation).
    template <typename Check>
    FUZZ_CHECKER void check_once(std::span<const veldor::Cell* const> lines, Check&& check) {
        const std::uint64_t h = hash(lines) | 1;  // 0 marks an empty slot
        const std::size_t mask = hashes_.size() - 1;
        std::size_t i = (h >> 32) & mask;
        for (; hashes_[i] != 0; i = (i + 1) & mask)
            if (hashes_[i] == h && same(lines, &store_[i * image_bytes_])) return;
        check();
        if (++count_ > hashes_.size() / 2) {
            std::fill(hashes_.begin(), hashes_.end(), 0);
            count_ = 1;
            i = (h >> 32) & mask;
        }
        hashes_[i] = h;
        char* to = &store_[i * image_bytes_];
        for (const veldor::Cell* line : lines) {
            std::memcpy(to, line, kLineBytes);
            to += kLineBytes;
        }
    }

private:
    FUZZ_CHECKER static std::uint64_t hash(std::span<const veldor::Cell* const> lines) {
        static_assert(kLineBytes % 32 == 0, "a line is whole blocks of four words");
        std::uint64_t h[4] = {lines.size(), 1, 2, 3};
        for (const veldor::Cell* line : lines) {
            const char* bytes = reinterpret_cast<const char*>(line);
            for (std::size_t i = 0; i < kLineBytes; i += 32) {
                for (std::size_t k = 0; k < 4; ++k) {
                    std::uint64_t w;
                    std::memcpy(&w, bytes + i + 8 * k, sizeof w);
                    h[k] = (h[k] ^ w) * 0x9E3779B97F4A7C15u;
                }
            }
        }
        std::uint64_t r = 0;
        for (const std::uint64_t x : h) r = (r ^ x ^ (x >> 29)) * 0xBF58476D1CE4E5B9u;
        return r;
    }
    FUZZ_CHECKER static bool same(std::span<const veldor::Cell* const> lines, const char* kept) {
        for (const veldor::Cell* line : lines) {
            if (!CellsEqual{}(std::string_view(reinterpret_cast<const char*>(line), kLineBytes),
                              std::string_view(kept, kLineBytes)))
                return false;
            kept += kLineBytes;
        }
        return true;
    }

    std::size_t image_bytes_;
    std::vector<std::uint64_t> hashes_;
    std::unique_ptr<char[]> store_;  // slot i's image at i * image_bytes_
    std::size_t count_ = 0;
};

// The lines of a screen as text, each one converted and checked only when
// its cells have changed since it was last checked: a key that changes
// one line costs one line, not the whole screen.
class ChangedLines {
public:
    // Calls check(text, row) for each line whose cells differ from the ones
    // last seen (every line the first time, or after forget()).
    template <typename Check>
    FUZZ_CHECKER void each(const veldor::Screen& s, Check&& check) {
        each_row(s, [&](int r) { check(veldor::line_text(s, r), r); });
    }
    // Calls check(row) for each such line, before its text is made.
    template <typename Check>
    FUZZ_CHECKER void each_row(const veldor::Screen& s, Check&& check) {
        constexpr int kCols = veldor::Screen::kColumns;
        static_assert(sizeof(veldor::Cell) == 4, "a cell is compared as its four bytes");
        const auto rows = static_cast<std::size_t>(s.rows());
        if (seen_.size() != rows * kCols) {
            seen_.assign(rows * kCols, veldor::Cell{});
            fresh_.assign(rows, true);
        }
        for (int r = 1; r <= s.rows(); ++r) {
            veldor::Cell* line = &seen_[static_cast<std::size_t>(r - 1) * kCols];
            const veldor::Cell* now = s.row(r);
            const bool fresh = fresh_[static_cast<std::size_t>(r - 1)];
            if (!fresh && same_cells(line, now)) continue;
            std::memcpy(line, now, kCols * sizeof(veldor::Cell));
            fresh_[static_cast<std::size_t>(r - 1)] = false;
            check(r);
        }
    }
    FUZZ_CHECKER void forget() { fresh_.assign(fresh_.size(), true); }

private:
    FUZZ_CHECKER static bool same_cells(const veldor::Cell* a, const veldor::Cell* b) {
        constexpr std::size_t kBytes = veldor::Screen::kColumns * sizeof(veldor::Cell);
        return CellsEqual{}(std::string_view(reinterpret_cast<const char*>(a), kBytes),
                            std::string_view(reinterpret_cast<const char*>(b), kBytes));
    }

    std::vector<veldor::Cell> seen_;
    std::vector<bool> fresh_;
};

}  // namespace fuzz
