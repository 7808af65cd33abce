// Turns the bytes that a keyboard or a script sends into keys.
//
// Bytes are UTF-8 text (or the terminal's Shift-JIS or EUC-JP, see
// set_text_encoding) and the escape sequences of function keys. CR, LF
// and CR LF are one Enter; 0x14 is Ctrl-T, 0x05 Ctrl-E; 0x08 and 0x7F are
// backspace; the cursor keys up and down (ESC [ A, ESC O A and the like,
// with or without modifiers) are Up and Down.
// Function keys 1-10 are the xterm sequences (ESC O P .. ESC O S, ESC [ 15 ~,
// ESC [ 17 ~ .. ESC [ 21 ~; ESC [ 11 ~ .. ESC [ 14 ~ too), any sequences a
// terminal description adds, and Esc followed by a digit 1-9 or 0, for
// terminals that keep some function keys to themselves.
//
// Time decides two things, on the source's own clock:
// - the later bytes of one key come at once (a terminal sends a sequence in
//   one go): a byte more than kFollowUpMs after the one before starts the
//   next key;
// - Esc then a digit is typed by a person: a digit that comes within
//   kEscDigitMs of a lone Esc makes the pair a function key; any other key
//   after the Esc is taken as itself.
// A source without a clock (a script) has every byte there at once.
//
// The decoder reads no further than the key it returns, so that bytes after
// it stay unread for whoever reads next (another program after a hand-over).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/key.h"
#include "console/text_encoding.h"

namespace veldor {

class ByteSource {
public:
    static constexpr int kEnd = -1;
    static constexpr int kTimedOut = -2;
    static constexpr std::int64_t kNever = INT64_MAX;

    virtual ~ByteSource() = default;
    // The source's clock in milliseconds, from any start.
    virtual std::int64_t now_ms() = 0;
    // The next byte; kEnd at the end of input; kTimedOut when none came by
    // deadline (a time of now_ms's clock; kNever waits as long as it takes).
    virtual int next(std::int64_t deadline_ms) = 0;
};

// A click of the mouse as the terminal reported it (SGR or X10 form):
// 1-based cell, button 0-2 (64 and up: the wheel; 3: an X10 release), with
// the modifier bits removed.
struct Click {
    int row = 0;
    int col = 0;
    int button = 0;
    bool press = false;  // false: the release
    bool plain = false;  // no modifier key held, no motion
};

class KeyDecoder {
public:
    static constexpr int kFollowUpMs = 50;
    static constexpr int kEscDigitMs = 1500;

    // extra: (sequence, function key number) pairs, such as a terminal
    // description's own strings for its function keys.
    explicit KeyDecoder(const std::vector<std::pair<std::string, int>>& extra = {});

    // The next key, waiting for it as long as it takes.
    Key decode(ByteSource& source);
    // The next key if its first byte comes by deadline, else nothing.
    std::optional<Key> decode(ByteSource& source, std::int64_t deadline_ms);

    // A mouse report decodes as a key with no character (code 'M' or 'm');
    // the click it reported is kept here until taken.
    std::optional<Click> take_click() { return std::exchange(click_, std::nullopt); }

    // Text bytes (0x80 and above) are UTF-8 unless set otherwise: a terminal
    // that speaks Shift-JIS or EUC-JP types in it.
    void set_text_encoding(TextEncoding encoding) { encoding_ = encoding; }

private:
    int get(ByteSource& source, std::int64_t deadline_ms);
    int follow_up(ByteSource& source) { return get(source, source.now_ms() + kFollowUpMs); }
    Key decode_escape(ByteSource& source);
    Key decode_utf8(ByteSource& source, unsigned char lead);
    Key decode_legacy(ByteSource& source, unsigned char lead);
    struct CsiParams {
        static constexpr long long kSaturated = 1LL << 40;
        bool started = false;
        char marker = 0;
        int count = 0;  // fields begun (4: more than three)
        long long fields[3] = {0, 0, 0};
        bool digits[3] = {false, false, false};
        bool well_formed = true;
        void take(unsigned char c);
    };
    void note_mouse(const CsiParams& params, unsigned char final);
    Key decode_x10(ByteSource& source);

    std::vector<std::pair<std::string, int>> sequences_;
    std::deque<unsigned char> back_;  // bytes read ahead that belong to the next key
    bool after_cr_ = false;
    std::optional<Click> click_;
    TextEncoding encoding_ = TextEncoding::Utf8;
};

}  // namespace veldor
