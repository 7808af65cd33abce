// The equivalent-conversion menu: ten conversions in four groups, the
// about screen, and the way back to the main menu.
#include "conversions/conversion_menu.h"

#include <cstdint>
#include <string>

#include "calc_screen/block.h"
#include "console/sjis.h"
#include "conversions/conversion_screens.h"
#include "shell/about.h"

namespace veldor {

namespace {

constexpr std::uint16_t kMenuSegment = 0x0040;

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

// ----- dispatch -----
constexpr const char* kAbout = "公式";
constexpr const char* kBack = "B";

// The conversion that a selection names: only "1" to "10" in ASCII digits.
int conversion_number(const std::string& selection) {
    for (int k = 1; k <= 10; ++k) {
        if (selection == std::to_string(k)) return k;
    }
    return 0;
}

// One pass: draw, read, act. False when the user leaves for the main menu.
bool pass(Console& con) {
    con.set_place({kMenuSegment, 0});
    con.put_line("\f");
    con.set_colour(3);
    define_label_keys(con, kKeyStrings);
    con.show_key_labels(true);
    draw_block(con, kMenu, Values{});
    con.set_colour(6);
    const std::string selection = con.read_line(sjis::lit(kPrompt));
    con.set_colour(3);

    if (selection == sjis::lit(kAbout)) {
        show_about(con);
        return true;
    }
    if (const int k = conversion_number(selection); k != 0) {
        con.clear_screen();
        con.reset_variables();
        return ConversionScreen::run(con, k) == Outcome::Exit;
    }
    if (selection == kBack || selection == sjis::lit(conversions::kBackLabel)) {
        con.clear_screen();
        con.reset_variables();
        return false;
    }
    return true;
}

}  // namespace

void ConversionMenu::run(Console& con) {
    while (pass(con)) {
    }
}

}  // namespace veldor
