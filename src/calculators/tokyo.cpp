// Tokyo experimental head-loss formula:
// h = L x 0.8037 x 10^-4 x Q^1.786 x D^-4.857
// (Q in cm3/s, D in cm, L and h in m: mixed units, hence the red reminder).
#include "calculators/calculators.h"

namespace veldor::calculators {

namespace {

using enum TokyoQuantity;

// ----- keys -----
constexpr KeysOf<TokyoQuantity> kKeys = {
    condition_key("管径", "        管内径（cｍ）を入力  ", D),
    condition_key("流量", "        流量Ｑ（cｍ3／sec）を入力  ", Q),
    blank_key(),
    blank_key(),
    condition_key("延長", "        延長（ｍ）を入力  ", L),
    blank_key(),
    compute_key(),
    clear_key(),
    print_key(),
    exit_key(),
};

// ----- screen -----
// In the units "cｍ" is a half-width c and a full-width ｍ. In the image of
// the evaluated formula "0.8037" and "10" are literal text between fields.
constexpr StepOf<TokyoQuantity> kBody[] = {
    colour(14),
    line("        東京都実験式より管の摩擦損出水頭ｈを求める。                     "),
    colour(3),
    blanks(66),
    line("                                -4      1.786     -4.857"),
    line("        ｈ ＝ Ｌ × 0.8037 × 10   × Ｑ     × Ｄ      "),
    blanks(14),
    line("        ここに、"),
    line("        ｈ：管の摩擦損失水頭（ｍ）"),
    line("        Ｑ：流量（cｍ3／sec）"),
    line("        Ｄ：管内径（cｍ） "),
    line("        Ｌ：延長（ｍ）　　"),
    line("        条件 "),
    condition("        [Ｆ・１]  Ｄ：管内径（cｍ）     ", "  ####.##", D),
    condition("        [Ｆ・２]  Ｑ：流量（cｍ3／sec） ", "######.##", Q),
    condition("        [Ｆ・５]  Ｌ：延長（ｍ）       ", " ######.###", L),
    blanks(66),
    line("                                      -4             1.786          -4.857"),
    field_line("        ｈ ＝#####.### × 0.8037 × 10   × ######.##     × ####.##  ", L, Q, D),
    field("           ＝####.###", h),
    line("（ｍ） "),
    colour(4),
    line("        （単位には注意が必要です。）"),
};

// ----- compute -----
// No guard and no colour change. Each step is rounded to single precision
// in this order; 10^-4 is formed by the power operation, as the formula
// writes it, not stored as a constant.
void formula(ValuesOf<TokyoQuantity> v) {
    Single t = power(10.0f, -4.0f);
    const Single a = power(v[Q], 1.786f, "Ｑ^1.786", "Ｑ");
    t = t * a;
    const Single b = power(v[D], -4.857f, "Ｄ^-4.857", "Ｄ");
    t = t * b;
    t = v[L] * t;
    v[h] = 0.8037f * t;
}

// ----- clear -----
constexpr TokyoQuantity kCleared[] = {D, Q, L, h};

// ----- printed block -----
// Narrower fields on paper and the evaluated formula shifted left; no units
// reminder.
constexpr StepOf<TokyoQuantity> kPrinted[] = {
    line(),
    line("        東京都実験式より管の摩擦損出水頭ｈを求める。                     "),
    blanks(55),
    line("                                -4      1.786     -4.857"),
    line("        ｈ ＝ Ｌ × 0.8037 × 10   × Ｑ     × Ｄ      "),
    blanks(14),
    line("        ここに、"),
    line("        ｈ：管の摩擦損失水頭（ｍ）"),
    line("        Ｑ：流量（cｍ3／sec）"),
    line("        Ｄ：管内径（cｍ） "),
    line("        Ｌ：延長（ｍ）　　"),
    line("        条件 "),
    condition("        Ｄ：管内径（cｍ）     ", "    ##.##", D),
    condition("        Ｑ：流量（cｍ3／sec） ", "######", Q),
    condition("        Ｌ：延長（ｍ）        ", " #####.###", L),
    blanks(66),
    line("                                    -4         1.786        -4.857"),
    field_line("      ｈ ＝#####.### × 0.8037 × 10  × ######     × ##.##  ", L, Q, D),
    field("         ＝ ####.###", h),
    line("（ｍ） "),
};

}  // namespace

const ScreenOf<TokyoQuantity>& tokyo() {
    static const ScreenOf<TokyoQuantity> screen{{
        .id = 0x0037,
        .keys = untyped(kKeys),
        .body = kUntyped<kBody>,
        .printed = kUntyped<kPrinted>,
        .cleared = kUntyped<kCleared>,
        .shape = ComputeShape::Plain,
        .formula = untyped_formula<TokyoQuantity, formula>,
    }};
    return screen;
}

}  // namespace veldor::calculators
