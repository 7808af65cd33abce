// Turns the bytes that a keyboard or a script sends into keys.
//
// Bytes are UTF-8 text (or the terminal's Shift-JIS or EUC-JP, see
// set_text_encoding) and the escape sequences of function keys. CR, LF
// and CR LF are one Enter; 0x14 is Ctrl-T; 0x08 and 0x7F are backspace.
// Function keys 1-10 are the xterm sequences (ESC O P .. ESC O S, ESC [ 15 ~,
// ESC [ 17 ~ .. ESC [ 21 ~; ESC [ 11 ~ .. ESC [ 14 ~ too), any sequences a
// terminal description adds, and Esc followed by a digit 1-9 or 0, for
// terminals that keep some function keys to themselves.
//
// The decoder reads no further than the key it returns, so that bytes after
// it stay unread for whoever reads next (another program after a hand-over).
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "console/key.h"
#include "console/text_encoding.h"

namespace veldor {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next byte, or -1 at the end of input. follow_up is true for the
    // bytes after the first of a key, which a terminal may time out on.
    virtual int next(bool follow_up) = 0;
};

class KeyDecoder {
public:
    // extra: (sequence, function key number) pairs, such as a terminal
    // description's own strings for its function keys.
    explicit KeyDecoder(const std::vector<std::pair<std::string, int>>& extra = {});

    Key decode(ByteSource& source);

    // Text bytes (0x80 and above) are UTF-8 unless set otherwise: a terminal
    // that speaks Shift-JIS or EUC-JP types in it.
    void set_text_encoding(TextEncoding encoding) { encoding_ = encoding; }

private:
    int get(ByteSource& source, bool follow_up);
    Key decode_escape(ByteSource& source);
    Key decode_utf8(ByteSource& source, unsigned char lead);
    Key decode_legacy(ByteSource& source, unsigned char lead);

    std::vector<std::pair<std::string, int>> sequences_;
    std::deque<unsigned char> back_;  // bytes read ahead that belong to the next key
    bool after_cr_ = false;
    TextEncoding encoding_ = TextEncoding::Utf8;
};

}  // namespace veldor
