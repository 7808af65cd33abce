// The menus: a page of choices and one selection line, run by one loop.
//
// A menu is its tables (key strings, choices) and three hooks. Each pass
// starts the page (the two menus of VELDOR clear the screen in their own
// order), sets the menu's place for the error report, defines the ten key
// strings and shows their labels, draws the page, reads the selection in
// colour 6 and, in colour 3, acts on the first choice the line names. A
// line that names no choice draws the page again.
#pragma once

#include <cstdint>
#include <span>

#include "console/console.h"

namespace veldor {

struct MenuChoice {
    const char* label = nullptr;  // chosen by this text typed (UTF-8); nullptr: not by a text
    int number = 0;               // chosen by this number in ASCII digits; 0: not by a number
    int action = 0;               // what it does, in the menu's own numbering
};

struct Menu {
    std::uint16_t id = 0;  // names the menu on the error report's location line
    void (*start)(Console&) = nullptr;
    std::span<const char* const, 10> keys;  // the key strings (UTF-8)
    void (*draw_page)(Console&) = nullptr;  // the page down to the prompt line
    const char* prompt = "";
    std::span<const MenuChoice> choices{};
    bool (*act)(Console&, int action) = nullptr;  // false: leave the menu
};

// Runs the menu until a choice leaves it.
void enter_menu(Console& con, const Menu& menu);

}  // namespace veldor
