// Diameter traded against head loss (conversions 7 and 8):
//   7: h2 = h1 × (d1 ÷ d2)^4.87      8: d2 = d1 × (h1 ÷ h2)^0.205
#include "conversions/conversion_screens.h"

namespace veldor::conversions {

namespace {

/* ===== 7: the head loss h2 of a pipe of d2 for h1 of d1 ===== */

namespace head_loss {

using enum HeadLossForDiameterQuantity;

// ----- keys -----
// Keys 1 to 3; keys 4 to 10 are those of every conversion screen.
constexpr auto kKeys = conversion_keys(condition_key("1", "        損失水頭ｈ1（ｍ）を入力  ", h1),
                                       condition_key("2", "        口径ｄ1（ｍ）を入力  ", d1),
                                       condition_key("3", "        口径ｄ2（ｍ）を入力   ", d2));

// ----- screen -----
constexpr StepOf<HeadLossForDiameterQuantity> kBody[] = {
    colour(14),
    line("　　 管路口径と損失水頭との等値換算                                         "),
    colour(3),
    line("    [ 7 ]  口径ｄ1、損失水頭ｈ1の管路を口径ｄ2にした等値換算損失水頭ｈ2を求る。"),
    line(),
    line("                                    4.87 "),
    line("          ｈ2 ＝ｈ1 × （ｄ1 ÷ ｄ2）    "),
    line(),
    line("        ここに、"),
    line("           ｈ2：損失水頭（ｍ）"),
    line("           ｈ1：損失水頭（ｍ）"),
    line("           ｄ1：ｈ1の口径（ｍ）"),
    line("　　       ｄ2：ｈ2の口径（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｈ1：損失水頭　　 ", "####.###", h1, "（ｍ）"),
    condition("         [ 2 ]  ｄ1：口径         ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 3 ]  ｄ2：口径　　  　 ", "  ##.####", d2, "（ｍ）"),
    line(),
    line("                   　　　　       　　           4.87 "),
    field("        ｈ2 ＝ ####.### ×（  ##.#### ÷ ##.####）  　＝  ####.###", h1, d1, d2, h2),
    line("（ｍ）"),
};

// ----- compute -----
// Guarded on d2, the divisor; each step rounded to single precision.
constexpr GuardOf<HeadLossForDiameterQuantity> kGuards[] = {{d2, "    ***      ０で除算しました。ｄ2を再入力   ***"}};

void formula(ValuesOf<HeadLossForDiameterQuantity> v) {
    const Single r = quotient({"ｄ1", v[d1]}, {"ｄ2", v[d2]}, "ｄ1 ÷ ｄ2");
    const Single p = power(r, 4.87f, "（ｄ1 ÷ ｄ2）^4.87", "ｄ1 ÷ ｄ2");
    v[h2] = v[h1] * p;
}

// ----- clear -----
constexpr HeadLossForDiameterQuantity kCleared[] = {h1, h2, d1, d2};

// ----- printed block -----
// The diameters have three decimals in the condition lines here, four in
// the result line; the title and the result line are each broken in two.
constexpr StepOf<HeadLossForDiameterQuantity> kPrinted[] = {
    line(),
    line("　　 管路口径と損失水頭との等値換算                                         "),
    line(),
    line("    [ 7 ]  口径ｄ1、損失水頭ｈ1の管路を口径ｄ2にした等値換算損失"),
    line("         水頭ｈ2を求る。"),
    line(),
    line("                                    4.87 "),
    line("          ｈ2 ＝ｈ1 × （ｄ1 ÷ ｄ2）    "),
    line(),
    line("        ここに、"),
    line("           ｈ2：損失水頭（ｍ）"),
    line("           ｈ1：損失水頭（ｍ）"),
    line("           ｄ1：ｈ1の口径（ｍ）"),
    line("　　       ｄ2：ｈ2の口径（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｈ1：損失水頭　　 ", "####.###", h1, "（ｍ）"),
    condition("         [ 2 ]  ｄ1：口径         ", "  ##.###", d1, "（ｍ）"),
    condition("         [ 3 ]  ｄ2：口径　　  　 ", "  ##.###", d2, "（ｍ）"),
    line(),
    line("                   　　　　       　　           4.87 "),
    field_line("        ｈ2 ＝ ####.### ×（ ##.#### ÷ ##.#### ）", h1, d1, d2),
    field("　          ＝ ####.###", h2),
    line("（ｍ）"),
};

}  // namespace head_loss

/* ===== 8: the diameter d2 of a pipe of h2 for h1 of d1 ===== */

namespace diameter {

using enum DiameterForHeadLossQuantity;

// ----- keys -----
// Keys 1 to 3; keys 4 to 10 are those of every conversion screen.
constexpr auto kKeys = conversion_keys(condition_key("1", "        口径ｄ1（ｍ）を入力   ", d1),
                                       condition_key("2", "        損失水頭ｈ1（ｍ）を入力  ", h1),
                                       condition_key("3", "        損失水頭ｈ2（ｍ）を入力  ", h2));

// ----- screen -----
// d2 has three integer digits in the result here, two on paper.
constexpr StepOf<DiameterForHeadLossQuantity> kBody[] = {
    colour(14),
    line("　　 管路口径と損失水頭との等値換算                                         "),
    colour(3),
    line("    [ 8 ]  口径ｄ1、損失水頭ｈ1の管路を損失水頭ｈ2にした等値換算口径ｄ2を求る。"),
    line(),
    line("                                    0.205 "),
    line("          ｄ2 ＝ｄ1 × （ｈ1 ÷ ｈ2）    "),
    line(),
    line("        ここに、"),
    line("　　       ｄ2：ｈ2の口径（ｍ）"),
    line("           ｄ1：ｈ1の口径（ｍ）"),
    line("           ｈ1：損失水頭（ｍ）"),
    line("           ｈ2：損失水頭（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径　   　  ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]  ｈ1：損失水頭     ", "####.###", h1, "（ｍ）"),
    condition("         [ 3 ]  ｈ2：損失水頭  　 ", "####.###", h2, "（ｍ）"),
    line(),
    line("                   　　　　       　　           0.205 "),
    field("        ｄ2 ＝ ##.#### ×（####.### ÷ ####.###）  　＝  ###.####", d1, h1, h2, d2),
    line("（ｍ）"),
};

// ----- compute -----
// Guarded on h2, the divisor; each step rounded to single precision.
constexpr GuardOf<DiameterForHeadLossQuantity> kGuards[] = {{h2, "    ***      ０で除算しました。ｈ2を再入力   ***"}};

void formula(ValuesOf<DiameterForHeadLossQuantity> v) {
    const Single r = quotient({"ｈ1", v[h1]}, {"ｈ2", v[h2]}, "ｈ1 ÷ ｈ2");
    const Single p = power(r, 0.205f, "（ｈ1 ÷ ｈ2）^0.205", "ｈ1 ÷ ｈ2");
    v[d2] = v[d1] * p;
}

// ----- clear -----
constexpr DiameterForHeadLossQuantity kCleared[] = {h1, h2, d1, d2};

// ----- printed block -----
// The title and the result line are each broken in two.
constexpr StepOf<DiameterForHeadLossQuantity> kPrinted[] = {
    line(),
    line("　　 管路口径と損失水頭との等値換算                                         "),
    line(),
    line("    [ 8 ]  口径ｄ1、損失水頭ｈ1の管路を損失水頭ｈ2にした等値換算"),
    line("         口径ｄ2を求る。"),
    line(),
    line("                                    0.205 "),
    line("          ｄ2 ＝ｄ1 × （ｈ1 ÷ ｈ2）    "),
    line(),
    line("        ここに、"),
    line("　　       ｄ2：ｈ2の口径（ｍ）"),
    line("           ｄ1：ｈ1の口径（ｍ）"),
    line("           ｈ1：損失水頭（ｍ）"),
    line("           ｈ2：損失水頭（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径　   　  ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]  ｈ1：損失水頭     ", "####.###", h1, "（ｍ）"),
    condition("         [ 3 ]  ｈ2：損失水頭  　 ", "####.###", h2, "（ｍ）"),
    line(),
    line("                   　　　　       　　           0.205 "),
    field_line("        ｄ2 ＝ ##.#### ×（ ####.### ÷ ####.###）", d1, h1, h2),
    field("　          ＝ ##.####", d2),
    line("（ｍ）"),
};

}  // namespace diameter

}  // namespace

const ScreenOf<HeadLossForDiameterQuantity>& head_loss_for_diameter() {
    static const ScreenOf<HeadLossForDiameterQuantity> screen{{
        .id = 0x0047,
        .keys = untyped(head_loss::kKeys),
        .body = kUntyped<head_loss::kBody>,
        .printed = kUntyped<head_loss::kPrinted>,
        .cleared = kUntyped<head_loss::kCleared>,
        .shape = ComputeShape::Guarded,
        .guards = kUntyped<head_loss::kGuards>,
        .formula = untyped_formula<HeadLossForDiameterQuantity, head_loss::formula>,
        .prompt = kPromptAnd,
        .key_setup = KeySetup::OnlyKey4,
        .key4 = kBackLabel,
    }};
    return screen;
}

const ScreenOf<DiameterForHeadLossQuantity>& diameter_for_head_loss() {
    static const ScreenOf<DiameterForHeadLossQuantity> screen{{
        .id = 0x0048,
        .keys = untyped(diameter::kKeys),
        .body = kUntyped<diameter::kBody>,
        .printed = kUntyped<diameter::kPrinted>,
        .cleared = kUntyped<diameter::kCleared>,
        .shape = ComputeShape::Guarded,
        .guards = kUntyped<diameter::kGuards>,
        .formula = untyped_formula<DiameterForHeadLossQuantity, diameter::formula>,
        .prompt = kPromptAnd,
        .key_setup = KeySetup::OnlyKey4,
        .key4 = kBackLabel,
    }};
    return screen;
}

}  // namespace veldor::conversions
