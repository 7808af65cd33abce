// The equivalent-conversion menu: ten conversions in four groups, the
// about screen, and the way back to the main menu.
#include "conversions/conversion_menu.h"

#include <cstdint>
#include <string>

#include "calc_screen/block.h"
#include "calc_screen/menu.h"
#include "console/sjis.h"
#include "conversions/about.h"
#include "conversions/conversion_screens.h"

namespace veldor {

namespace {

// ----- keys -----
// The strings of keys 1-3 and 5-10 stay in force inside the conversion
// screens, which redefine key 4 only.
constexpr const char* kKeyStrings[10] = {"1", "2", "3", "公式", "前画面", "前画面", "計算", "消去", "印刷", "終了"};

// ----- screen -----
// Line 1 is the form feed written before the keys are defined.
constexpr Out kMenu[] = {
    colour(11),
    line("     等  値  換  算  式　（Ｈ－Ｗ式変形）　　　　　　　　　　　　    　  "),
    colour(3),
    line(),
    colour(14),
    line("　   等長管群の合成及び分解    　　　　　　　　　　                       "),
    colour(3),
    line("    [ 1 ]  ｎ本の口径ｄ1なる並列管路を合成する口径ｄ2を求める。  　       "),
    line("    [ 2 ]  口径ｄ1の管路をｎ本の並列管路に分解する口径ｄ2を求める。　     "),
    line("    [ 3 ]  口径ｄ1の管路を口径ｄ2なる管路に分解する管路数ｎを求める。      "),
    line("    [ 4 ]  口径ｄ1と口径ｄ2の管路を合成する口径Ｄを求める。              "),
    line(),
    colour(14),
    line("　　 管路口径と管路延長との等値換算                                         "),
    colour(3),
    line("    [ 5 ]  口径ｄ1、延長Ｌ1の管路を口径ｄ2にした延長Ｌ2を求める。        "),
    line("    [ 6 ]  口径ｄ1、延長Ｌ1の管路を延長Ｌ2にした口径ｄ2を求める。        "),
    line(),
    colour(14),
    line("　　 管路口径と損失水頭との等値換算                                         "),
    colour(3),
    line("    [ 7 ]  口径ｄ1、損失水頭ｈ1の管路を口径ｄ2にした損失水頭ｈ2を求める。"),
    line("    [ 8 ]  口径ｄ1、損失水頭ｈ1の管路を損失水頭ｈ2にした口径ｄ2を求める。"),
    line(),
    colour(14),
    line("　　 管路口径と流量の等値換算　  　　                                       "),
    colour(3),
    line("    [ 9 ]  口径ｄ1、流量Ｑ1の管路を口径ｄ2にした流量Ｑ2を求める。        "),
    line("    [ 10]  口径ｄ1、流量Ｑ1の管路を流量Ｑ2にした口径ｄ2を求める。        "),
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

void draw(Console& con) { draw_block(con, kMenu, Values{}); }

// "公式" for the about screen, the numbers 1 to 10 in ASCII digits (not the
// labels of keys 7 to 10), and "B" or "前画面" back to the main menu.
enum : int { kAboutChoice = 11, kBackChoice = 12 };
constexpr MenuChoice kChoices[] = {
    {"公式", 0, kAboutChoice},
    {nullptr, 1, 1}, {nullptr, 2, 2}, {nullptr, 3, 3}, {nullptr, 4, 4}, {nullptr, 5, 5},
    {nullptr, 6, 6}, {nullptr, 7, 7}, {nullptr, 8, 8}, {nullptr, 9, 9}, {nullptr, 10, 10},
    {"B", 0, kBackChoice},
    {conversions::kBackLabel, 0, kBackChoice},
};

// False when the user leaves for the main menu.
bool act(Console& con, int choice) {
    if (choice == kAboutChoice) {
        show_about(con);
        return true;
    }
    con.clear_screen();
    con.reset_variables();
    if (choice == kBackChoice) return false;
    return ConversionScreen::run(con, choice) == Outcome::Exit;
}

constexpr Menu kConversionMenu{
    .id = 0x0040,
    .start = start,
    .keys = kKeyStrings,
    .draw = draw,
    .prompt = kPrompt,
    .choices = kChoices,
    .act = act,
};

}  // namespace

void ConversionMenu::run(Console& con) { veldor::run(con, kConversionMenu); }

}  // namespace veldor
