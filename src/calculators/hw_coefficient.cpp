// Hazen-Williams velocity coefficient: C = 3.5903 x Q x D^-2.63 x I^-0.54
// (Q in m3/s, D in m, I = h/L as a decimal; C without unit, shown whole).
#include "calculators/calculators.h"

namespace veldor::calculators {

namespace {

using enum HwCoefficientQuantity;

// ----- keys -----
constexpr KeysOf<HwCoefficientQuantity> kKeys = {
    condition_key("管径", "        管内径（ｍ）を入力   ", D),
    condition_key("流量", "        流量Ｑ（ｍ3／sec）を入力  ", Q),
    condition_key("勾配", "        勾配（Ｉ＝ｈ／Ｌ）を小数で入力  ", I),
    blank_key(),
    blank_key(),
    blank_key(),
    compute_key(),
    clear_key(),
    print_key(),
    exit_key(),
};

// ----- screen -----
constexpr StepOf<HwCoefficientQuantity> kBody[] = {
    colour(14),
    blanks(77),
    line("        Ｈazen－Ｗilliams  式より流速係数Ｃを求める。                        "),
    blanks(77),
    colour(3),
    line("                                    -2.63     -0.54"),
    line("        Ｃ ＝ 3.5903 × Ｑ     × Ｄ     × Ｉ      "),
    line(),
    line("        ここに、"),
    line("        Ｃ：流速係数"),
    line("        Ｑ：流量（ｍ3／sec）"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｉ：動水勾配（ｈ／Ｌ） "),
    line("        条件"),
    condition("        [Ｆ・１]  Ｄ：管内径（ｍ）       ", "  ##.####", D),
    condition("        [Ｆ・２]  Ｑ：流量（ｍ3／sec）　 ", "  ##.####", Q),
    condition("        [Ｆ・３]  Ｉ：動水勾配（ｈ／Ｌ） ", "  ##.####", I),
    line(),
    line("                                              - 2.63        -0.54"),
    text("        Ｃ ＝ 3.5903 ×"),
    field(" ##.####", Q),
    field("     × ##.####", D),
    field_line("    × ##.####", I),
    field("           ＝####", C),
    line(" "),
};

// ----- compute -----
// Each step is rounded to single precision in this order.
void formula(ValuesOf<HwCoefficientQuantity> v) {
    // D is raised to a negative power, so a narrower pipe gives a larger term: D = 0.1 gives
    // 10^2.63, about 426.58. A zero D has no finite value here, and the screen below lists no
    // guards that would ask for D again before this step.
    const Single a = power(v[D], -2.63f, "Ｄ^-2.63", "Ｄ");
    const Single b = power(v[I], -0.54f, "Ｉ^-0.54", "Ｉ");
    Single t = a * b;
    // This is the flow formula solved for C: 3.5903 is 1 / 0.27853, and both exponents have their
    // signs turned round. A change to the constants of one screen therefore has to be matched in
    // the other. With the values above, t goes from about 5128.6 to about 18413.
    t = 3.5903f * t;
    // Q enters last and linearly, so doubling Q doubles C. Q = 0.006 gives 18413 x 0.006, about
    // 110.5. Only C is written; the three conditions keep their values for the next computation.
    v[C] = v[Q] * t;
}

// ----- clear -----
constexpr HwCoefficientQuantity kCleared[] = {C, Q, I, D};

// ----- printed block -----
constexpr StepOf<HwCoefficientQuantity> kPrinted[] = {
    blanks(77),
    line("        Ｈazen－Ｗilliams  式より流速係数Ｃを求める。                        "),
    blanks(77),
    line("                                    -2.63     -0.54"),
    line("        Ｃ ＝ 3.5903 × Ｑ     × Ｄ     × Ｉ      "),
    line(),
    line("        ここに、"),
    line("        Ｃ：流速係数"),
    line("        Ｑ：流量（ｍ3／sec）"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｉ：動水勾配（ｈ／Ｌ） "),
    line("        条件"),
    condition("        Ｄ：管内径（ｍ）       ", "  ##.####", D),
    condition("        Ｑ：流量（ｍ3／sec）　 ", "  ##.####", Q),
    condition("        Ｉ：動水勾配（ｈ／Ｌ） ", "  ##.####", I),
    line(),
    line("                                              - 2.63        -0.54"),
    text("        Ｃ ＝ 3.5903 ×"),
    field(" ##.####", Q),
    field("     × ##.####", D),
    field_line("    × ##.####", I),
    field("           ＝ ####", C),
    line(" "),
};

}  // namespace

// Gives out the one description of this screen, tying together the key table, the two layouts, the
// clear list and the formula. The layouts are separate tables that repeat the formula text, so a
// change of wording, constant or exponent has to be made in both as well as in formula().
const ScreenOf<HwCoefficientQuantity>& hw_coefficient() {
    // A function-local static is built once, on the first call. The members must stay in the order
    // in which the type declares them, as designated initializers require, and those not named
    // here, such as the guards, keep their defaults.
    static const ScreenOf<HwCoefficientQuantity> screen{{
        .id = 0x0034,
        .keys = untyped(kKeys),
        .body = kUntyped<kBody>,
        .printed = kUntyped<kPrinted>,
        .cleared = kUntyped<kCleared>,
        .shape = ComputeShape::Plain,
        .formula = untyped_formula<HwCoefficientQuantity, formula>,
    }};
    return screen;
}

}  // namespace veldor::calculators
