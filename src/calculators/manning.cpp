// Manning velocity and flow of a circular pipe running full:
// V = (1/n) x R^(2/3) x I^(1/2), R = D/4; Q = A x V, A = 0.7854 x D^2
// (D in m, I = h/L as a decimal, n without unit, V in m/s, Q in m3/s).
// Key 5 hands the machine over to MIRTAS, which tabulates the same formula
// over a series of gradients.
#include "calculators/calculators.h"
#include "screen_kit/pipe_formulas.h"

namespace veldor::calculators {

namespace {

using enum ManningQuantity;

// ----- keys -----
constexpr KeysOf<ManningQuantity> kKeys = {
    condition_key("管径", "        管内径（ｍ）を入力  ", D),
    blank_key(),
    condition_key("勾配", "        勾配（ｈ／Ｌ）を小数で入力  ", I),
    blank_key(),
    list_key(),
    condition_key("Ｎ", "        粗度係数（ｎ）を入力  ", n),
    compute_key(),
    clear_key(),
    print_key(),
    exit_key(),
};

// ----- screen -----
// The formula, drawn twice: under the title, and again above the result.
// The two bars under "1" are the fraction bar of 1/n.
constexpr const char* kExponents = "                1       2/3     1/2    ";
constexpr const char* kFormula = "        Ｖ ＝ ── × Ｒ   × Ｉ       ";
constexpr const char* kDenominator = "               ｎ                      ";

constexpr StepOf<ManningQuantity> kBody[] = {
    colour(14),
    line("        Ｍａｎｎｉｎｇ  式より管の流速Ｖ・流量Ｑを求める。                 "),
    colour(3),
    line(kExponents),
    line(kFormula),
    line(kDenominator),
    line("        ここに、"),
    line("        Ｖ：流速（ｍ／sec）"),
    line("        ｎ：粗度係数"),
    line("        Ｒ：径深（Ｄ／4　ｍ）"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｉ：勾配（ｈ／Ｌ）"),
    condition("        条件  [Ｆ・１]  Ｄ：管内径（ｍ）      ", "  ##.####", D),
    condition("              [Ｆ・３]  Ｉ：勾配    （ｈ／Ｌ）", "  ##.####", I),
    condition("              [Ｆ・６]  ｎ：粗度係数          ", "  ##.####", n),
    line(kExponents),
    line(kFormula),
    line(kDenominator),
    field("           ＝ ####.####", V),
    line("（ｍ／sec） "),
    line(),
    text("        Ｑ ＝ Ａ × Ｖ ＝ "),
    field(" ##.####", Q),
    line("（ｍ3／sec）"),
};

// ----- compute -----
// Guarded for n; each step is rounded to single precision in this order.
// The factor is 0.7854 as written, not pi/4.
void formula(ValuesOf<ManningQuantity> v) {
    v[V] = manning_velocity(v[D], v[I], v[n]);
    v[Q] = full_pipe_flow(v[D], v[V]);
}

constexpr GuardOf<ManningQuantity> kGuards[] = {
    {n, "    ***      ０で除算しました。ｎを再入力   ***"},
};

// ----- clear -----
constexpr ManningQuantity kCleared[] = {D, Q, I, V, n};

// ----- printed block -----
// On paper: the conditions heading on its own line and no key markers; n
// with three decimals; the formula again after an empty line, with V at the
// end of its middle line; Q with four integer places.
constexpr StepOf<ManningQuantity> kPrinted[] = {
    line(),
    line("        Ｍａｎｎｉｎｇ  式より管の流速Ｖ・流量Ｑを求める。                 "),
    line(kExponents),
    line(kFormula),
    line(kDenominator),
    line("        ここに、"),
    line("        Ｖ：流速（ｍ／sec）"),
    line("        ｎ：粗度係数"),
    line("        Ｒ：径深（Ｄ／4　ｍ）"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｉ：勾配（ｈ／Ｌ）"),
    line("        条件 "),
    condition("        Ｄ：管内径（ｍ）      ", "  ##.####", D),
    condition("        Ｉ：勾配（ｈ／Ｌ）    ", "  ##.####", I),
    condition("        ｎ：粗度係数          ", "  ##.###", n),
    line(),
    line(kExponents),
    text("        Ｖ ＝ ── × Ｒ   × Ｉ    "),
    field("＝ ####.####", V),
    line("（ｍ／sec） "),
    line(kDenominator),
    line(),
    text("        Ｑ ＝ Ａ × Ｖ ＝ "),
    field("####.####", Q),
    line("（ｍ3／sec）"),
};

}  // namespace

const ScreenOf<ManningQuantity>& manning() {
    static const ScreenOf<ManningQuantity> screen{{
        .id = 0x0038,
        .keys = untyped(kKeys),
        .body = kUntyped<kBody>,
        .printed = kUntyped<kPrinted>,
        .cleared = kUntyped<kCleared>,
        .shape = ComputeShape::Guarded,
        .guards = kUntyped<kGuards>,
        .formula = untyped_formula<ManningQuantity, formula>,
        .special = hand_over_to_mirtas<D, n>,
    }};
    return screen;
}

}  // namespace veldor::calculators
