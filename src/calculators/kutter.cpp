// Kutter velocity and flow of a circular pipe running full:
// V = (23 + 1/n + 0.00155/I) / (1 + (23 + 0.00155/I) x n/sqrt(R)) x sqrt(R x I),
// R = D/4; Q = A x V, A = 0.7854 x D^2
// (D in m, I = h/L as a decimal, n without unit, V in m/s, Q in m3/s).
// Key 5 hands the machine over to MIRTAS, which tabulates the same formula
// over a series of gradients.
#include "calculators/calculators.h"
#include "screen_kit/pipe_formulas.h"

namespace veldor::calculators {

namespace {

// Num, Root and Den are the three terms of the formula, never shown.
using enum KutterQuantity;

// ----- keys -----
constexpr KeysOf<KutterQuantity> kKeys = {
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

// Ends in two full-width spaces where the standard prompt has two blanks.
constexpr const char* kPrompt = "        10キー・ファンクションキーより選択　　";

// ----- screen -----
// The formula: the numerator (with its bars under 1 and 0.00155), the main
// fraction bar of 16, the denominator (with its bars under 0.00155 and n).
constexpr Step kFormula[] = {
    line("                       1      0.00155  "),          line("                23 ＋ ── ＋ ──── "),
    line("                       ｎ　      Ｉ    "),          line("        Ｖ ＝ ──────────────── × √（Ｒ × Ｉ）"),
    line("                            0.00155      　 ｎ  "), line("               1 ＋ （23 ＋ ────） × ───"),
    line("                               Ｉ　       √Ｒ  "),
};

constexpr StepOf<KutterQuantity> kBody[] = {
    colour(14),
    line("        Ｋｕｔｔｅｒ  式より管の流速Ｖ・流量Ｑを求める。                 "),
    colour(3),
    kFormula[0],
    kFormula[1],
    kFormula[2],
    kFormula[3],
    kFormula[4],
    kFormula[5],
    kFormula[6],
    line("        ここに、 Ｖ：流速（ｍ／sec）"),
    line("                 ｎ：粗度係数"),
    line("                 Ｒ：径深（Ｄ／4　ｍ）"),
    line("                 Ｄ：管内径（ｍ） "),
    line("                 Ｉ：勾配（ｈ／Ｌ）"),
    condition("        条件  [Ｆ・１]  Ｄ：管内径（ｍ）      ", "  ##.####", D),
    condition("              [Ｆ・３]  Ｉ：勾配（ｈ／Ｌ）    ", "  ##.####", I),
    condition("              [Ｆ・６]  ｎ：粗度係数          ", "  ##.####", n),
    line(),
    field("        Ｖ ＝ ####.####", V),
    line("（ｍ／sec） "),
    text("        Ｑ ＝ Ａ × Ｖ ＝ "),
    field("####.####", Q),
    line("（ｍ3／sec）"),
};

// ----- compute -----
// Guarded for n, I and D in this order; each step is rounded to single
// precision in this order. The factor is 0.7854 as written, not pi/4.
void formula(ValuesOf<KutterQuantity> v) {
    keep_kutter_terms(v, kutter_velocity(v[D], v[I], v[n]));
    v[Q] = full_pipe_flow(v[D], v[V]);
}

constexpr GuardOf<KutterQuantity> kGuards[] = {
    {n, "    ***      ０で除算しました。ｎを再入力   ***"},
    {I, "    ***      ０で除算しました。Ｉを再入力   ***"},
    {D, "    ***      ０で除算しました。Ｄを再入力   ***"},
};

// ----- clear -----
constexpr KutterQuantity kCleared[] = {D, Q, I, V, n};

// ----- printed block -----
// On paper: two empty lines before the formula; "ここに、" on its own line
// with the legend of V below it; the conditions heading on its own line and
// the condition lines without key markers, indented like the legend.
constexpr StepOf<KutterQuantity> kPrinted[] = {
    line(),
    line("        Ｋｕｔｔｅｒ  式より管の流速Ｖ・流量Ｑを求める。                 "),
    line(),
    line(),
    kFormula[0],
    kFormula[1],
    kFormula[2],
    kFormula[3],
    kFormula[4],
    kFormula[5],
    kFormula[6],
    line("        ここに、"),
    line("                 Ｖ：流速（ｍ／sec）"),
    line("                 ｎ：粗度係数"),
    line("                 Ｒ：径深（Ｄ／4　ｍ）"),
    line("                 Ｄ：管内径（ｍ） "),
    line("                 Ｉ：勾配（ｈ／Ｌ）"),
    line("        条件 "),
    condition("                 Ｄ：管内径（ｍ）      ", "  ##.####", D),
    condition("                 Ｉ：勾配（ｈ／Ｌ）    ", "  ##.####", I),
    condition("                 ｎ：粗度係数          ", "  ##.####", n),
    line(),
    field("        Ｖ ＝ ####.####", V),
    line("（ｍ／sec） "),
    text("        Ｑ ＝ Ａ × Ｖ ＝ "),
    field("####.####", Q),
    line("（ｍ3／sec）"),
};

}  // namespace

const ScreenOf<KutterQuantity>& kutter() {
    static const ScreenOf<KutterQuantity> screen{{
        .id = 0x0039,
        .keys = untyped(kKeys),
        .body = kUntyped<kBody>,
        .printed = kUntyped<kPrinted>,
        .cleared = kUntyped<kCleared>,
        .shape = ComputeShape::Guarded,
        .guards = kUntyped<kGuards>,
        .formula = untyped_formula<KutterQuantity, formula>,
        .prompt = kPrompt,
        .special = hand_over_to_mirtas<D, n>,
    }};
    return screen;
}

}  // namespace veldor::calculators
