// One key as the keyboard gives it, before the console makes typing of it.
#pragma once

#include <string>

namespace veldor {

enum class KeyKind {
    Char,      // a character: bytes holds its Shift-JIS form (1 or 2 bytes)
    Function,  // function key 1-10 in number
    Enter,
    Backspace,
    CtrlT,  // shows or hides the key-label line at a prompt
    CtrlE,  // shows every digit of the screen's quantities
    Up,     // the cursor keys up and down: a prompt's earlier values
    Down,
    NoChar,  // a key that gives no character (cursor keys and the like): code
    End,     // the input has ended
};

struct Key {
    KeyKind kind = KeyKind::NoChar;
    std::string bytes;
    int number = 0;
    unsigned char code = 0;

    static Key character(std::string b) { return {KeyKind::Char, std::move(b), 0, 0}; }
    static Key function(int n) { return {KeyKind::Function, {}, n, 0}; }
    static Key of(KeyKind k) { return {k, {}, 0, 0}; }
    static Key no_char(unsigned char c) { return {KeyKind::NoChar, {}, 0, c}; }
};

}  // namespace veldor
