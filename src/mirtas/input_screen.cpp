// MIRTAS's input screen: the pipe (D, n) and the series of gradients
// (first gradient I0, count k, pitch p) that the tables run over.
#include <string>

#include "console/padded.h"
#include "console/sjis.h"
#include "mirtas/gradient_table.h"
#include "screen_kit/credits.h"

namespace veldor::gradient_table {

namespace {

using enum Quantity;

// ----- keys -----
constexpr KeysOf<Quantity> kKeys = {
    condition_key("管径", "        管内径（ｍ）を入力  ", D),
    blank_key(),
    condition_key("勾配", "        勾配（ｈ／Ｌ）を小数で入力  ", I0),
    condition_key("個数", "        勾配の個数（ｋ）を入力し  ", k),
    condition_key("間隔", "        勾配の間隔（ｐ）を入力  ", p),
    condition_key("Ｎ", "        粗度係数（ｎ）を入力  ", n),
    compute_key(),  // the table on the screen
    clear_key(),
    print_key(),  // the table on the printer
    exit_key(),   // the program's start-up goes on to the way back to VELDOR
};

// ----- screen -----
constexpr Step kHeading[] = {
    colour(14), line("     Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式より管の流速Ｖ・流量Ｑを求める。         "),
    // row 3: the author credit, in the same colour
};

constexpr StepOf<Quantity> kBody[] = {
    colour(3),
    line("   　　     Ｖ：流速（ｍ／sec）        　　ｎ：粗度係数"),
    line("       　　 Ｒ：径深（Ｄ／4　ｍ）      　　Ｄ：管内径（ｍ） "),
    line("        　　Ｉ：勾配（ｈ／Ｌ）"),
    line(),
    condition("        条件  [Ｆ・１]  Ｄ：管内径（ｍ）　　    ", "  ##.####", D),
    condition("              [Ｆ・３]  Ｉ：最初の勾配（ｈ／Ｌ）", "  ##.####", I0),
    condition("              [Ｆ・４]  ｋ：勾配の個数          ", "####", k),
    condition("              [Ｆ・５]  ｐ：勾配のピッチ        ", "  ##.####", p),
    condition("              [Ｆ・６]  ｎ：粗度係数            ", "  ##.####", n),
};

// Row 3: the credit right-aligned in 78 columns (cut at a whole character
// if a build setting gives one longer than that).
std::string credit_line() {
    constexpr int kWidth = 78;
    const std::string credit = sjis::from_utf8(credits::kMirtasCredit);
    const int w = sjis::width(credit);
    if (w >= kWidth) return padded(credits::kMirtasCredit, kWidth);
    return std::string(static_cast<std::size_t>(kWidth - w), ' ') + credit;
}

void draw_body(Console& con, const CalcScreen& s, Values& v) {
    draw_block(con, kHeading, v);
    static const std::string credit = credit_line();
    con.put_line(credit);
    draw_block(con, s.body, v);
}

// Compute (key 7) and print (key 9) write the tables: see tables.cpp.

// ----- clear -----
// I0, k and p keep their values: they describe the series, not the pipe.
constexpr Quantity kCleared[] = {D, n};

}  // namespace

const CalcScreen& input_screen() {
    static const CalcScreen screen{
        .id = 0x0050,
        .keys = untyped(kKeys),
        .body = kUntyped<kBody>,
        .cleared = kUntyped<kCleared>,
        .draw_body = draw_body,
        .compute = screen_table,
        .print_block = printed_table,
        .shows_results = false,
    };
    return screen;
}

}  // namespace veldor::gradient_table
