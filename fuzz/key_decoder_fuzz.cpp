// The input byte decoder over arbitrary bytes.
//
// The first byte chooses one of three runs (odd: tokens; else bit 1 set:
// timed; else raw):
// - raw: the rest is decoded as it is, text bytes as UTF-8 (as Shift-JIS
//   when the first byte is 0x04, as EUC-JP when it is 0x0C), after up to
//   three extra function-key sequences (as a terminal description gives
//   them) taken from the input.
//   Every key must be well formed: a character is one byte or a lead and a
//   trail byte of a character of the screen's set, a function key is 1-10,
//   and the input is used up, never read in a loop;
// - tokens: the rest is a list of keys, written out as the bytes a terminal
//   or a script sends for them (the several forms of each function key,
//   both line ends, UTF-8 characters, cursor keys, stray and cut bytes,
//   control sequences cut short by the next key, mouse reports in the SGR
//   and X10 forms, position answers and other sequences with numbers of any
//   length). Decoding the bytes must give back the same keys, a byte of a
//   sequence is never typed, and an SGR report whose numbers are in range
//   is the click it names (one beyond range gives none);
// - timed: keys typed by a person, with pauses between them and between Esc
//   and a digit, on a clock of the source's own, read with a time limit for
//   each key's first byte. Esc then a digit within 1.5 s is a function key,
//   later it is Esc and the digit; a time limit that runs out returns no key
//   exactly at the limit, before the next byte arrives.
#include <algorithm>
#include <optional>
#include <vector>

#include "console/key_decoder.h"
#include "console/sjis.h"
#include "fuzz_check.h"

using veldor::Key;
using veldor::KeyKind;

namespace {

// Bytes with the time each one arrives (ms, never decreasing); all at 0 for
// the runs without time.
class DataSource : public veldor::ByteSource {
public:
    explicit DataSource(std::string_view bytes, std::vector<std::int64_t> arrivals = {})
        : bytes_(bytes), arrivals_(std::move(arrivals)) {
        arrivals_.resize(bytes_.size(), arrivals_.empty() ? 0 : arrivals_.back());
    }
    std::int64_t now_ms() override { return clock_; }
    int next(std::int64_t deadline_ms) override {
        FUZZ_CHECK(deadline_ms >= clock_, "a time limit is never in the past");
        if (pos_ >= bytes_.size()) {
            ++reads_past_end_;
            return kEnd;
        }
        if (arrivals_[pos_] > deadline_ms) {
            clock_ = deadline_ms;
            return kTimedOut;
        }
        clock_ = std::max(clock_, arrivals_[pos_]);
        return static_cast<unsigned char>(bytes_[pos_++]);
    }
    std::size_t pos() const { return pos_; }
    std::size_t size() const { return bytes_.size(); }
    int reads_past_end() const { return reads_past_end_; }
    // When the next byte arrives (the end: never).
    std::int64_t next_arrival() const { return pos_ < bytes_.size() ? arrivals_[pos_] : veldor::ByteSource::kNever; }

private:
    std::string_view bytes_;
    std::vector<std::int64_t> arrivals_;
    std::size_t pos_ = 0;
    int reads_past_end_ = 0;
    std::int64_t clock_ = 0;
};

void check_key(const Key& k) {
    switch (k.kind) {
        case KeyKind::Char: {
            FUZZ_CHECK(k.bytes.size() == 1 || k.bytes.size() == 2, "a character key is one or two bytes");
            const auto b0 = static_cast<unsigned char>(k.bytes[0]);
            if (k.bytes.size() == 1) {
                FUZZ_CHECK(b0 < 0x80 || (b0 >= 0xA1 && b0 <= 0xDF), "a one-byte character is ASCII or half-width kana");
            } else {
                const auto b1 = static_cast<unsigned char>(k.bytes[1]);
                FUZZ_CHECK(fuzz::lead_byte(b0), "a two-byte character starts with a lead byte");
                FUZZ_CHECK(b1 >= 0x40 && b1 <= 0xFC && b1 != 0x7F, "a two-byte character ends with a trail byte");
                FUZZ_CHECK(veldor::sjis::to_unicode(b0, b1) != 0, "a two-byte character is one of the screen's set");
            }
            break;
        }
        case KeyKind::Function: FUZZ_CHECK(k.number >= 1 && k.number <= 10, "function keys are 1 to 10"); break;
        default: break;
    }
}

// Decodes everything; returns the keys without the final End.
std::vector<Key> decode_all(veldor::KeyDecoder& decoder, DataSource& source,
                            std::vector<std::optional<veldor::Click>>* clicks = nullptr) {
    std::vector<Key> keys;
    for (;;) {
        Key k = decoder.decode(source);
        check_key(k);
        if (k.kind == KeyKind::End) break;
        if (clicks != nullptr) clicks->push_back(decoder.take_click());
        keys.push_back(std::move(k));
        // Every key takes at least one byte of the input.
        FUZZ_CHECK(keys.size() <= source.size(), "every key uses at least one byte");
    }
    FUZZ_CHECK(source.pos() == source.size(), "the input is used up before the end is reported");
    FUZZ_CHECK(decoder.decode(source).kind == KeyKind::End, "the end stays the end");
    FUZZ_CHECK(source.reads_past_end() <= 3 * static_cast<int>(keys.size() + 2), "the end is not read in a loop");
    return keys;
}

void raw(fuzz::Input& in, veldor::TextEncoding encoding) {
    std::vector<std::pair<std::string, int>> extra;
    const int count = in.byte() % 4;
    for (int i = 0; i < count; ++i) {
        std::string seq = in.bytes(8);
        const int key = in.byte() % 12;  // 0 and 11 must be ignored
        extra.emplace_back(std::move(seq), key);
    }
    const std::string bytes = in.rest();
    veldor::KeyDecoder decoder(extra);
    decoder.set_text_encoding(encoding);
    DataSource source(bytes);
    decode_all(decoder, source);
}

// ----- tokens -----

struct Expected {
    KeyKind kind;
    std::string bytes;                                  // for Char
    int number = 0;                                     // for Function
    std::optional<veldor::Click> click = std::nullopt;  // for a mouse report
};

// A number of any length: leading zeros, then the value (or one far beyond
// any screen), as a terminal or a line fault may send it.
std::string long_number(fuzz::Input& in, long long& value) {
    const std::uint8_t shape = in.byte();
    std::string digits(shape % 8 == 0 ? in.byte() : 0, '0');
    if (shape & 8) {
        digits += std::string(11 + in.byte() % 40, static_cast<char>('1' + shape % 9));  // out of range
        value = -1;
    } else {
        value = in.byte() % 250;
        digits += std::to_string(value);
    }
    return digits;
}

void tokens(fuzz::Input& in) {
    std::string bytes;
    std::vector<Expected> expected;
    bool cut_lead = false;  // the last token was a UTF-8 character cut short
    bool cut_csi = false;   // the last token was a control sequence cut short
    while (!in.empty()) {
        const std::uint8_t t = in.byte();
        const std::uint8_t arg = in.byte();
        const int choice = t % 16;
        // After a cut character, a continuation byte would complete it;
        // after a cut control sequence, a printable ASCII byte would go on
        // with it.
        if (cut_lead && choice == 10) continue;
        if (cut_csi && (choice == 4 || choice == 5)) continue;
        const bool was_cut = cut_lead;
        const bool was_cut_csi = cut_csi;
        const std::size_t before = bytes.size();
        cut_lead = false;
        cut_csi = false;
        switch (choice) {
            case 0: {  // a function key, in one of its forms
                const int n = arg % 10 + 1;
                static const char* const xterm[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~",
                                                    "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
                const int form = (arg / 10) % 3;
                if (form == 0)
                    bytes += xterm[n - 1];
                else if (form == 1 && n <= 4)
                    bytes += "\x1b[1" + std::to_string(n) + "~";
                else
                    bytes += std::string("\x1b") + static_cast<char>('0' + n % 10);
                expected.push_back({KeyKind::Function, {}, n});
                break;
            }
            case 1:  // Enter: LF or CR LF (a lone CR is left to the raw run)
                bytes += (arg & 1) ? "\r\n" : "\n";
                expected.push_back({KeyKind::Enter, {}, 0});
                break;
            case 2:
                bytes += (arg & 1) ? '\x08' : '\x7f';
                expected.push_back({KeyKind::Backspace, {}, 0});
                break;
            case 3:
                bytes += (arg & 1) ? '\x05' : '\x14';
                expected.push_back({(arg & 1) ? KeyKind::CtrlE : KeyKind::CtrlT, {}, 0});
                break;
            case 4:
            case 5: {  // a printable ASCII character
                const char c = static_cast<char>(0x20 + arg % 95);
                bytes += c;
                expected.push_back({KeyKind::Char, std::string(1, c)});
                break;
            }
            case 6: {                      // a character of the screen's set, typed as UTF-8
                const int row = arg % 60;  // 0x81-0x9F, then 0xE0-0xFC
                const auto lead = static_cast<unsigned char>(row < 31 ? 0x81 + row : 0xE0 + (row - 31));
                const auto trail = static_cast<unsigned char>(0x40 + in.byte() % 0xBD);
                const char32_t cp = veldor::sjis::to_unicode(lead, trail);
                if (cp == 0) break;
                veldor::sjis::append_utf8(bytes, cp);
                const std::uint16_t code = veldor::sjis::from_unicode(cp);
                std::string sj = code < 0x100
                                     ? std::string(1, static_cast<char>(code))
                                     : std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
                expected.push_back({KeyKind::Char, sj});
                break;
            }
            case 7: {  // a cursor key or another key with no character
                static const char* const keys[] = {"\x1b[A",  "\x1bOB",    "\x1b[1;5C", "\x1bOH",
                                                   "\x1b[3~", "\x1b[200~", "\x1b[Z",    "\x1b[1;2A"};
                static const KeyKind kinds[] = {KeyKind::Up,     KeyKind::Down,   KeyKind::NoChar, KeyKind::NoChar,
                                                KeyKind::NoChar, KeyKind::NoChar, KeyKind::NoChar, KeyKind::Up};
                bytes += keys[arg % 8];
                expected.push_back({kinds[arg % 8], {}, 0});
                break;
            }
            case 8:  // a lone Esc, then a letter that starts no sequence
                bytes += "\x1bz";
                expected.push_back({KeyKind::NoChar, {}, 0});
                expected.push_back({KeyKind::Char, "z"});
                break;
            case 9: {  // a UTF-8 character cut short: it types nothing
                bytes += (arg & 1) ? "\xe3\x81" : "\xe3";
                cut_lead = true;
                break;
            }
            case 10:  // a stray continuation byte: it types nothing
                bytes += static_cast<char>(0x80 + arg % 0x40);
                break;
            case 11: {                // a character with no code in the screen's set
                bytes += "\xc3\xa9";  // e with acute accent
                break;
            }
            case 12: {  // Esc [ or Esc O cut short by a control byte, Esc or a non-ASCII byte
                static const char* const cut[] = {"\x1b[", "\x1bO", "\x1b[1", "\x1b[2;"};
                bytes += cut[arg % 4];
                expected.push_back({KeyKind::NoChar, {}, 0});
                cut_csi = true;
                break;
            }
            case 13: {  // an SGR mouse report, its numbers of any length
                long long b = 0, col = 0, row = 0;
                const std::string bs = long_number(in, b), cs = long_number(in, col), rs = long_number(in, row);
                const bool press = arg & 1;
                bytes += "\x1b[<" + bs + ";" + cs + ";" + rs + (press ? "M" : "m");
                Expected e{KeyKind::NoChar, {}, 0};
                if (b >= 0 && col >= 0 && row >= 0) {
                    const int mods = 4 | 8 | 16 | 32;
                    e.click = veldor::Click{static_cast<int>(row), static_cast<int>(col), static_cast<int>(b) & ~mods,
                                            press, (b & mods) == 0};
                }
                expected.push_back(e);
                break;
            }
            case 14: {  // an X10 mouse report: three bytes of 32 and more
                const auto b = static_cast<unsigned char>(0x20 + arg % 0xE0);
                const auto x = static_cast<unsigned char>(0x20 + in.byte() % 0xE0);
                const auto y = static_cast<unsigned char>(0x20 + in.byte() % 0xE0);
                bytes += std::string("\x1b[M") + static_cast<char>(b) + static_cast<char>(x) + static_cast<char>(y);
                // The low two bits 3: a release, which names no button.
                const int button = b - 32, mods = 4 | 8 | 16 | 32;
                const bool release = (button & 3) == 3 && (button & 64) == 0;
                expected.push_back(
                    {KeyKind::NoChar,
                     {},
                     0,
                     veldor::Click{y - 32, x - 32, release ? 3 : button & ~mods, !release, (button & mods) == 0}});
                break;
            }
            case 15: {  // a position answer or another sequence of many parameters
                long long v = 0;
                std::string seq = "\x1b[";
                const int fields = 1 + arg % 20;
                for (int i = 0; i < fields; ++i) seq += (i ? ";" : "") + long_number(in, v);
                static const char finals[] = "RHcx";  // none ends a function key
                seq += finals[arg / 20 % 4];
                bytes += seq;
                expected.push_back({KeyKind::NoChar, {}, 0});
                break;
            }
        }
        if (bytes.size() == before) {  // nothing written
            cut_lead = was_cut;
            cut_csi = was_cut_csi;
        }
    }
    veldor::KeyDecoder decoder;
    DataSource source(bytes);
    std::vector<std::optional<veldor::Click>> clicks;
    const std::vector<Key> got = decode_all(decoder, source, &clicks);
    FUZZ_CHECK(got.size() == expected.size(), "the keys written out decode to as many keys");
    for (std::size_t i = 0; i < got.size(); ++i) {
        FUZZ_CHECK(got[i].kind == expected[i].kind, "each key decodes to its kind");
        if (got[i].kind == KeyKind::Char)
            FUZZ_CHECK(got[i].bytes == expected[i].bytes, "each character decodes to its bytes");
        if (got[i].kind == KeyKind::Function)
            FUZZ_CHECK(got[i].number == expected[i].number, "each function key decodes to its number");
        const std::optional<veldor::Click>& c = clicks[i];
        const std::optional<veldor::Click>& w = expected[i].click;
        if (w) {
            FUZZ_CHECK(c && c->row == w->row && c->col == w->col && c->button == w->button && c->press == w->press &&
                           c->plain == w->plain,
                       "a mouse report in range is the click it names");
        } else {
            FUZZ_CHECK(!c, "only a mouse report in range gives a click");
        }
    }
}

// ----- timed -----

void timed(fuzz::Input& in) {
    using veldor::KeyDecoder;
    std::string bytes;
    std::vector<std::int64_t> at;
    std::vector<Expected> expected;
    std::int64_t t = 0;
    auto add = [&](std::string_view b) {
        for (char c : b) {
            bytes += c;
            at.push_back(t);
        }
    };
    while (!in.empty()) {
        const std::uint8_t kind = in.byte();
        const std::uint8_t arg = in.byte();
        t += in.byte() * 20;  // the pause before the key: 0 to 5.1 s
        switch (kind % 4) {
            case 0: {  // Esc, a pause, a digit
                const int d = arg % 10;
                const std::int64_t gap = in.byte() * 10;  // 0 to 2.55 s
                add("\x1b");
                t += gap;
                add(std::string(1, static_cast<char>('0' + d)));
                if (gap <= KeyDecoder::kEscDigitMs) {
                    expected.push_back({KeyKind::Function, {}, d == 0 ? 10 : d});
                } else {
                    expected.push_back({KeyKind::NoChar, {}, 0});
                    expected.push_back({KeyKind::Char, std::string(1, static_cast<char>('0' + d))});
                }
                break;
            }
            case 1: {  // a function key as the terminal sends it: at once
                static const char* const xterm[] = {"\x1bOP", "\x1bOQ", "\x1b[15~", "\x1b[21~"};
                static const int number[] = {1, 2, 5, 10};
                add(xterm[arg % 4]);
                expected.push_back({KeyKind::Function, {}, number[arg % 4]});
                break;
            }
            case 2: {  // a letter
                const char c = static_cast<char>('a' + arg % 26);
                add(std::string(1, c));
                expected.push_back({KeyKind::Char, std::string(1, c)});
                break;
            }
            case 3: {  // a lone Esc, a pause, a letter: Esc, then the letter as itself
                const char c = static_cast<char>('a' + arg % 26);
                add("\x1b");
                t += in.byte() * 10;
                add(std::string(1, c));
                expected.push_back({KeyKind::NoChar, {}, 0});
                expected.push_back({KeyKind::Char, std::string(1, c)});
                break;
            }
        }
    }
    KeyDecoder decoder;
    DataSource source(bytes, at);
    std::vector<Key> got;
    std::uint8_t limit = 0;
    for (std::size_t guard = 0; guard < 4 * bytes.size() + 8; ++guard) {
        const std::int64_t deadline = (limit & 1) ? veldor::ByteSource::kNever : source.now_ms() + limit * 10;
        limit = static_cast<std::uint8_t>(limit * 31 + 7);
        const std::optional<Key> k = decoder.decode(source, deadline);
        if (!k) {
            FUZZ_CHECK(source.now_ms() == deadline, "no key comes back exactly at the time limit");
            FUZZ_CHECK(source.next_arrival() > deadline, "no key comes back only while no byte has arrived");
            continue;
        }
        check_key(*k);
        if (k->kind == KeyKind::End) break;
        got.push_back(*k);
    }
    FUZZ_CHECK(source.pos() == source.size(), "the timed input is used up");
    FUZZ_CHECK(got.size() == expected.size(), "the timed keys decode to as many keys");
    for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i) {
        FUZZ_CHECK(got[i].kind == expected[i].kind, "each timed key decodes to its kind");
        if (got[i].kind == KeyKind::Char)
            FUZZ_CHECK(got[i].bytes == expected[i].bytes, "each timed character decodes to its bytes");
        if (got[i].kind == KeyKind::Function)
            FUZZ_CHECK(got[i].number == expected[i].number, "each timed function key decodes to its number");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t run = in.byte();
    if (run & 1)
        tokens(in);
    else if (run & 2)
        timed(in);
    else
        raw(in, run == 0x04   ? veldor::TextEncoding::ShiftJis
                : run == 0x0C ? veldor::TextEncoding::EucJp
                              : veldor::TextEncoding::Utf8);
    return 0;
}
