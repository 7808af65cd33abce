// The equivalent-conversion menu: ten conversions in four groups, the
// about screen, and the way back to the main menu.
#include "veldor/conversion_menu.h"

#include <cstdint>
#include <string>

#include "catalogue/digits_view.h"
#include "catalogue/screen_registry.h"
#include "console/sjis.h"
#include "conversions/about.h"
#include "conversions/conversion_screens.h"
#include "screen_kit/block.h"
#include "screen_kit/menu.h"

namespace veldor {

namespace {

// ----- keys -----
// The strings of keys 1-3 and 5-10 stay in force inside the conversion
// screens, which redefine key 4 only.
constexpr const char* kKeyStrings[10] = {"1", "2", "3", "公式", "前画面", "前画面", "計算", "消去", "印刷", "終了"};

// ----- screen -----
// Line 1 is the form feed written before the keys are defined.
constexpr Step kMenu[] = {
    colour(11),
    line("     等  値  換  算  式　（Ｈ－Ｗ式変形）　　　　　　　　　　　　    　  "),
    colour(3),
    line(),
};

// The ten conversions follow (from the registry), each group under its
// heading, then the way back.
constexpr Step kMenuEnd[] = {
    line(),
    text("    [ B ]  前画面（Ｍｅｎｕ）へ "),
    colour(4),
    line("  終了するには前画面に戻ってください。"),
};

constexpr const char* kPrompt = "    番号[ 1 ～ 10 ] [ B ] を選択してください。";

void start(Console& con) {
    con.put_line("\f");
    con.set_colour(3);
}

void draw_page(Console& con) {
    draw_block(con, kMenu, Values{});
    for (int k = 1; k <= 10; ++k) {
        const registry::ScreenEntry& e = *registry::on_menu(registry::MenuPlace::Conversions, k);
        if (e.group != nullptr) {
            if (k > 1) con.put_line();
            con.set_colour(14);
            con.put_line(sjis::lit(e.group));
            con.set_colour(3);
        }
        con.put_line(sjis::lit(e.menu_line));
    }
    draw_block(con, kMenuEnd, Values{});
}

// "公式" for the about screen, the numbers 1 to 10 in ASCII digits (not the
// labels of keys 7 to 10), and "B" or "前画面" back to the main menu.
enum : int { kAboutChoice = 11, kBackChoice = 12 };
constexpr MenuChoice kChoices[] = {
    {"公式", 0, kAboutChoice},
    {nullptr, 1, 1},
    {nullptr, 2, 2},
    {nullptr, 3, 3},
    {nullptr, 4, 4},
    {nullptr, 5, 5},
    {nullptr, 6, 6},
    {nullptr, 7, 7},
    {nullptr, 8, 8},
    {nullptr, 9, 9},
    {nullptr, 10, 10},
    {"B", 0, kBackChoice},
    {conversions::kBackLabel, 0, kBackChoice},
};

// Enters conversion k (1-10) with every quantity 0. Exit: back to the
// conversion menu; ToMainMenu: the screen was cleared and every variable
// reset for the main menu.
Outcome enter_conversion(Console& con, int k) {
    // Every entry starts from nothing: the values live only as long as
    // the screen.
    Values v{};
    return enter_screen(con, registry::screen_on(registry::MenuPlace::Conversions, k), v, digits_view);
}

// False when the user leaves for the main menu.
bool act(Console& con, int choice) {
    if (choice == kAboutChoice) {
        show_about(con);
        return true;
    }
    con.clear_screen();
    con.reset_variables();
    if (choice == kBackChoice) return false;
    return enter_conversion(con, choice) == Outcome::Exit;
}

constexpr Menu kConversionMenu{
    .id = 0x0040,
    .start = start,
    .keys = kKeyStrings,
    .draw_page = draw_page,
    .prompt = kPrompt,
    .choices = kChoices,
    .act = act,
};

}  // namespace

void enter_conversion_menu(Console& con) { enter_menu(con, kConversionMenu); }

}  // namespace veldor
