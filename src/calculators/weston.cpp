// Weston head loss:
// h = (0.0126 + (0.01739 - 0.1087 x D) / sqrt(V)) x (L / D) x V^2 / (2g),
// V = Q / A, A = 0.7854 x D^2, 2g = 19.6
// (D, L and h in m, Q in m3/s, V in m/s).
#include "calculators/calculators.h"

namespace veldor::calculators {

namespace {

using enum WestonQuantity;

// ----- keys -----
constexpr KeysOf<WestonQuantity> kKeys = {
    condition_key("管径", "        管内径（ｍ）を入力  ", D),
    condition_key("流量", "        流量Ｑ（ｍ3／sec）を入力  ", Q),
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
// The formula, drawn twice: under the title, and again with the result.
// Its fraction bars are runs of the full-width bar, 12 under the numerator
// of the friction term, 2 under L / D, 3 under V^2 / 2g.
constexpr const char* kExponent = "                                                                  2 ";
constexpr const char* kNumerators = "                         0.01739 - 0.1087 × Ｄ        Ｌ　　 　Ｖ  ";
constexpr const char* kBars = "        ｈ ＝ （0.0126 + ────────────）× ── × ───";
constexpr const char* kDenominators = "                                　√Ｖ　　　　　　   　Ｄ　　 2 × ｇ";

constexpr StepOf<WestonQuantity> kBody[] = {
    colour(14),
    line("        Ｗｅｓｔｏｎ  式より管の摩擦損出水頭ｈを求める。                     "),
    colour(3),
    line(kExponent),
    line(kNumerators),
    line(kBars),
    line(kDenominators),
    line("        ここに、"),
    line("        ｈ：管の摩擦損失水頭（ｍ）"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｖ：流速（ｍ／sec）"),
    line("        Ｌ：延長（ｍ）　　　　　　　2　"),
    line("        ｇ：重力の加速度（9.8ｍ／sec ）"),
    condition("        条件  [Ｆ・１]  Ｄ：管内径（ｍ）     ", "   ##.####", D),
    condition("              [Ｆ・２]  Ｑ：流量（ｍ3／sec） ", "   ##.####", Q),
    condition("              [Ｆ・５]  Ｌ：延長（ｍ）       ", "#####.###", L),
    text("        Ｖ ＝ Ｑ／Ａ ＝ "),
    field("####.###", V),
    line("（ｍ／sec）"),
    line(kExponent),
    line(kNumerators),
    line(kBars),
    line(kDenominators),
    field("           ＝ ####.###", h),
    line("（ｍ） "),
};

// ----- compute -----
// Guarded for D; each step is rounded to single precision in this order.
// V is stored before the friction factor is formed, so V = 0 (Q = 0) reaches
// the division by its square root, which no guard catches.
Single friction_factor(Single D, Single V) {
    const Single root = power(V, 0.5f, "√Ｖ", "Ｖ");
    return 0.0126f + quotient({nullptr, 0.01739f - D * 0.1087f}, {"√Ｖ", root}, "（0.01739 - 0.1087 × Ｄ）／√Ｖ");
}

void formula(ValuesOf<WestonQuantity> v) {
    const Single A = v[D] * (v[D] * 0.7854f);
    v[V] = quotient({"Ｑ", v[Q]}, {"Ａ", A}, "Ｑ／Ａ");
    const Single friction = friction_factor(v[D], v[V]);
    v[h] = (((friction / (19.6f * v[D])) * v[L]) * v[V]) * v[V];
}

constexpr GuardOf<WestonQuantity> kGuards[] = {
    {D, "    ***      ０で除算しました。Ｄを再入力   ***"},
};

// ----- range -----
// The friction factor falls as D grows and V drops: past D = 0.16 m at a
// low enough velocity it reaches 0 and turns negative, and so does the head
// loss. The formula computes it; no pipe has it. Redone from the stored D
// and V in the formula's steps, so it is the factor the formula used.
const char* out_of_range(const Values& values) {
    Values copy = values;
    const ValuesOf<WestonQuantity> v(copy);
    const float f = friction_factor(v[D], v[V]).value();
    if (f < 0.0f) return "    ***   Ｗeston 公式の適用範囲外です（摩擦係数が負）   ***";
    if (f == 0.0f) return "    ***   Ｗeston 公式の適用範囲外です（摩擦係数が０）   ***";
    return nullptr;
}

// ----- clear -----
constexpr WestonQuantity kCleared[] = {D, Q, L, V, h};

// ----- printed block -----
// On paper the formula is narrower: fewer blanks, no blank between "＝"
// and "（", 11 bars under the numerator.
constexpr const char* kPrintedExponent = "                                                               2 ";
constexpr const char* kPrintedNumerators = "                        0.01739 - 0.1087 × Ｄ      Ｌ　　 　Ｖ  ";
constexpr const char* kPrintedBars = "        ｈ ＝（0.0126 + ───────────）× ── × ───";
constexpr const char* kPrintedDenominators = "                               　√Ｖ　　　　　   　Ｄ　　 2 × ｇ";

constexpr StepOf<WestonQuantity> kPrinted[] = {
    line(),
    line("        Ｗｅｓｔｏｎ  式より管の摩擦損出水頭ｈを求める。                     "),
    line(),
    line(kPrintedExponent),
    line(kPrintedNumerators),
    line(kPrintedBars),
    line(kPrintedDenominators),
    line("        ここに、"),
    line("        ｈ：管の摩擦損失水頭（ｍ）"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｖ：流速（ｍ／sec）"),
    line("        Ｌ：延長（ｍ）　　　　　　　2　"),
    line("        ｇ：重力の加速度（9.8ｍ／sec ）"),
    line("        条件 "),
    condition("        Ｄ：管内径（ｍ）     ", "   ##.####", D),
    condition("        Ｑ：流量（ｍ3／sec） ", "   ##.####", Q),
    condition("        Ｌ：延長（ｍ）       ", "#####.###", L),
    text("        Ｖ ＝ Ｑ／Ａ ＝ "),
    field("####.###", V),
    line("（ｍ／sec）"),
    line(kPrintedExponent),
    line(kPrintedNumerators),
    line(kPrintedBars),
    line(kPrintedDenominators),
    field("           ＝ ####.###", h),
    line("（ｍ） "),
};

}  // namespace

const ScreenOf<WestonQuantity>& weston() {
    static const ScreenOf<WestonQuantity> screen{{
        .id = 0x0036,
        .keys = untyped(kKeys),
        .body = kUntyped<kBody>,
        .printed = kUntyped<kPrinted>,
        .cleared = kUntyped<kCleared>,
        .shape = ComputeShape::Guarded,
        .guards = kUntyped<kGuards>,
        .formula = untyped_formula<WestonQuantity, formula>,
        .out_of_range = out_of_range,
    }};
    return screen;
}

}  // namespace veldor::calculators
