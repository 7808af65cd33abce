#include "console/key_decoder.h"

#include <algorithm>

#include "console/sjis.h"
#include "console/utf8.h"

namespace veldor {

namespace {
constexpr unsigned char kEsc = 0x1B;
constexpr int kMouseModifiers = 4 | 8 | 16 | 32;  // shift, meta, control, motion
// The largest column or row a report may name; beyond it, out of range.
constexpr long long kLargestCoordinate = 9999;

bool final_byte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool foreign(unsigned char c) { return c < 0x20 || c > 0x7E; }

// A control sequence of no function key: the cursor keys up and down by
// their final byte, any other key gives no character.
Key other_key(unsigned char final) {
    if (final == 'A') return Key::of(KeyKind::Up);
    if (final == 'B') return Key::of(KeyKind::Down);
    return Key::no_char(final);
}
}  // namespace

KeyDecoder::KeyDecoder(const std::vector<std::pair<std::string, int>>& extra) {
    const char* ss3 = "PQRS";
    for (int k = 0; k < 4; ++k) sequences_.push_back({std::string("\x1bO") + ss3[k], k + 1});
    const int csi[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
    const int fkey[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int i = 0; i < 10; ++i) sequences_.push_back({"\x1b[" + std::to_string(csi[i]) + "~", fkey[i]});
    for (int d = 0; d <= 9; ++d)
        sequences_.push_back({std::string("\x1b") + static_cast<char>('0' + d), d == 0 ? 10 : d});
    for (const auto& [seq, key] : extra)
        if (seq.size() > 1 && static_cast<unsigned char>(seq[0]) == kEsc && key >= 1 && key <= 10)
            sequences_.push_back({seq, key});
}

int KeyDecoder::get(ByteSource& source, std::int64_t deadline_ms) {
    if (!back_.empty()) {
        const unsigned char b = back_.front();
        back_.pop_front();
        return b;
    }
    return source.next(deadline_ms);
}

Key KeyDecoder::decode(ByteSource& source) {
    std::optional<Key> k = decode(source, ByteSource::kNever);
    return k ? std::move(*k) : Key::of(KeyKind::End);
}

std::optional<Key> KeyDecoder::decode(ByteSource& source, std::int64_t deadline_ms) {
    for (;;) {
        const int b = get(source, deadline_ms);
        if (b == ByteSource::kTimedOut) return std::nullopt;
        if (b < 0) return Key::of(KeyKind::End);
        const bool lf_after_cr = after_cr_ && b == '\n';
        after_cr_ = b == '\r';
        if (lf_after_cr) continue;
        if (b == '\r' || b == '\n') return Key::of(KeyKind::Enter);
        if (b == 0x14) return Key::of(KeyKind::CtrlT);
        if (b == 0x05) return Key::of(KeyKind::CtrlE);
        if (b == 0x08 || b == 0x7F) return Key::of(KeyKind::Backspace);
        if (b == kEsc) return decode_escape(source);
        if (b < 0x80) return Key::character(std::string(1, static_cast<char>(b)));
        Key k = encoding_ == TextEncoding::Utf8 ? decode_utf8(source, static_cast<unsigned char>(b))
                                                : decode_legacy(source, static_cast<unsigned char>(b));
        if (k.kind == KeyKind::Char) return k;
        // not a character of the screen's set: nothing typed
    }
}

Key KeyDecoder::decode_utf8(ByteSource& source, unsigned char lead) {
    const utf8::Decoded c = utf8::read(lead, [&] { return follow_up(source); });
    if (c.stop >= 0) back_.push_back(static_cast<unsigned char>(c.stop));  // the start of the next key
    if (!c.ok) return Key::no_char(0);
    const char32_t cp = c.cp;
    const std::uint16_t code = sjis::from_unicode(cp);
    if (code == 0 || cp < 0x80) return Key::no_char(0);
    if (code < 0x100) return Key::character(std::string(1, static_cast<char>(code)));
    return Key::character(std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
}

Key KeyDecoder::decode_legacy(ByteSource& source, unsigned char lead) {
    const int following = text_encoding::following_bytes(encoding_, lead);
    if (following < 0) return Key::no_char(0);  // a stray byte
    unsigned char bytes[3] = {lead, 0, 0};
    for (int i = 1; i <= following; ++i) {
        const int c = follow_up(source);
        if (c < 0) return Key::no_char(0);
        if (!text_encoding::can_follow(encoding_, lead, static_cast<unsigned char>(c))) {
            back_.push_back(static_cast<unsigned char>(c));  // the start of the next key
            return Key::no_char(0);
        }
        bytes[i] = static_cast<unsigned char>(c);
    }
    const std::uint16_t code =
        text_encoding::model_code_of_typed(encoding_, bytes, static_cast<std::size_t>(following) + 1);
    if (code == 0) return Key::no_char(0);
    if (code < 0x100) return Key::character(std::string(1, static_cast<char>(code)));
    return Key::character(std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
}

Key KeyDecoder::decode_escape(ByteSource& source) {
    const std::int64_t esc_at = source.now_ms();
    std::string seq(1, static_cast<char>(kEsc));
    for (;;) {
        int exact = 0;
        bool longer = false;
        for (const auto& [s, key] : sequences_) {
            if (s == seq)
                exact = key;
            else if (s.size() > seq.size() && s.compare(0, seq.size(), seq) == 0)
                longer = true;
        }
        if (exact != 0 && !longer) return Key::function(exact);
        if (!longer) break;
        int c = follow_up(source);
        if (c == ByteSource::kTimedOut && seq.size() == 1) {
            // A lone Esc, typed by a person: the next key decides.
            c = get(source, esc_at + kEscDigitMs);
            if (c >= '0' && c <= '9') return Key::function(c == '0' ? 10 : c - '0');
            if (c >= 0) back_.push_back(static_cast<unsigned char>(c));
            return Key::no_char(kEsc);
        }
        if (c < 0) {
            if (exact != 0) return Key::function(exact);
            return Key::no_char(kEsc);
        }
        seq += static_cast<char>(c);
    }
    // Not a function key. A control sequence of another key (cursor keys
    // and the like, a mouse report, a position answer) is read to its
    // final byte, however long, and gives no character. A byte that no
    // sequence holds (a control such as a line end, the Esc of the next
    // key, a byte above 0x7E) ends a sequence cut short and is left for the
    // next key.
    if (seq.size() >= 2 && (seq[1] == '[' || seq[1] == 'O')) {
        const char intro = seq[1];
        if (seq.size() >= 3 && foreign(static_cast<unsigned char>(seq.back()))) {
            back_.push_back(static_cast<unsigned char>(seq.back()));
            return Key::no_char(static_cast<unsigned char>(intro));
        }
        if (seq == "\x1b[M") return decode_x10(source);
        if (seq.size() >= 3 && (intro == 'O' || final_byte(static_cast<unsigned char>(seq.back()))))
            return other_key(static_cast<unsigned char>(seq.back()));
        CsiParams params;
        for (std::size_t i = 2; i < seq.size(); ++i) params.take(static_cast<unsigned char>(seq[i]));
        unsigned char last = static_cast<unsigned char>(seq.back());
        for (;;) {
            const int c = follow_up(source);
            if (c < 0) break;
            const auto b = static_cast<unsigned char>(c);
            if (foreign(b)) {
                back_.push_back(b);
                break;
            }
            last = b;
            if (final_byte(b)) {
                note_mouse(params, b);
                return params.marker == 0 ? other_key(b) : Key::no_char(b);
            }
            params.take(b);
        }
        return Key::no_char(last);
    }
    // A lone Esc: what followed it is the next key.
    for (std::size_t i = 1; i < seq.size(); ++i) back_.push_back(static_cast<unsigned char>(seq[i]));
    return Key::no_char(kEsc);
}

// ESC [ < button ; column ; row M (press) or m (release). A number beyond
// any screen is out of range: no click.
void KeyDecoder::note_mouse(const CsiParams& p, unsigned char final) {
    if (p.marker != '<' || !p.well_formed || p.count != 3 || (final != 'M' && final != 'm')) return;
    for (int i = 0; i < 3; ++i)
        if (!p.digits[i] || p.fields[i] > kLargestCoordinate) return;
    const auto button = static_cast<int>(p.fields[0]);
    click_ = Click{static_cast<int>(p.fields[2]), static_cast<int>(p.fields[1]), button & ~kMouseModifiers,
                   final == 'M', (button & kMouseModifiers) == 0};
}

// ESC [ M then three bytes, each 32 plus a number: the button (3: a
// release, which does not say which), the column and the row. Terminals
// that know mouse reporting but not its SGR form send this one.
Key KeyDecoder::decode_x10(ByteSource& source) {
    unsigned char v[3];
    for (unsigned char& b : v) {
        const int c = follow_up(source);
        if (c < 0) return Key::no_char('M');
        if (c < 0x20) {  // not a report after all: a control starts the next key
            back_.push_back(static_cast<unsigned char>(c));
            return Key::no_char('M');
        }
        b = static_cast<unsigned char>(c);
    }
    const int button = v[0] - 32;
    const bool release = (button & 3) == 3 && (button & 64) == 0;
    click_ =
        Click{v[2] - 32, v[1] - 32, release ? 3 : button & ~kMouseModifiers, !release, (button & kMouseModifiers) == 0};
    return Key::no_char('M');
}

// The parameters of a control sequence, however many digits they have: a
// number is kept up to kSaturated, beyond which it stays out of range.
void KeyDecoder::CsiParams::take(unsigned char c) {
    if (!started) {
        started = true;
        if (c >= 0x3C && c <= 0x3F) {  // a private marker: < = > ?
            marker = static_cast<char>(c);
            return;
        }
    }
    if (c >= '0' && c <= '9') {
        if (count == 0) count = 1;
        if (count <= 3) {
            long long& f = fields[count - 1];
            f = std::min<long long>(f * 10 + (c - '0'), kSaturated);
            digits[count - 1] = true;
        }
    } else if (c == ';') {
        if (count == 0) count = 1;
        ++count;
        if (count > 3) count = 4;  // more fields than a mouse report has
    } else {
        well_formed = false;
    }
}

}  // namespace veldor
