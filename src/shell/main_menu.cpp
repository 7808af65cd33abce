#include "shell/main_menu.h"

#include <string>

#include "calc_screen/block.h"
#include "calculators/calculators.h"
#include "conversions/conversion_menu.h"
#include "console/sjis.h"
#include "shell/credits.h"
#include "console/padded.h"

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
    colour(6),
};

constexpr const char* kSelectionPrompt = "    10キー・ファンクションキーより選択してください。";
constexpr const char* kFarewell = "        終了します。おつかれさま。。。。。";
constexpr const char* kErrorNotice = "      エラーがおきました。初期画面に戻ります。";

constexpr std::uint16_t kMenuSegment = 0x0010;

// Line 5: 49 blanks, the credit, blanks to 80 columns.
std::string credit_line() { return std::string(49, ' ') + padded(credits::kAuthorCredit, 80 - 49); }

// ===== One pass of the menu =====

void pass(Console& con) {
    con.select_text_mode();
    con.set_colour(2);
    con.clear_screen();
    con.reset_variables();
    con.set_place({kMenuSegment, 0});
    define_label_keys(con, kKeyLabels);
    con.show_key_labels(true);

    const Values none{};
    draw_block(con, kTitleBand, none);
    con.put_line(credit_line());
    draw_block(con, kMenu, none);
    const std::string selection = con.read_line(sjis::lit(kSelectionPrompt));
    con.set_colour(3);

    for (int k = 1; k <= 9; ++k) {
        if (selection != sjis::lit(kKeyLabels[k - 1]) && selection != std::to_string(k)) continue;
        con.clear_screen();
        con.reset_variables();
        Values v{};
        run(con, calculators::by_menu_number(k), v);
        return;
    }
    if (selection == sjis::lit(kKeyLabels[9]) || selection == "10") {
        con.set_colour(3);
        con.clear_screen();
        con.put_line();
        con.put_line(sjis::lit(kFarewell));
        con.end_program();
    }
    if (selection == "N") {
        con.set_colour(3);
        con.clear_screen();
        con.reset_variables();
        ConversionMenu::run(con);
    }
}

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
            for (;;) pass(con);
        } catch (const Error& e) {
            if (!con.take_trap()) con.report_error(e);
            error_handler(con);
        }
    }
}

}  // namespace veldor
