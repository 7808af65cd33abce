// Diameter traded against length (conversions 5 and 6):
//   5: L2 = L1 × (d1 ÷ d2)^-4.87      6: d2 = d1 × (L1 ÷ L2)^-0.205
#include "conversions/conversion_screens.h"

namespace veldor::conversions {

namespace {

/* ===== 5: the length L2 of a pipe of d2 equal to L1 of d1 ===== */

namespace length {

using enum LengthForDiameterQuantity;

// ----- keys -----
// Keys 1 to 3; keys 4 to 10 are those of every conversion screen.
constexpr auto kKeys = conversion_keys(condition_key("1", "        延長Ｌ1（ｍ）を入力  ", L1),
                                       condition_key("2", "        管径ｄ1（ｍ）を入力  ", d1),
                                       condition_key("3", "        管径ｄ2（ｍ）を入力  ", d2));

// ----- screen -----
constexpr StepOf<LengthForDiameterQuantity> kBody[] = {
    colour(14),
    line("　　 管路口径と管路延長との等値換算                                      "),
    colour(3),
    line("    [ 5 ]  口径ｄ1、延長Ｌ1の管路を口径ｄ2にした等値換算延長Ｌ2を求める。"),
    line(),
    line("                                    -4.87  "),
    line("          Ｌ2 ＝Ｌ1 × （ｄ1 ÷ ｄ2）      "),
    line(),
    line("        ここに、"),
    line("           Ｌ2：等値換算延長（ｍ）"),
    line("           Ｌ1：延長（ｍ）"),
    line("           ｄ1：Ｌ1の口径（ｍ）"),
    line("　　       ｄ2：Ｌ2の口径（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  Ｌ1：延長         ", "####.###", L1, "（ｍ）"),
    condition("         [ 2 ]  ｄ1：Ｌ1の口径    ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 3 ]  ｄ2：Ｌ2の口径 　 ", "  ##.####", d2, "（ｍ）"),
    line(),
    line("                　　　　       　　          -4.87 "),
    field("      Ｌ2 ＝ ####.### ×（##.#### ÷ ##.####）  　＝ ####.###", L1, d1, d2, L2),
    line("（ｍ）"),
};

// ----- compute -----
// Guarded on d2, the divisor; each step rounded to single precision.
constexpr GuardOf<LengthForDiameterQuantity> kGuards[] = {{d2, "    ***      ０で除算しました。ｄ2を再入力   ***"}};

void formula(ValuesOf<LengthForDiameterQuantity> v) {
    const Single r = quotient({"ｄ1", v[d1]}, {"ｄ2", v[d2]}, "ｄ1 ÷ ｄ2");
    const Single p = power(r, -4.87f, "（ｄ1 ÷ ｄ2）^-4.87", "ｄ1 ÷ ｄ2");
    v[L2] = v[L1] * p;
}

// ----- clear -----
constexpr LengthForDiameterQuantity kCleared[] = {L1, L2, d1, d2};

// ----- printed block -----
// The title and the result line are each broken in two.
constexpr StepOf<LengthForDiameterQuantity> kPrinted[] = {
    line(),
    line("　　 管路口径と管路延長との等値換算                                      "),
    line(),
    line("    [ 5 ]  口径ｄ1、延長Ｌ1の管路を口径ｄ2にした等値換算延長Ｌ2"),
    line("         を求める。"),
    line(),
    line("                                    -4.87  "),
    line("          Ｌ2 ＝Ｌ1 × （ｄ1 ÷ ｄ2）      "),
    line(),
    line("        ここに、"),
    line("           Ｌ2：等値換算延長（ｍ）"),
    line("           Ｌ1：延長（ｍ）"),
    line("           ｄ1：Ｌ1の口径（ｍ）"),
    line("　　       ｄ2：Ｌ2の口径（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  Ｌ1：延長         ", "####.###", L1, "（ｍ）"),
    condition("         [ 2 ]  ｄ1：Ｌ1の口径    ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 3 ]  ｄ2：Ｌ2の口径 　 ", "  ##.####", d2, "（ｍ）"),
    line(),
    line("                  　　　　       　　            -4.87 "),
    field_line("        Ｌ2 ＝ ####.### ×（ ##.#### ÷ ##.#### ）   　", L1, d1, d2),
    field("            ＝ ####.###", L2),
    line("（ｍ）"),
};

}  // namespace length

/* ===== 6: the diameter d2 of a pipe of L2 equal to L1 of d1 ===== */

namespace diameter {

using enum DiameterForLengthQuantity;

// ----- keys -----
// Keys 1 to 3; keys 4 to 10 are those of every conversion screen.
constexpr auto kKeys = conversion_keys(condition_key("1", "        管径ｄ1（ｍ）を入力  ", d1),
                                       condition_key("2", "        延長Ｌ1（ｍ）を入力  ", L1),
                                       condition_key("3", "        延長Ｌ2（ｍ）を入力    ", L2));

// ----- screen -----
// The title is 81 columns: its last blank is carried over to the next row
// by the console.
constexpr StepOf<DiameterForLengthQuantity> kBody[] = {
    colour(14),
    line("　　 管路口径と管路延長との等値換算                                         "),
    colour(3),
    line("    [ 6 ]  口径ｄ1、延長Ｌ1の管路を延長Ｌ2にした等値換算口径ｄ2を求める。        "),
    line(),
    line("                                    -0.205 "),
    line("          ｄ2 ＝ｄ1 × （Ｌ1 ÷ Ｌ2）      "),
    line(),
    line("        ここに、"),
    line("　　       ｄ2：等値換算口径（ｍ）"),
    line("           ｄ1：Ｌ1の口径（ｍ）"),
    line("           Ｌ1：延長（ｍ）"),
    line("           Ｌ2：延長（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：Ｌ1の口径    ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]  Ｌ1：延長         ", "####.###", L1, "（ｍ）"),
    condition("         [ 3 ]  Ｌ2：延長　　  　 ", "####.###", L2, "（ｍ）"),
    line(),
    line("                   　　　　       　　          -0.205 "),
    field("        Ｄ2 ＝ ##.#### ×（####.### ÷ ####.###）  　＝  ##.####", d1, L1, L2, d2),
    line("（ｍ）"),
};

// ----- compute -----
// Guarded on L2, the divisor; each step rounded to single precision.
constexpr GuardOf<DiameterForLengthQuantity> kGuards[] = {{L2, "    ***      ０で除算しました。Ｌ2を再入力   ***"}};

void formula(ValuesOf<DiameterForLengthQuantity> v) {
    const Single r = quotient({"Ｌ1", v[L1]}, {"Ｌ2", v[L2]}, "Ｌ1 ÷ Ｌ2");
    const Single p = power(r, -0.205f, "（Ｌ1 ÷ Ｌ2）^-0.205", "Ｌ1 ÷ Ｌ2");
    v[d2] = v[d1] * p;
}

// ----- clear -----
constexpr DiameterForLengthQuantity kCleared[] = {L1, L2, d1, d2};

// ----- printed block -----
// No blank line between the heading and the title here; the title and the
// result line are each broken in two.
constexpr StepOf<DiameterForLengthQuantity> kPrinted[] = {
    line(),
    line("　　 管路口径と管路延長との等値換算                                         "),
    line("    [ 6 ]  口径ｄ1、延長Ｌ1の管路を延長Ｌ2にした等値換算口径ｄ2"),
    line("         を求める。        "),
    line(),
    line("                                    -0.205 "),
    line("          ｄ2 ＝ｄ1 × （Ｌ1 ÷ Ｌ2）      "),
    line(),
    line("        ここに、"),
    line("　　       ｄ2：等値換算口径（ｍ）"),
    line("           ｄ1：Ｌ1の口径（ｍ）"),
    line("           Ｌ1：延長（ｍ）"),
    line("           Ｌ2：延長（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：Ｌ1の口径    ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]  Ｌ1：延長         ", "####.###", L1, "（ｍ）"),
    condition("         [ 3 ]  Ｌ2：延長　　  　 ", "####.###", L2, "（ｍ）"),
    line(),
    line("                   　　　　       　　          -0.205 "),
    field_line("        Ｄ2 ＝ ##.#### ×（####.### ÷ ####.###）", d1, L1, L2),
    field("          　＝ ##.####", d2),
    line("（ｍ）"),
};

}  // namespace diameter

}  // namespace

const ScreenOf<LengthForDiameterQuantity>& length_for_diameter() {
    static const ScreenOf<LengthForDiameterQuantity> screen{{
        .id = 0x0045,
        .keys = untyped(length::kKeys),
        .body = kUntyped<length::kBody>,
        .printed = kUntyped<length::kPrinted>,
        .cleared = kUntyped<length::kCleared>,
        .shape = ComputeShape::Guarded,
        .guards = kUntyped<length::kGuards>,
        .formula = untyped_formula<LengthForDiameterQuantity, length::formula>,
        .prompt = kPromptAnd,
        .key_setup = KeySetup::OnlyKey4,
        .key4 = kBackLabel,
    }};
    return screen;
}

const ScreenOf<DiameterForLengthQuantity>& diameter_for_length() {
    static const ScreenOf<DiameterForLengthQuantity> screen{{
        .id = 0x0046,
        .keys = untyped(diameter::kKeys),
        .body = kUntyped<diameter::kBody>,
        .printed = kUntyped<diameter::kPrinted>,
        .cleared = kUntyped<diameter::kCleared>,
        .shape = ComputeShape::Guarded,
        .guards = kUntyped<diameter::kGuards>,
        .formula = untyped_formula<DiameterForLengthQuantity, diameter::formula>,
        .prompt = kPromptAnd,
        .key_setup = KeySetup::OnlyKey4,
        .key4 = kBackLabel,
    }};
    return screen;
}

}  // namespace veldor::conversions
