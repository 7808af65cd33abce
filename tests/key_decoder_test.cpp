// The key decoder on a clock of its own: bytes that arrive at given times,
// read with the time limits the decoder sets.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldor {
namespace {

// Bytes with the time (ms) each arrives.
class TimedSource : public ByteSource {
public:
    // Calls must come in order of time: next looks only at the front byte, so an earlier byte
    // added later would wait behind it. The bytes of one call all arrive together.
    void add(std::int64_t at, const std::string& bytes) {
        // Through unsigned char a byte such as 0xE3 comes back from next as 227; a plain char may
        // be negative.
        for (char c : bytes) bytes_.push_back({at, static_cast<unsigned char>(c)});
    }
    std::int64_t now_ms() override { return clock_; }
    // The deadline is a moment on this clock, not a length of time, and a byte that arrives
    // exactly then still counts. A byte due later stays in place for the next call. Once the bytes
    // are used up the answer is kEnd at once, with the clock left as it is.
    int next(std::int64_t deadline) override {
        if (pos_ >= bytes_.size()) return kEnd;
        if (bytes_[pos_].at > deadline) {
            clock_ = deadline;
            return kTimedOut;
        }
        // The clock never runs backwards: a byte that arrived while the decoder was waiting for
        // something else is read at the present time.
        clock_ = std::max(clock_, bytes_[pos_].at);
        return bytes_[pos_++].byte;
    }

private:
    struct Byte {
        std::int64_t at;
        unsigned char byte;
    };
    std::vector<Byte> bytes_;
    std::size_t pos_ = 0;
    // Moves only inside next, so waits of seconds cost the test no real time.
    std::int64_t clock_ = 0;
};

// A key written out: F<n>, C<bytes>, N (no character), E (end), Up, Down,
// ^E (Ctrl-E).
std::string describe(const Key& k) {
    std::string d;
    switch (k.kind) {
        case KeyKind::Function: return d.append("F").append(std::to_string(k.number));
        case KeyKind::Char: return d.append("C").append(k.bytes);
        case KeyKind::NoChar: return "N";
        case KeyKind::End: return "E";
        case KeyKind::Up: return "Up";
        case KeyKind::Down: return "Down";
        case KeyKind::CtrlE: return "^E";
        default: return "?";
    }
}

// One decoder reads the whole source, so whatever it keeps from one key to the next is tested too.
// The closing "E " is part of the result.
std::string decode_all(TimedSource& source) {
    KeyDecoder decoder;
    std::string keys;
    for (;;) {
        const Key k = decoder.decode(source);
        keys += describe(k);
        keys += ' ';
        if (k.kind == KeyKind::End) return keys;
    }
}

// The cases put the limit for the digit between 1500 ms, which still gives F9, and 1600 ms, which
// gives a lone Esc (N) and then the digit as a character.
TEST(KeyDecoderTiming, EscThenADigitAtHumanSpeed) {
    const struct {
        const char* what;
        std::int64_t digit_at;  // ms after the Esc
        char next;
        const char* keys;
    } cases[] = {
        {"a terminal's Esc 1, at once", 0, '1', "F1 E "},
        {"Esc, 0.3 s, 1", 300, '1', "F1 E "},
        {"Esc, 0.5 s, 0", 500, '0', "F10 E "},
        {"Esc, 1.5 s, 9: just in time", 1500, '9', "F9 E "},
        {"Esc, 1.6 s, 9: too late, Esc and the digit", 1600, '9', "N C9 E "},
        {"Esc, 0.3 s, x: Esc, then x as itself", 300, 'x', "N Cx E "},
        {"Esc, 0.3 s, another Esc sequence", 300, '\x1b', "N F1 E "},
    };
    for (const auto& c : cases) {
        TimedSource s;
        // A start away from zero shows that the wait is counted from the Esc and not from the
        // start of the clock: in the 1500 ms case the digit comes at 2500.
        s.add(1000, "\x1b");
        std::string after(1, c.next);
        // Esc O P is F1, so the first Esc must be given up as N without taking the second one with
        // it.
        if (c.next == '\x1b') after += "OP";
        s.add(1000 + c.digit_at, after);
        EXPECT_EQ(decode_all(s), c.keys) << c.what;
    }
}

// The cursor keys up and down in the forms terminals send (normal and
// application mode, with a modifier), and Ctrl-E; left, right and the
// rest give no character as before.
TEST(KeyDecoder, CursorUpDownAndCtrlE) {
    TimedSource s;
    s.add(0, "\x1b[A\x1bOA\x1b[1;5A\x1b[B\x1bOB\x1b[1;2B\x05\x1b[C\x1b[D\x1b[<0;1;2A");
    EXPECT_EQ(decode_all(s), "Up Up Up Down Down Down ^E N N N E ");
}

TEST(KeyDecoderTiming, LaterBytesOfAKeyComeAtOnce) {
    TimedSource s;
    s.add(0, "\x1bO");
    s.add(10, "P");              // within a sequence: one key
    s.add(200, "\xe3");          // a character whose later bytes come too late
    s.add(400, "\x81\x82");      // types nothing
    s.add(600, "\xe3\x81\x82");  // the same character at once: あ
    EXPECT_EQ(decode_all(s), "F1 C\x82\xa0 E ");
}

TEST(KeyDecoderTiming, ATimeLimitForTheFirstByte) {
    TimedSource s;
    s.add(500, "a");
    KeyDecoder decoder;
    // Nothing arrives by 100, so there is no key at all, which differs from NoChar and End. The
    // "a" due at 500 is not lost: the second call returns it.
    EXPECT_FALSE(decoder.decode(s, 100).has_value());
    EXPECT_EQ(s.now_ms(), 100);
    const std::optional<Key> k = decoder.decode(s, 600);
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(describe(*k), "Ca");
}

// A report gives button, column, row, while Click starts with the row: 0;12;25 becomes row 25,
// column 12. A final M is a press and m a release. The 16 for Ctrl is taken out of the button and
// clears plain, but 65 stays whole.
TEST(KeyDecoderMouse, SgrReportsAreKeptAsClicks) {
    const struct {
        const char* bytes;
        bool click;
        Click want;
    } cases[] = {
        {"\x1b[<0;12;25M", true, {25, 12, 0, true, true}},
        {"\x1b[<0;80;1m", true, {1, 80, 0, false, true}},
        {"\x1b[<16;3;25M", true, {25, 3, 0, true, false}},  // with Ctrl
        {"\x1b[<65;3;25M", true, {25, 3, 65, true, true}},  // the wheel
        {"\x1b[<0;3M", false, {}},                          // cut short
        {"\x1b[12;25M", false, {}},                         // not the SGR form
    };
    for (const auto& c : cases) {
        TimedSource s;
        s.add(0, c.bytes);
        KeyDecoder decoder;
        const Key k = decoder.decode(s);
        // The + 1 skips the Esc, so that a failure message does not send a live control sequence
        // to the terminal.
        EXPECT_EQ(k.kind, KeyKind::NoChar) << c.bytes + 1;
        const std::optional<Click> got = decoder.take_click();
        ASSERT_EQ(got.has_value(), c.click) << c.bytes + 1;
        // A refused report has no click to compare; the checks below are for accepted ones.
        if (!got) continue;
        EXPECT_EQ(got->row, c.want.row) << c.bytes + 1;
        EXPECT_EQ(got->col, c.want.col) << c.bytes + 1;
        EXPECT_EQ(got->button, c.want.button) << c.bytes + 1;
        EXPECT_EQ(got->press, c.want.press) << c.bytes + 1;
        EXPECT_EQ(got->plain, c.want.plain) << c.bytes + 1;
        EXPECT_FALSE(decoder.take_click().has_value()) << "taken once";
        EXPECT_EQ(decoder.decode(s).kind, KeyKind::End) << "the report is one key";
    }
}

}  // namespace
}  // namespace veldor
