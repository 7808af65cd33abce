// Hazen-Williams diameter: D = 1.6258 x C^-0.38 x Q^0.38 x I^-0.205
// (D in m, Q in m3/s, I = h/L as a decimal, C without unit).
#include "calculators/calculators.h"

namespace veldor::calculators {

namespace {

using enum HwDiameterQuantity;

// ----- keys -----
constexpr KeysOf<HwDiameterQuantity> kKeys = {
    blank_key(),
    condition_key("流量", "        流量Ｑ（ｍ3／sec）を入力  ", Q),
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
constexpr StepOf<HwDiameterQuantity> kBody[] = {
    colour(14),
    blanks(77),
    line("        Ｈazen－Ｗilliams  式より管内径Ｄ（ｍ）を求める。                    "),
    blanks(77),
    colour(3),
    line("                          -0.38     0.38     -0.205"),
    line("        Ｄ ＝ 1.6258 × Ｃ     × Ｑ    × Ｉ      "),
    line(),
    line("        ここに、"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｃ：流速係数"),
    line("        Ｑ：流量（ｍ3／sec）"),
    line("        Ｉ：動水勾配（ｈ／Ｌ） "),
    line("        条件"),
    condition("        [Ｆ・２]  Ｑ：流量（ｍ3／sec）　 ", "  ##.####", Q),
    condition("        [Ｆ・３]  Ｉ：動水勾配（ｈ／Ｌ） ", "  ##.####", I),
    condition("        [Ｆ・４]  Ｃ：流速係数           ", "####", C),
    line(),
    line("                            -0.38           0.38          -0.205"),
    text("        Ｄ ＝ 1.6258 ×"),
    field(" ####", C),
    field("     × ##.####", Q),
    field_line("    × ##.####", I),
    field("           ＝##.####", D),
    line("（ｍ）"),
};

// ----- compute -----
// Each step is rounded to single precision in this order.
void formula(ValuesOf<HwDiameterQuantity> v) {
    // C and Q carry opposite exponents of the same size, so D depends only on their ratio:
    // doubling both leaves D as it was, apart from rounding. C = 100 gives 10^-0.76, about 0.1738.
    // A zero C has no finite value at this negative power.
    const Single a = power(v[C], -0.38f, "Ｃ^-0.38", "Ｃ");
    // A larger flow needs a wider pipe, but only slowly: twice the Q makes D about 1.30 times as
    // large. Q = 0.01 gives about 0.1738 again, as 0.01 is 1 / 100.
    const Single b = power(v[Q], 0.38f, "Ｑ^0.38", "Ｑ");
    // The product of the first two powers is rounded before the third is brought in. Folding all
    // three into one expression with another grouping could change the last digits; here t is
    // about 0.0302.
    Single t = a * b;
    // A steeper gradient allows a narrower pipe, hence the negative exponent. I = 0.01 gives
    // 10^0.41, about 2.570; a level pipe, I = 0, has no finite diameter.
    const Single c = power(v[I], -0.205f, "Ｉ^-0.205", "Ｉ");
    t = t * c;
    // The example ends at 1.6258 x 0.07762, about 0.1262 m. The constant and the exponents are
    // those of the flow formula solved for D and rounded (1 / 2.63 is 0.3802, used as 0.38), so
    // putting this D back into the flow screen returns about 0.01002 instead of exactly 0.01.
    v[D] = 1.6258f * t;
}

// ----- clear -----
constexpr HwDiameterQuantity kCleared[] = {C, Q, I, D};

// ----- printed block -----
constexpr StepOf<HwDiameterQuantity> kPrinted[] = {
    blanks(77),
    line("        Ｈazen－Ｗilliams  式より管内径Ｄ（ｍ）を求める。                    "),
    blanks(77),
    line("                          -0.38     0.38     -0.205"),
    line("        Ｄ ＝ 1.6258 × Ｃ     × Ｑ    × Ｉ      "),
    line(),
    line("        ここに、"),
    line("        Ｄ：管内径（ｍ） "),
    line("        Ｃ：流速係数"),
    line("        Ｑ：流量（ｍ3／sec）"),
    line("        Ｉ：動水勾配（ｈ／Ｌ） "),
    line("        条件"),
    condition("        Ｑ：流量（ｍ3／sec）　 ", "  ##.####", Q),
    condition("        Ｉ：動水勾配（ｈ／Ｌ） ", "  ##.####", I),
    condition("        Ｃ：流速係数           ", "####", C),
    line(),
    line("                            -0.38          0.38          -0.205"),
    text("        Ｄ ＝ 1.6258 ×"),
    field(" ####", C),
    field("     × ##.####", Q),
    field_line("    × ##.####", I),
    field("           ＝ ##.####", D),
    line("（ｍ）"),
};

}  // namespace

// Callers get a reference to one shared, constant description, valid until the program ends. The
// names kKeys, kBody and formula recur in the other calculators without clashing because each set
// sits in its own unnamed namespace.
const ScreenOf<HwDiameterQuantity>& hw_diameter() {
    static const ScreenOf<HwDiameterQuantity> screen{{
        .id = 0x0032,
        .keys = untyped(kKeys),
        .body = kUntyped<kBody>,
        .printed = kUntyped<kPrinted>,
        .cleared = kUntyped<kCleared>,
        .shape = ComputeShape::Plain,
        .formula = untyped_formula<HwDiameterQuantity, formula>,
    }};
    return screen;
}

}  // namespace veldor::calculators
