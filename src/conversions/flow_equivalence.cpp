// Diameter traded against flow (conversions 9 and 10):
//   9: Q2 = Q1 × (d1 ÷ d2)^-2.63      10: d2 = d1 × (Q1 ÷ Q2)^-0.38
#include "conversions/conversion_screens.h"

namespace veldor::conversions {

namespace {

/* ===== 9: the flow Q2 of a pipe of d2 for Q1 of d1 ===== */

namespace flow {

using enum FlowForDiameterQuantity;

// ----- keys -----
// Keys 1 to 3; keys 4 to 10 are those of every conversion screen.
constexpr auto kKeys = conversion_keys(condition_key("1", "        流量Ｑ1（ｍ3／sec）を入力  ", Q1),
                                       condition_key("2", "        口径ｄ1（ｍ）を入力   ", d1),
                                       condition_key("3", "        口径ｄ2（ｍ）を入力    ", d2));

// ----- screen -----
constexpr StepOf<FlowForDiameterQuantity> kBody[] = {
    colour(14),
    line("　　 管路口径と流量の等値換算　  　　                                       "),
    colour(3),
    line("    [ 9 ]  口径ｄ1、流量Ｑ1の管路を口径ｄ2にした等値換算流量Ｑ2を求る。        "),
    line(),
    line("                                    -2.63 "),
    line("          Ｑ2 ＝Ｑ1 × （ｄ1 ÷ ｄ2）     "),
    line(),
    line("        ここに、"),
    line("           Ｑ2：流量（ｍ3／sec）"),
    line("           Ｑ1：流量（ｍ3／sec）"),
    line("           ｄ1：Ｑ1の口径（ｍ）"),
    line("　　       ｄ2：Ｑ2の口径（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  Ｑ1：流量　   　  ", "  ##.####", Q1, "（ｍ3／sec）"),
    condition("         [ 2 ]  ｄ1：口径　　     ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 3 ]  ｄ2：口径　　  　 ", "  ##.####", d2, "（ｍ）"),
    line(),
    line("                　　　　       　　           -2.63 "),
    field("        Ｑ2 ＝ ##.#### ×（##.#### ÷ ##.####）  　＝  ##.####", Q1, d1, d2, Q2),
    line("（ｍ3／sec）"),
};

// ----- compute -----
// Guarded on d2, the divisor; each step rounded to single precision.
constexpr GuardOf<FlowForDiameterQuantity> kGuards[] = {{d2, "    ***      ０で除算しました。ｄ2を再入力   ***"}};

// Works out the flow as three steps: ratio, power, product. The ratio has the old diameter on top,
// so the negative exponent makes the flow grow with d2. For d1 = 0.1, d2 = 0.2 and Q1 = 0.01, r is
// 0.5, p about 6.19 and Q2 about 0.0619. Equal diameters give r = 1 and leave Q2 equal to Q1.
void formula(ValuesOf<FlowForDiameterQuantity> v) {
    // d2 has to be non-zero by this point, which is what the entry in kGuards is for. The texts
    // spell out the operands and the expression as the screen shows them, so they change together
    // with the arithmetic.
    const Single r = quotient({"ｄ1", v[d1]}, {"ｄ2", v[d2]}, "ｄ1 ÷ ｄ2");
    // The base is itself a computed value, so its text is the whole ratio from the step above and
    // not the name of one quantity.
    const Single p = power(r, -2.63f, "（ｄ1 ÷ ｄ2）^-2.63", "ｄ1 ÷ ｄ2");
    // The function returns nothing: this element is its one result, and the last field of kBody
    // and of kPrinted shows it. The three conditions are only read, so computing again with the
    // same inputs gives the same flow.
    v[Q2] = v[Q1] * p;
}

// ----- clear -----
constexpr FlowForDiameterQuantity kCleared[] = {Q1, Q2, d1, d2};

// ----- printed block -----
// The title and the result line are each broken in two.
constexpr StepOf<FlowForDiameterQuantity> kPrinted[] = {
    line(),
    line("　　 管路口径と流量の等値換算　  　　                                       "),
    line(),
    line("    [ 9 ]  口径ｄ1、流量Ｑ1の管路を口径ｄ2にした等値換算流量Ｑ2"),
    line("         を求る。        "),
    line(),
    line("                                    -2.63 "),
    line("          Ｑ2 ＝Ｑ1 × （ｄ1 ÷ ｄ2）     "),
    line(),
    line("        ここに、"),
    line("           Ｑ2：流量（ｍ3／sec）"),
    line("           Ｑ1：流量（ｍ3／sec）"),
    line("           ｄ1：Ｑ1の口径（ｍ）"),
    line("　　       ｄ2：Ｑ2の口径（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  Ｑ1：流量　   　  ", "  ##.####", Q1, "（ｍ3／sec）"),
    condition("         [ 2 ]  ｄ1：口径　　     ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 3 ]  ｄ2：口径　　  　 ", "  ##.####", d2, "（ｍ）"),
    line(),
    line("                  　　　　       　　           -2.63 "),
    field_line("        Ｑ2 ＝ ##.#### ×（ ##.#### ÷ ##.#### ）", Q1, d1, d2),
    field("          　＝ ##.####", Q2),
    line("（ｍ3／sec）"),
};

}  // namespace flow

/* ===== 10: the diameter d2 of a pipe of Q2 for Q1 of d1 ===== */

namespace diameter {

using enum DiameterForFlowQuantity;

// ----- keys -----
// Keys 1 to 3; keys 4 to 10 are those of every conversion screen.
constexpr auto kKeys = conversion_keys(condition_key("1", "        口径ｄ1（ｍ）を入力   ", d1),
                                       condition_key("2", "        流量Ｑ1（ｍ3／sec）を入力  ", Q1),
                                       condition_key("3", "        流量Ｑ2（ｍ3／sec）を入力  ", Q2));

// ----- screen -----
constexpr StepOf<DiameterForFlowQuantity> kBody[] = {
    colour(14),
    line("　　 管路口径と流量の等値換算　  　　                                       "),
    colour(3),
    line("    [ 10]  口径ｄ1、流量Ｑ1の管路を流量Ｑ2にした等値換算口径ｄ2を求る。        "),
    line(),
    line("                                    -0.38 "),
    line("          ｄ2 ＝ｄ1 × （Ｑ1 ÷ Ｑ2）     "),
    line(),
    line("        ここに、"),
    line("　　       ｄ2：Ｑ2の口径（ｍ）"),
    line("           ｄ1：Ｑ1の口径（ｍ）"),
    line("           Ｑ1：流量（ｍ3／sec）"),
    line("           Ｑ2：流量（ｍ3／sec）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径　   　  ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]  Ｑ1：流量　　     ", "  ##.####", Q1, "（ｍ3／sec）"),
    condition("         [ 3 ]  Ｑ2：流量　　  　 ", "  ##.####", Q2, "（ｍ3／sec）"),
    line(),
    line("                  　　　　       　　           -0.38 "),
    field("        ｄ2 ＝ ##.#### ×（ ##.#### ÷ ##.#### ）＝  ##.####", d1, Q1, Q2, d2),
    line("（ｍ）"),
};

// ----- compute -----
// Guarded on Q2, the divisor; each step rounded to single precision.
constexpr GuardOf<DiameterForFlowQuantity> kGuards[] = {{Q2, "    ***      ０で除算しました。Ｑ2を再入力   ***"}};

// The counterpart of flow::formula, solved for the diameter. With d1 = 0.2, Q1 = 0.01 and Q2 =
// 0.02, r is 0.5, p about 1.301 and d2 about 0.2603: twice the flow needs a pipe only some 30
// percent wider.
void formula(ValuesOf<DiameterForFlowQuantity> v) {
    // Here the divisor is a flow, so the guard of this screen is on Q2, where conversion 9 has it
    // on d2.
    const Single r = quotient({"Ｑ1", v[Q1]}, {"Ｑ2", v[Q2]}, "Ｑ1 ÷ Ｑ2");
    // 0.38 is 1 ÷ 2.63 rounded to two decimals, so the two conversions undo each other only
    // approximately. Feeding the result of the example for conversion 9 back in, with d1 = 0.1, Q1
    // = 0.01 and Q2 = 0.0619, gives 0.1999 and not 0.2.
    const Single p = power(r, -0.38f, "（Ｑ1 ÷ Ｑ2）^-0.38", "Ｑ1 ÷ Ｑ2");
    v[d2] = v[d1] * p;
}

// ----- clear -----
constexpr DiameterForFlowQuantity kCleared[] = {Q1, Q2, d1, d2};

// ----- printed block -----
// The title and the result line are each broken in two.
constexpr StepOf<DiameterForFlowQuantity> kPrinted[] = {
    line(),
    line("　　 管路口径と流量の等値換算　  　　                                       "),
    line(),
    line("    [ 10]  口径ｄ1、流量Ｑ1の管路を流量Ｑ2にした等値換算口径ｄ2"),
    line("         を求る。        "),
    line(),
    line("                                    -0.38 "),
    line("          ｄ2 ＝ｄ1 × （Ｑ1 ÷ Ｑ2）     "),
    line(),
    line("        ここに、"),
    line("　　       ｄ2：Ｑ2の口径（ｍ）"),
    line("           ｄ1：Ｑ1の口径（ｍ）"),
    line("           Ｑ1：流量（ｍ3／sec）"),
    line("           Ｑ2：流量（ｍ3／sec）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径　   　  ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]  Ｑ1：流量　　     ", "  ##.####", Q1, "（ｍ3／sec）"),
    condition("         [ 3 ]  Ｑ2：流量　　  　 ", "  ##.####", Q2, "（ｍ3／sec）"),
    line(),
    line("                  　　　　       　　           -0.38 "),
    field_line("        ｄ2 ＝  ##.#### ×（ ##.#### ÷ ##.####）", d1, Q1, Q2),
    field("          　＝  ##.####", d2),
    line("（ｍ）"),
};

}  // namespace diameter

}  // namespace

// Puts the flow tables together into the screen for conversion 9. Each table must come from the
// flow namespace, as diameter has tables and a formula under the same names.
const ScreenOf<FlowForDiameterQuantity>& flow_for_diameter() {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and every call gives the same object. The inner braces name the fields, and C++
    // requires them in the order in which they are declared.
    static const ScreenOf<FlowForDiameterQuantity> screen{{
        .id = 0x0049,
        .keys = untyped(flow::kKeys),
        .body = kUntyped<flow::kBody>,
        .printed = kUntyped<flow::kPrinted>,
        .cleared = kUntyped<flow::kCleared>,
        .shape = ComputeShape::Guarded,
        .guards = kUntyped<flow::kGuards>,
        .formula = untyped_formula<FlowForDiameterQuantity, flow::formula>,
        .prompt = kPromptAnd,
        .key_setup = KeySetup::OnlyKey4,
        .key4 = kBackLabel,
    }};
    return screen;
}

// The same assembly for conversion 10, from the diameter tables. It differs from conversion 9 in
// its id, its tables and its quantity type; the prompt, the guarded shape and the key 4 setup are
// alike, so a change to those usually concerns both screens.
const ScreenOf<DiameterForFlowQuantity>& diameter_for_flow() {
    static const ScreenOf<DiameterForFlowQuantity> screen{{
        .id = 0x004A,
        .keys = untyped(diameter::kKeys),
        .body = kUntyped<diameter::kBody>,
        .printed = kUntyped<diameter::kPrinted>,
        .cleared = kUntyped<diameter::kCleared>,
        .shape = ComputeShape::Guarded,
        .guards = kUntyped<diameter::kGuards>,
        .formula = untyped_formula<DiameterForFlowQuantity, diameter::formula>,
        .prompt = kPromptAnd,
        .key_setup = KeySetup::OnlyKey4,
        .key4 = kBackLabel,
    }};
    return screen;
}

}  // namespace veldor::conversions
