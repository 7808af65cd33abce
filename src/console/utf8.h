// UTF-8 decoding, the one reader of UTF-8 for the whole model: the source's
// literals (sjis::from_utf8) and typed keys (KeyDecoder) both go through it.
//
// A byte that starts no character, or a character cut short (by the end of
// the input or by a byte that does not continue it), gives no character.
// The byte that cut it short is not part of it: it starts whatever follows.
// Overlong forms are not refused; their code point is what the bits say.
#pragma once

namespace veldor::utf8 {

struct Decoded {
    char32_t cp = 0;
    bool ok = false;
    int stop = -1;  // the byte that cut the character short, or -1
};

// Decodes the character that starts with `first`, taking each byte after it
// from next() (-1: no byte left).
template <typename Next>
Decoded read(unsigned char first, Next&& next) {
    int extra = 0;
    char32_t cp = 0;
    if (first < 0x80) {
        return {first, true};
    } else if ((first & 0xE0) == 0xC0) {
        extra = 1;
        cp = first & 0x1Fu;
    } else if ((first & 0xF0) == 0xE0) {
        extra = 2;
        cp = first & 0x0Fu;
    } else if ((first & 0xF8) == 0xF0) {
        extra = 3;
        cp = first & 0x07u;
    } else {
        return {};  // a stray continuation byte or one that UTF-8 never uses
    }
    for (int k = 0; k < extra; ++k) {
        const int c = next();
        if (c < 0) return {};
        if ((c & 0xC0) != 0x80) return {0, false, c};
        cp = cp << 6 | static_cast<char32_t>(c & 0x3F);
    }
    return {cp, true};
}

}  // namespace veldor::utf8
