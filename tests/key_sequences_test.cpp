// Control sequences of any length, mouse reports in both forms and answers
// of the terminal: none of their bytes is ever typed, and a click is kept
// only when its numbers name a cell.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "scripted_backend.h"

namespace veldor {
namespace {

using testing::StringBytes;

struct Decoded {
    std::vector<Key> keys;
    std::vector<std::optional<Click>> clicks;  // one per key
};

Decoded decode_all(const std::string& bytes) {
    StringBytes source(bytes);
    KeyDecoder decoder;
    Decoded d;
    for (Key k = decoder.decode(source); k.kind != KeyKind::End; k = decoder.decode(source)) {
        d.keys.push_back(k);
        d.clicks.push_back(decoder.take_click());
    }
    return d;
}

// What the bytes type: the characters of the keys, in order.
std::string typed(const Decoded& d) {
    std::string out;
    for (const Key& k : d.keys)
        if (k.kind == KeyKind::Char) out += k.bytes;
    return out;
}

struct Case {
    const char* what;
    std::string bytes;
};

TEST(KeySequences, NoneOfTheirBytesIsTyped) {
    const Case cases[] = {
        {"an SGR click with a ten-digit column", "\x1b[<0;1234567890;25M"},
        {"an SGR click with a row beyond 32 bits", "\x1b[<0;3;2500000000M"},
        {"a position answer with a fourteen-digit column", "\x1b[1;30000000000000R"},
        {"a function key of 300 digits", "\x1b[" + std::string(300, '9') + "~"},
        {"a position answer of sixteen fields", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16R"},
        {"an X10 click", "\x1b[M #9"},
        {"an X10 click beyond column 94 (bytes above 0x7E)", "\x1b[M \xf0\x39"},
        {"a malformed position answer", "\x1b[1;-5;R"},
        {"a private sequence of a thousand parameters", "\x1b[?" + std::string(1000, ';') + "h"},
    };
    for (const Case& c : cases) {
        // Between two letters: the letters are typed, nothing else.
        const Decoded d = decode_all("a" + c.bytes + "b");
        EXPECT_EQ(typed(d), "ab") << c.what;
        ASSERT_EQ(d.keys.size(), 3u) << c.what;
        EXPECT_EQ(d.keys[1].kind, KeyKind::NoChar) << c.what;
    }
}

TEST(KeySequences, ACutSequenceLeavesTheNextKeyWhole) {
    // A control byte, the Esc of the next key, a non-ASCII byte: each ends
    // the sequence and starts the next key, also after many digits.
    const std::string digits(100, '1');
    EXPECT_EQ(typed(decode_all("\x1b[" + digits + "\r")), "");
    const Decoded f1 = decode_all("\x1b[" + digits + ";\x1bOP");
    ASSERT_EQ(f1.keys.size(), 2u);
    EXPECT_EQ(f1.keys[1].kind, KeyKind::Function);
    EXPECT_EQ(f1.keys[1].number, 1);
    // An X10 report cut by a line end: the line end is the next key.
    const Decoded x = decode_all("\x1b[M #\n");
    ASSERT_EQ(x.keys.size(), 2u);
    EXPECT_EQ(x.keys[1].kind, KeyKind::Enter);
    EXPECT_FALSE(x.clicks[0]);
}

struct ClickCase {
    const char* what;
    std::string bytes;
    std::optional<Click> click;  // nothing: no click
};

bool same(const std::optional<Click>& a, const std::optional<Click>& b) {
    if (!a || !b) return !a && !b;
    return a->row == b->row && a->col == b->col && a->button == b->button && a->press == b->press &&
           a->plain == b->plain;
}

TEST(KeySequences, ClicksInBothFormsNameTheSameCell) {
    const ClickCase cases[] = {
        {"SGR press", "\x1b[<0;3;25M", Click{25, 3, 0, true, true}},
        {"X10 press", "\x1b[M #9", Click{25, 3, 0, true, true}},
        {"SGR release", "\x1b[<0;3;25m", Click{25, 3, 0, false, true}},
        {"X10 release", "\x1b[M##9", Click{25, 3, 3, false, true}},
        {"SGR press with leading zeros", "\x1b[<0;0000000000003;025M", Click{25, 3, 0, true, true}},
        {"SGR press with control held", "\x1b[<16;3;25M", Click{25, 3, 0, true, false}},
        {"X10 press with control held", "\x1b[M0#9", Click{25, 3, 0, true, false}},
        {"X10 press of the third button at column 200", std::string("\x1b[M\"") + static_cast<char>(232) + "9",
         Click{25, 200, 2, true, true}},
        {"X10 wheel", "\x1b[M`#9", Click{25, 3, 64, true, true}},
        {"SGR column beyond range", "\x1b[<0;1234567890;25M", std::nullopt},
        {"SGR row beyond range", "\x1b[<0;3;2500000000M", std::nullopt},
        {"SGR with a fourth field", "\x1b[<0;3;25;1M", std::nullopt},
        {"SGR with an empty field", "\x1b[<0;;25M", std::nullopt},
        {"a position answer", "\x1b[25;3R", std::nullopt},
    };
    for (const ClickCase& c : cases) {
        const Decoded d = decode_all(c.bytes);
        ASSERT_EQ(d.keys.size(), 1u) << c.what;
        EXPECT_EQ(d.keys[0].kind, KeyKind::NoChar) << c.what;
        EXPECT_TRUE(same(d.clicks[0], c.click)) << c.what;
    }
}

}  // namespace
}  // namespace veldor
