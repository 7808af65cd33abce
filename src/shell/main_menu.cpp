#include "shell/main_menu.h"

#include <string>

#include "calc_screen/block.h"
#include "calc_screen/credits.h"
#include "calc_screen/menu.h"
#include "calculators/calculators.h"
#include "console/padded.h"
#include "console/sjis.h"
#include "conversions/conversion_menu.h"

namespace veldor {

namespace {

// The program's one fixed list of texts: the key labels, read in order on
// every pass.
constexpr const char* kKeyLabels[10] = {"HW(Q)", "HW(D)", "HW(I)", "HW(C)", "HW(V)",
                                        "Weston", "東京", "Manning", "Kutter", "終了"};

constexpr Out kTitleBand[] = {
    colour(2),
    line(),
    colour(14),
    blanks(80),
    line("     ノルカミエラトス    Ｖｅｒ１．００                          1993-11-03     "),
    blanks(80),
};

constexpr Out kMenu[] = {
    blanks(80),
    colour(3),
    line(),
    colour(17),
    text("    Ｍｅｎｕ                      "),
    colour(1),
    text(" 参考文献   "),
    line("水理公式集（土木学会）   "),
    line("                                              月刊「水道」（全国簡易水道協議会）"),
    colour(3),
    line("    [Ｆ・１]  Ｈazen－Ｗilliams　式より流量Ｑを求める。"),
    line("    [Ｆ・２]  Ｈazen－Ｗilliams　式より管径Ｄを求める。"),
    line("    [Ｆ・３]  Ｈazen－Ｗilliams　式より勾配Ｉ、損失水頭ｈを求める。"),
    line("    [Ｆ・４]  Ｈazen－Ｗilliams　式より流速係数Ｃを求める。"),
    line("    [Ｆ・５]  Ｈazen－Ｗilliams　式より流速Ｖを求める。"),
    line("    [Ｆ・６]  Ｗeston　式より損失水頭ｈを求める。"),
    line("    [Ｆ・７]  東京都実験式より損失水頭ｈを求める。"),
    line("    [Ｆ・８]  Ｍanning　式より流速Ｖ、流量Ｑを求める。"),
    line("    [Ｆ・９]  Ｋutter　式より流速Ｖ、流量Ｑを求める。"),
    line("    [Ｆ・10]  終　　了"),
    line(),
    line("    [   N  ]  次画面（等値換算　Ｈ－Ｗ式変形） "),
    line(),
};

constexpr const char* kMenuPrompt = "    10キー・ファンクションキーより選択してください。";
constexpr const char* kFarewell = "        終了します。おつかれさま。。。。。";
constexpr const char* kErrorNotice = "      エラーがおきました。初期画面に戻ります。";

// Line 5: 49 blanks, the credit, blanks to 80 columns.
std::string credit_line() { return std::string(49, ' ') + padded(credits::kAuthorCredit, 80 - 49); }

// ===== The menu on the shared loop =====

// Each pass starts from a clear screen in colour 2 and resets the
// console's variables, which ends an error handler's run.
void start(Console& con) {
    con.set_colour(2);
    con.clear_screen();
    con.reset_variables();
}

void draw(Console& con) {
    const Values none{};
    draw_block(con, kTitleBand, none);
    con.put_line(credit_line());
    draw_block(con, kMenu, none);
}

// Keys 1 to 10 by label or number, and "N" for the conversion menu.
enum : int { kFarewellChoice = 10, kConversionsChoice = 11 };
constexpr MenuChoice kChoices[] = {
    {kKeyLabels[0], 1, 1}, {kKeyLabels[1], 2, 2}, {kKeyLabels[2], 3, 3}, {kKeyLabels[3], 4, 4},
    {kKeyLabels[4], 5, 5}, {kKeyLabels[5], 6, 6}, {kKeyLabels[6], 7, 7}, {kKeyLabels[7], 8, 8},
    {kKeyLabels[8], 9, 9}, {kKeyLabels[9], 10, kFarewellChoice}, {"N", 0, kConversionsChoice},
};

bool act(Console& con, int choice) {
    if (choice == kFarewellChoice) {
        con.set_colour(3);
        con.clear_screen();
        con.put_line();
        con.put_line(sjis::lit(kFarewell));
        con.end_program();
    }
    if (choice == kConversionsChoice) {
        con.set_colour(3);
        con.clear_screen();
        con.reset_variables();
        ConversionMenu::run(con);
        return true;
    }
    con.clear_screen();
    con.reset_variables();
    Values v{};
    run(con, calculators::by_menu_number(choice), v);
    return true;
}

constexpr Menu kMainMenu{
    .id = 0x0010,
    .start = start,
    .keys = kKeyLabels,
    .draw = draw,
    .prompt = kMenuPrompt,
    .choices = kChoices,
    .act = act,
};

// The handler: a notice below the last output, then the top of the menu,
// whose reset ends the handler's run. The guard's pause between them, or
// the menu's clear would erase the notice before anyone could read it.
void error_handler(Console& con) {
    con.put_line();
    con.put_line(sjis::lit(kErrorNotice));
    con.pause();
}

}  // namespace

void MainMenu::run(Console& con) {
    con.trap_errors();
    for (;;) {
        try {
            veldor::run(con, kMainMenu);  // never returns: the menu has no choice that leaves it
        } catch (const Error& e) {
            if (!con.take_trap()) con.report_error(e);
            error_handler(con);
        }
    }
}

}  // namespace veldor
