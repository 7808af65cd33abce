// Hazen-Williams flow: Q = 0.27853 x C x D^2.63 x I^0.54
// (Q in m3/s, D in m, I = h/L as a decimal, C without unit).
#include "calculators/calculators.h"

namespace veldor::calculators {

namespace {

using enum HwFlowQuantity;

// ----- keys -----
constexpr KeysOf<HwFlowQuantity> kKeys = {
    condition_key("管径", "        管径Ｄ（ｍ）を入力  ", D),
    blank_key(),
    condition_key("勾配", "        勾配（Ｉ＝ｈ／Ｌ）を小数で入力  ", I),
    condition_key("Ｃ", "        流速係数Ｃを入力  ", C),
    blank_key(),
    blank_key(),
    compute_key(),
    clear_key(),
    print_key(),
    exit_key(),
};

// ----- screen -----
constexpr StepOf<HwFlowQuantity> kBody[] = {
    colour(14),
    blanks(77),
    line("        Ｈazen－Ｗilliams  式より流量Ｑ（ｍ3／sec）を求める。                "),
    blanks(77),
    colour(3),
    line("                                 2.63     0.54 "),
    line("        Ｑ ＝ 0.27853 × Ｃ × Ｄ    × Ｉ     "),
    line(),
    line("        ここに、"),
    line("        Ｑ：流量（ｍ3／sec）"),
    line("        Ｃ：流速係数"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｉ：動水勾配（ｈ／Ｌ） "),
    line("        条件"),
    condition("        [Ｆ・１]  Ｄ：管内径（ｍ）       ", "  ##.####", D),
    condition("        [Ｆ・３]  Ｉ：動水勾配（ｈ／Ｌ） ", "  ##.####", I),
    condition("        [Ｆ・４]  Ｃ：流速係数           ", "####", C),
    line(),
    line("                                        2.63          0.54 "),
    text("        Ｑ ＝ 0.27853 ×"),
    field(" ####", C),
    field(" × ##.###", D),
    field_line("    × ##.####", I),
    field("           ＝ ##.####", Q),
    line("（ｍ3／sec）"),
};

// ----- compute -----
// Each step is rounded to single precision in this order.
void formula(ValuesOf<HwFlowQuantity> v) {
    // The diameter has the strongest influence on the flow: twice the D gives about 6.2 times the
    // Q. D = 0.1 gives 10^-2.63, about 0.002344.
    const Single a = power(v[D], 2.63f, "Ｄ^2.63", "Ｄ");
    // The flow grows with roughly the square root of the gradient. I = 0.01 gives 10^-1.08, about
    // 0.08318.
    const Single b = power(v[I], 0.54f, "Ｉ^0.54", "Ｉ");
    Single t = a * b;
    // The constant is applied before C, not after it, which fixes where the roundings fall. The
    // example goes from about 0.000195 to about 0.0000543; such small values lose no digits,
    // because single precision keeps relative accuracy.
    t = 0.27853f * t;
    // C is a plain factor, so C = 100 gives about 0.00543 m3/s, which the four decimals of the
    // result field show as 0.0054. The stored Q keeps its further digits.
    v[Q] = v[C] * t;
}

// ----- clear -----
constexpr HwFlowQuantity kCleared[] = {C, D, I, Q};

// ----- printed block -----
constexpr StepOf<HwFlowQuantity> kPrinted[] = {
    line(),
    line("        Ｈazen－Ｗilliams  式より流量Ｑ（ｍ3／sec）を求める。 "),
    line(),
    line("                                 2.63     0.54 "),
    line("        Ｑ ＝ 0.27853 × Ｃ × Ｄ    × Ｉ     "),
    line(),
    line("        ここに、"),
    line("        Ｑ：流量（ｍ3／sec）"),
    line("        Ｃ：流速係数"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｉ：動水勾配（ｈ／Ｌ） "),
    line("        条件"),
    condition("        Ｄ：管内径（ｍ）       ", "  ##.####", D),
    condition("        Ｉ：動水勾配（ｈ／Ｌ） ", "  ##.####", I),
    condition("        Ｃ：流速係数           ", "####", C),
    line(),
    line("                                        2.63          0.54 "),
    text("        Ｑ ＝ 0.27853 ×"),
    field(" ####", C),
    field(" × ##.####", D),
    field_line("    × ##.####", I),
    field("           ＝##.####", Q),
    line("（ｍ3／sec）"),
};

}  // namespace

// Q is the result here, while the coefficient and diameter screens take it as a condition. That is
// why key 2, which enters Q on those two, is blank in this key table. The numbers in the [Ｆ・]
// markers of the body have to follow the slots of that table if a key is moved.
const ScreenOf<HwFlowQuantity>& hw_flow() {
    // The paper layout is a table of its own without the key markers and colour steps, so a
    // quantity added to the body does not appear in print until it is added there too.
    static const ScreenOf<HwFlowQuantity> screen{{
        .id = 0x0031,
        .keys = untyped(kKeys),
        .body = kUntyped<kBody>,
        .printed = kUntyped<kPrinted>,
        .cleared = kUntyped<kCleared>,
        .shape = ComputeShape::Plain,
        .formula = untyped_formula<HwFlowQuantity, formula>,
    }};
    // The same object is returned on each call, so its address stays the same.
    return screen;
}

}  // namespace veldor::calculators
