// Hazen-Williams velocity: V = 0.35464 x C x D^0.63 x I^0.54
// (V in m/s, D in m, I = h/L as a decimal, C without unit).
#include "calculators/calculators.h"

namespace veldor::calculators {

namespace {

using enum HwVelocityQuantity;

// ----- keys -----
constexpr KeysOf<HwVelocityQuantity> kKeys = {
    condition_key("管径", "        管内径（ｍ）を入力  ", D),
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
constexpr StepOf<HwVelocityQuantity> kBody[] = {
    colour(14),
    blanks(77),
    line("        Ｈazen－Ｗilliams  式より流速Ｖを求める。                            "),
    blanks(77),
    colour(3),
    line("                                    　0.63     0.54"),
    line("        Ｖ ＝ 0.35464 × Ｃ     × Ｄ     × Ｉ    "),
    line(),
    line("        ここに、"),
    line("        Ｖ：流速（ｍ／sec）"),
    line("        Ｃ：流速係数"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｉ：動水勾配（ｈ／Ｌ） "),
    line("        条件"),
    condition("        [Ｆ・１]  Ｄ：管内径（ｍ）       ", "  ##.####", D),
    condition("        [Ｆ・３]  Ｉ：動水勾配（ｈ／Ｌ） ", "  ##.####", I),
    condition("        [Ｆ・４]  Ｃ：流速係数           ", "####", C),
    line(),
    line("                                           0.63          0.54"),
    text("        Ｖ ＝ 0.35464 ×"),
    field(" ####", C),
    field("    × ##.####", D),
    field_line("    × ##.####", I),
    field("           ＝ ###.###", V),
    line("（ｍ／sec） "),
};

// ----- compute -----
// Each step is rounded to single precision in this order.
void formula(ValuesOf<HwVelocityQuantity> v) {
    // The exponent is that of the flow formula less 2, because dividing the flow by the pipe's
    // area takes D^2 away. D = 0.1 gives 10^-0.63, about 0.2344.
    const Single a = power(v[D], 0.63f, "Ｄ^0.63", "Ｄ");
    // The gradient keeps the exponent it has in the flow formula, since the area does not depend
    // on it. I = 0.01 gives about 0.08318.
    const Single b = power(v[I], 0.54f, "Ｉ^0.54", "Ｉ");
    Single t = a * b;
    // 0.35464 is the flow constant divided by the area factor: 0.27853 / 0.7854. If one of the two
    // constants is changed, the velocity and flow screens stop agreeing. In the example t becomes
    // about 0.006915.
    t = 0.35464f * t;
    v[V] = v[C] * t;
}

// ----- clear -----
constexpr HwVelocityQuantity kCleared[] = {C, V, I, D};

// ----- printed block -----
constexpr StepOf<HwVelocityQuantity> kPrinted[] = {
    blanks(77),
    line("        Ｈazen－Ｗilliams  式より流速Ｖを求める。                            "),
    blanks(77),
    line("                                    　0.63     0.54"),
    line("        Ｖ ＝ 0.35464 × Ｃ     × Ｄ     × Ｉ    "),
    line(),
    line("        ここに、"),
    line("        Ｖ：流速（ｍ／sec）"),
    line("        Ｃ：流速係数"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｉ：動水勾配（ｈ／Ｌ） "),
    line("        条件"),
    condition("        Ｄ：管内径（ｍ）       ", "  ##.####", D),
    condition("        Ｉ：動水勾配（ｈ／Ｌ） ", "  ##.####", I),
    condition("        Ｃ：流速係数           ", "####", C),
    line(),
    line("                                           0.63          0.54"),
    text("        Ｖ ＝ 0.35464 ×"),
    field(" ####", C),
    field("    × ##.####", D),
    field_line("    × ##.####", I),
    field("           ＝ ###.###", V),
    line("（ｍ／sec） "),
};

}  // namespace

const ScreenOf<HwVelocityQuantity>& hw_velocity() {
    // Plain is paired with no guard table, unlike the Guarded screens, which supply one through
    // .guards. Adding a zero check to this screen would mean changing the shape and supplying that
    // table together.
    static const ScreenOf<HwVelocityQuantity> screen{{
        .id = 0x0035,
        .keys = untyped(kKeys),
        .body = kUntyped<kBody>,
        .printed = kUntyped<kPrinted>,
        .cleared = kUntyped<kCleared>,
        .shape = ComputeShape::Plain,
        .formula = untyped_formula<HwVelocityQuantity, formula>,
    }};
    return screen;
}

}  // namespace veldor::calculators
