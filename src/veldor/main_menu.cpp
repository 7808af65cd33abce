#include "veldor/main_menu.h"

#include <array>
#include <span>
#include <string>

#include "catalogue/digits_view.h"
#include "catalogue/screen_registry.h"
#include "console/padded.h"
#include "console/sjis.h"
#include "screen_kit/block.h"
#include "screen_kit/credits.h"
#include "screen_kit/menu.h"
#include "veldor/conversion_menu.h"

namespace veldor {

namespace {

// The key labels: the formula screens' from the registry, in menu order,
// and the farewell on key 10; read in order on every pass.
constexpr const char* kFarewellLabel = "終了";
const std::array<const char*, 10>& key_labels() {
    static const std::array<const char*, 10> labels = [] {
        std::array<const char*, 10> l{};
        for (int k = 1; k <= 9; ++k)
            l[static_cast<std::size_t>(k - 1)] = registry::on_menu(registry::MenuPlace::Main, k)->key_label;
        l[9] = kFarewellLabel;
        return l;
    }();
    return labels;
}

constexpr Step kTitleBand[] = {
    colour(2),
    line(),
    colour(14),
    blanks(80),
    line("     ノルカミエラトス    Ｖｅｒ１．００                          1993-11-03     "),
    blanks(80),
};

constexpr Step kMenu[] = {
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
};

// After the lines of the nine formula screens (from the registry).
constexpr Step kMenuEnd[] = {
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

void draw_page(Console& con) {
    const Values none{};
    draw_block(con, kTitleBand, none);
    con.put_line(credit_line());
    draw_block(con, kMenu, none);
    for (int k = 1; k <= 9; ++k) con.put_line(sjis::lit(registry::on_menu(registry::MenuPlace::Main, k)->menu_line));
    draw_block(con, kMenuEnd, none);
}

// Keys 1 to 10 by label or number, and "N" for the conversion menu.
enum : int { kFarewellChoice = 10, kConversionsChoice = 11 };
std::span<const MenuChoice> choices() {
    static const std::array<MenuChoice, 11> list = [] {
        std::array<MenuChoice, 11> c{};
        for (int k = 1; k <= 9; ++k)
            c[static_cast<std::size_t>(k - 1)] = {key_labels()[static_cast<std::size_t>(k - 1)], k, k};
        c[9] = {kFarewellLabel, 10, kFarewellChoice};
        c[10] = {"N", 0, kConversionsChoice};
        return c;
    }();
    return list;
}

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
        enter_conversion_menu(con);
        return true;
    }
    con.clear_screen();
    con.reset_variables();
    Values v{};
    enter_screen(con, registry::screen_on(registry::MenuPlace::Main, choice), v, digits_view);
    return true;
}

const Menu& main_menu() {
    static const Menu menu{
        .id = 0x0010,
        .start = start,
        .keys = key_labels(),
        .draw_page = draw_page,
        .prompt = kMenuPrompt,
        .choices = choices(),
        .act = act,
    };
    return menu;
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

void veldor_program(Console& con) {
    con.trap_errors();
    for (;;) {
        try {
            enter_menu(con, main_menu());  // never returns: the menu has no choice that leaves it
        } catch (const Error& e) {
            if (!con.take_trap()) con.report_error(e);
            error_handler(con);
        }
    }
}

}  // namespace veldor
