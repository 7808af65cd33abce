// Hazen-Williams gradient and head loss:
// I = 10.666 x C^-1.85 x D^-4.87 x Q^1.85, h = I x L
// (I as a decimal, D, L and h in m, Q in m3/s, C without unit).
#include "calculators/calculators.h"

namespace veldor::calculators {

namespace {

using enum HwGradientQuantity;

// ----- keys -----
constexpr KeysOf<HwGradientQuantity> kKeys = {
    condition_key("管径", "        管内径（ｍ）を入力  ", D),
    condition_key("流量", "        流量Ｑ（ｍ3／sec）を入力  ", Q),
    blank_key(),
    condition_key("Ｃ", "        流速係数Ｃを入力  ", C),
    condition_key("延長", "        延長（ｍ）を入力  ", L),
    blank_key(),
    compute_key(),
    clear_key(),
    print_key(),
    exit_key(),
};

// ----- screen -----
// The first legend entry shares the row of "ここに、" and the first
// condition the row of "条件".
constexpr StepOf<HwGradientQuantity> kBody[] = {
    colour(14),
    blanks(77),
    line("        Ｈazen－Ｗilliams  式より動水勾配Ｉ（ｈ／Ｌ）を求める。              "),
    blanks(77),
    colour(3),
    line("                          -1.85     -4.87    1.85"),
    line("        Ｉ ＝ 10.666 × Ｃ     × Ｄ    × Ｑ      "),
    line(),
    line("        ここに、       Ｉ：動水勾配（ｈ／Ｌ） "),
    line("                       Ｃ：流速係数"),
    line("                       Ｄ：管内径（ｍ） "),
    line("                       Ｑ：流量（ｍ3／sec）"),
    condition("        条件 [Ｆ・１]  Ｄ：管内径（ｍ）       ", "  ##.####", D),
    condition("             [Ｆ・２]  Ｑ：流量（ｍ3／sec）　 ", "  ##.####", Q),
    condition("             [Ｆ・４]  Ｃ：流速係数           ", "####", C),
    condition("             [Ｆ・５]  Ｌ：延長（ｍ）        ", "#####.###", L),
    line(),
    line("                        -1.85          - 4.87        1.85"),
    text("    Ｉ ＝ 10.666 ×"),
    field(" ####", C),
    field("     × ##.####", D),
    field("    × ##.####", Q),
    field("    ＝ ##.####", I),
    line("（ｈ／Ｌ）"),
    line(),
    field("    損失水頭 ｈ ＝ Ｉ × Ｌ ＝ ##.#### × #####.### ＝ ###.### ", I, L, h),
    line("（ｍ）"),
};

// ----- compute -----
// Each step is rounded to single precision in this order; h is taken from
// the I just stored, so it always equals L x I as shown.
void formula(ValuesOf<HwGradientQuantity> v) {
    const Single a = power(v[C], -1.85f, "Ｃ^-1.85", "Ｃ");
    const Single b = power(v[D], -4.87f, "Ｄ^-4.87", "Ｄ");
    Single t = a * b;
    const Single c = power(v[Q], 1.85f, "Ｑ^1.85", "Ｑ");
    t = t * c;
    v[I] = 10.666f * t;
    v[h] = v[L] * v[I];
}

// ----- clear -----
constexpr HwGradientQuantity kCleared[] = {C, Q, I, D, h, L};

// ----- printed block -----
constexpr StepOf<HwGradientQuantity> kPrinted[] = {
    blanks(77),
    line("        Ｈazen－Ｗilliams  式より動水勾配Ｉ（ｈ／Ｌ）を求める。              "),
    blanks(77),
    line("                          -1.85     -4.87    1.85"),
    line("        Ｉ ＝ 10.666 × Ｃ     × Ｄ    × Ｑ      "),
    line(),
    line("        ここに、"),
    line("        Ｉ：動水勾配（ｈ／Ｌ） "),
    line("        Ｃ：流速係数"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｑ：流量（ｍ3／sec）"),
    line("        条件"),
    condition("        Ｄ：管内径（ｍ）       ", "   ##.###", D),
    condition("        Ｑ：流量（ｍ3／sec）　 ", "   ##.####", Q),
    condition("        Ｃ：流速係数           ", " ####", C),
    condition("        Ｌ：延長（ｍ）         ", "#####.###", L),
    line(),
    line("                            -1.85          - 4.87        1.85"),
    text("        Ｉ ＝ 10.666 ×"),
    field(" ####", C),
    field("     × ##.####", D),
    field_line("    × ##.####", Q),
    field("           ＝ ##.####", I),
    line("（ｈ／Ｌ）"),
    line(),
    line("        損失水頭"),
    field("        ｈ ＝ Ｉ × Ｌ ＝ ##.#### × #####.### ＝ ####.### ", I, L, h),
    line("（ｍ）"),
};

}  // namespace

const ScreenOf<HwGradientQuantity>& hw_gradient() {
    static const ScreenOf<HwGradientQuantity> screen{{
        .id = 0x0033,
        .keys = untyped(kKeys),
        .body = kUntyped<kBody>,
        .printed = kUntyped<kPrinted>,
        .cleared = kUntyped<kCleared>,
        .shape = ComputeShape::Plain,
        .formula = untyped_formula<HwGradientQuantity, formula>,
    }};
    return screen;
}

}  // namespace veldor::calculators
