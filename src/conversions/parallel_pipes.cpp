// Pipes of equal length laid in parallel, merged into one or split from one
// (conversions 1 to 4):
//   1: d2 = d1 × n^0.38           2: d2 = d1 ÷ n^0.38
//   3: n = (d1 ÷ d2)^2.63         4: D = (d1^2.63 + d2^2.63)^0.38
#include "conversions/conversion_screens.h"

namespace veldor::conversions {

namespace {

// One string serves the screen table and the printed table of all four conversions here, so an
// edit to it changes eight places at once. It is constexpr because those tables are constexpr and
// take the pointer in their initialisers. The blanks, half and full width, are part of the text
// and place it on the row.
constexpr const char* kHeading = "　   等長管群の合成及び分解    　　　　　　　　　　                         ";

/* ===== 1: n pipes of d1 merged into one of d2 ===== */

namespace merge {

using enum MergeParallelQuantity;

// ----- keys -----
// Keys 1 to 3; keys 4 to 10 are those of every conversion screen.
constexpr auto kKeys = conversion_keys(condition_key("1", "        管径ｄ1（ｍ）を入力  ", d1),
                                       condition_key("2", "        本数ｎ（本）を入力  ", n), idle_key("3"));

// ----- screen -----
constexpr StepOf<MergeParallelQuantity> kBody[] = {
    colour(14),
    line(kHeading),
    colour(3),
    line(),
    line("    [ 1 ]  ｎ本の口径ｄ1なる並列管路を合成する口径ｄ2を求める。  　       "),
    line(),
    line("                        0.38  "),
    line("        ｄ2 ＝ ｄ1 × ｎ      "),
    line("        ここに、"),
    line(),
    line("　　       ｄ2：合成された口径（ｍ）"),
    line("           ｄ1：口径（ｍ）"),
    line("            ｎ：本数"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径 ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]   ｎ：本数 ", "####.##", n, "（本）"),
    line(),
    line("                     　　　　    0.38  "),
    field("        ｄ2 ＝ ##.#### × ####.##　　＝  ##.####", d1, n, d2),
    line("（ｍ）"),
};

// ----- compute -----
// Plain: no colour change. Each step is rounded to single precision.
void formula(ValuesOf<MergeParallelQuantity> v) {
    // The power is taken on the number of pipes alone, before the diameter comes in. For n = 4 it
    // gives 4^0.38, about 1.6935; for n = 1 it is 1, which leaves the diameter unchanged. A
    // fractional n is computed as it stands, since nothing here rounds it to whole pipes.
    const Single p = power(v[n], 0.38f, "ｎ^0.38", "ｎ");
    // With d1 = 0.1 and n = 4 this stores about 0.1693 in d2, the quantity that the last field of
    // both kBody and kPrinted shows. Since n is a factor and not a divisor, this conversion has no
    // guard table.
    v[d2] = v[d1] * p;
}

// ----- clear -----
constexpr MergeParallelQuantity kCleared[] = {d1, d2, n};

// ----- printed block -----
constexpr StepOf<MergeParallelQuantity> kPrinted[] = {
    line(),
    line(kHeading),
    line(),
    line("    [ 1 ]  ｎ本の口径ｄ1なる並列管路を合成する口径ｄ2を求める。  　       "),
    line(),
    line("                        0.38  "),
    line("        ｄ2 ＝ ｄ1 × ｎ      "),
    line("        ここに、"),
    line(),
    line("　　       ｄ2：合成された口径（ｍ）"),
    line("           ｄ1：口径（ｍ）"),
    line("            ｎ：本数"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径 ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]   ｎ：本数 ", "####.##", n, "（本）"),
    line(),
    line("                     　　　　    0.38  "),
    field("        ｄ2 ＝ ##.#### × ####.##　　＝  ##.####", d1, n, d2),
    line("（ｍ）"),
};

}  // namespace merge

/* ===== 2: one pipe of d1 split into n of d2 ===== */

namespace split {

using enum SplitParallelQuantity;

// ----- keys -----
// Keys 1 to 3; keys 4 to 10 are those of every conversion screen.
constexpr auto kKeys = conversion_keys(condition_key("1", "        管径ｄ1（ｍ）を入力  ", d1),
                                       condition_key("2", "        本数ｎ（本）を入力  ", n), idle_key("3"));

// ----- screen -----
// n has one integer digit fewer here than on paper.
constexpr StepOf<SplitParallelQuantity> kBody[] = {
    colour(14),
    line(kHeading),
    colour(3),
    line(),
    line("    [ 2 ]  口径ｄ1の管路をｎ本の並列管路に分解する口径ｄ2を求める。　     "),
    line(),
    line("                        0.38  "),
    line("        ｄ2 ＝ ｄ1 ÷ ｎ      "),
    line("        ここに、"),
    line(),
    line("　　       ｄ2：分解された口径（ｍ）"),
    line("           ｄ1：口径（ｍ）"),
    line("            ｎ：本数"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径 ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]   ｎ：本数 ", " ###.##", n, "（本）"),
    line(),
    line("                  　　　　      0.38  "),
    field("        ｄ2 ＝ ##.#### ÷ ###.##  　＝  ##.####", d1, n, d2),
    line("（ｍ）"),
};

// ----- compute -----
// Guarded on n, the divisor.
constexpr GuardOf<SplitParallelQuantity> kGuards[] = {{n, "    ***      ０で除算しました。ｎを再入力   ***"}};

// Inverse of merge::formula: the same factor n^0.38 divides the diameter where conversion 1
// multiplies by it. Both must keep the same exponent, or splitting a pipe and merging the parts
// again would no longer return the starting diameter.
void formula(ValuesOf<SplitParallelQuantity> v) {
    // The value that ends up as divisor is this power, not n itself. With the positive exponent
    // 0.38 it is zero for n = 0 and above zero for any positive n, which is why a guard on the
    // entered n is enough to cover the division below.
    const Single p = power(v[n], 0.38f, "ｎ^0.38", "ｎ");
    // For d1 = 0.2 and n = 4 the divisor is about 1.6935 and d2 about 0.1181. The strings passed
    // with the operands name them and the whole expression, so they have to be changed together
    // with the arithmetic.
    v[d2] = quotient({"ｄ1", v[d1]}, {"ｎ^0.38", p}, "ｄ1 ÷ ｎ^0.38");
}

// ----- clear -----
constexpr SplitParallelQuantity kCleared[] = {d1, d2, n};

// ----- printed block -----
constexpr StepOf<SplitParallelQuantity> kPrinted[] = {
    line(),
    line(kHeading),
    line(),
    line("    [ 2 ]  口径ｄ1の管路をｎ本の並列管路に分解する口径ｄ2を求める。　     "),
    line(),
    line("                        0.38  "),
    line("        ｄ2 ＝ ｄ1 ÷ ｎ      "),
    line("        ここに、"),
    line(),
    line("　　       ｄ2：分解された口径（ｍ）"),
    line("           ｄ1：口径（ｍ）"),
    line("            ｎ：本数"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径 ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]   ｎ：本数 ", "####.##", n, "（本）"),
    line(),
    line("                  　　　　       0.38  "),
    field("        ｄ2 ＝ ##.#### ÷ ####.##  　＝  ##.####", d1, n, d2),
    line("（ｍ）"),
};

}  // namespace split

/* ===== 3: the number n of pipes of d2 split from one of d1 ===== */

namespace count {

using enum SplitCountQuantity;

// ----- keys -----
// Keys 1 to 3; keys 4 to 10 are those of every conversion screen.
constexpr auto kKeys = conversion_keys(condition_key("1", "        管径ｄ1（ｍ）を入力  ", d1),
                                       condition_key("2", "        分解する管径ｄ2（ｍ）を入力   ", d2), idle_key("3"));

// ----- screen -----
// The title is 83 columns: it runs past column 80 with blanks, which the
// console carries over to the next row.
constexpr StepOf<SplitCountQuantity> kBody[] = {
    colour(14),
    line(kHeading),
    colour(3),
    line("    [ 3 ]  口径ｄ1の管路を口径ｄ2なる管路に分解する等値換算管路数ｎを求める。      "),
    line(),
    line("                             2.63   "),
    line("          ｎ ＝ （ｄ1 ÷ ｄ2）      "),
    line("        ここに、"),
    line(),
    line("            ｎ：等値換算管路数"),
    line("           ｄ1：口径（ｍ）"),
    line("　　       ｄ2：分解する口径（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径         ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]  ｄ2：分解する口径 ", "  ##.####", d2, "（ｍ）"),
    line(),
    line("                 　　　　       　　2.63  "),
    field("        ｎ ＝ （ ##.#### ÷ ##.####）  　＝  ####.###", d1, d2, n),
    line("（本）"),
};

// ----- compute -----
// Guarded on d2, the divisor. n stays a fraction of pipes.
constexpr GuardOf<SplitCountQuantity> kGuards[] = {{d2, "    ***      ０で除算しました。ｄ2を再入力   ***"}};

void formula(ValuesOf<SplitCountQuantity> v) {
    // The order of the operands matters: the pipe being split is on top. Equal diameters give a
    // ratio of 1 and so n = 1, while a d2 larger than d1 gives an n below 1. The divisor is the
    // entered d2 itself, the quantity named in kGuards.
    const Single r = quotient({"ｄ1", v[d1]}, {"ｄ2", v[d2]}, "ｄ1 ÷ ｄ2");
    // The power is the result itself, with no further factor. For d1 = 0.2 and d2 = 0.1 the ratio
    // 2 becomes 2^2.63, about 6.190, and the three decimals of the field keep the fraction
    // visible.
    v[n] = power(r, 2.63f, "（ｄ1 ÷ ｄ2）^2.63", "ｄ1 ÷ ｄ2");
}

// ----- clear -----
constexpr SplitCountQuantity kCleared[] = {d1, d2, n};

// ----- printed block -----
constexpr StepOf<SplitCountQuantity> kPrinted[] = {
    line(),
    line(kHeading),
    line(),
    line("    [ 3 ]  口径ｄ1の管路を口径ｄ2なる管路に分解する等値換算管路数"),
    line("         ｎを求める。      "),
    line(),
    line("                             2.63   "),
    line("          ｎ ＝ （ｄ1 ÷ ｄ2）      "),
    line("        ここに、"),
    line(),
    line("            ｎ：等値換算管路数"),
    line("           ｄ1：口径（ｍ）"),
    line("　　       ｄ2：分解する口径（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径         ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]  ｄ2：分解する口径 ", "  ##.####", d2, "（ｍ）"),
    line(),
    line("                　　　　       　　2.63  "),
    field("        ｎ ＝ （##.#### ÷ ##.####）  　＝  ####.###", d1, d2, n),
    line("（本）"),
};

}  // namespace count

/* ===== 4: two pipes of d1 and d2 merged into one of D ===== */

namespace two {

using enum MergeTwoQuantity;

// ----- keys -----
// Keys 1 to 3; keys 4 to 10 are those of every conversion screen.
constexpr auto kKeys = conversion_keys(condition_key("1", "        管径ｄ1（ｍ）を入力  ", d1),
                                       condition_key("2", "        管径ｄ2（ｍ）を入力  ", d2), idle_key("3"));

// ----- screen -----
constexpr StepOf<MergeTwoQuantity> kBody[] = {
    colour(14),
    line(kHeading),
    colour(3),
    line("    [ 4 ]  口径ｄ1と口径ｄ2の管路を合成する口径Ｄを求める。              "),
    line(),
    line("                     2.63       2.63   0.38   "),
    line("          Ｄ ＝ （ｄ1     ＋ ｄ2     ）       "),
    line("        ここに、"),
    line(),
    line("            Ｄ：合成する口径（ｍ）"),
    line("           ｄ1：口径（ｍ）"),
    line("　　       ｄ2：口径（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径 ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]  ｄ2：口径 ", "  ##.####", d2, "（ｍ）"),
    line(),
    line("                    　　 2.63　        　 2.63   0.38"),
    field("        Ｄ ＝ （  ##.####     ＋   ##.####     ）  　＝  ##.####", d1, d2, D),
    line("（ｍ）"),
};

// ----- compute -----
// Marked: colour 30 while computing, no guard (nothing is divided).
void formula(ValuesOf<MergeTwoQuantity> v) {
    // Diameters cannot be added directly, so each is first raised to 2.63, the scale on which
    // parallel pipes add up. For a diameter of 0.1 the term is about 0.002344.
    const Single a = power(v[d1], 2.63f, "ｄ1^2.63", "ｄ1");
    // Must use the same exponent as the term for d1. The two pipes then count alike, and
    // exchanging d1 and d2 leaves D unchanged.
    const Single b = power(v[d2], 2.63f, "ｄ2^2.63", "ｄ2");
    // The exponent 0.38 brings the sum back to a diameter. Two pipes of 0.1 add up to about
    // 0.004688, which gives D of about 0.1303; conversion 1 with n = 2 gives 0.1301 for the same
    // pipes, because 2.63 × 0.38 is 0.9994 and not exactly 1.
    v[D] = power(a + b, 0.38f, "（ｄ1^2.63 ＋ ｄ2^2.63）^0.38", "ｄ1^2.63 ＋ ｄ2^2.63");
}

// ----- clear -----
constexpr MergeTwoQuantity kCleared[] = {d1, d2, D};

// ----- printed block -----
constexpr StepOf<MergeTwoQuantity> kPrinted[] = {
    line(),
    line(kHeading),
    line(),
    line("    [ 4 ]  口径ｄ1と口径ｄ2の管路を合成する口径Ｄを求める。              "),
    line(),
    line("                     2.63       2.63   0.38   "),
    line("          Ｄ ＝ （ｄ1     ＋ ｄ2     ）       "),
    line("        ここに、"),
    line(),
    line("            Ｄ：合成する口径（ｍ）"),
    line("           ｄ1：口径（ｍ）"),
    line("　　       ｄ2：口径（ｍ）"),
    line(),
    line("         条件  "),
    condition("         [ 1 ]  ｄ1：口径 ", "  ##.####", d1, "（ｍ）"),
    condition("         [ 2 ]  ｄ2：口径 ", "  ##.####", d2, "（ｍ）"),
    line(),
    line("                    　 2.63　      　 2.63   0.38"),
    field("        Ｄ ＝ （ ##.####     ＋ ##.####     ）  　＝  ##.####", d1, d2, D),
    line("（ｍ）"),
};

}  // namespace two

}  // namespace

// Ties the tables and the formula of namespace merge into one screen description. The four
// namespaces reuse the names kKeys, kBody, kPrinted, kCleared and formula, so every entry here has
// to carry the qualifier of the same namespace.
const ScreenOf<MergeParallelQuantity>& merge_parallel() {
    // Built on the first call and kept until the program ends. The designated initialisers have to
    // follow the order in which the members are declared, so an entry cannot be moved freely. The
    // id is 0x40 plus the conversion number, here 1, as in the other conversions.
    static const ScreenOf<MergeParallelQuantity> screen{{
        .id = 0x0041,
        .keys = untyped(merge::kKeys),
        .body = kUntyped<merge::kBody>,
        .printed = kUntyped<merge::kPrinted>,
        .cleared = kUntyped<merge::kCleared>,
        .shape = ComputeShape::Plain,
        .formula = untyped_formula<MergeParallelQuantity, merge::formula>,
        .prompt = kPromptOr,
        .key_setup = KeySetup::OnlyKey4,
        .key4 = kBackLabel,
    }};
    // The object is static, so the reference stays valid after the return and each call yields the
    // same screen.
    return screen;
}

// Unlike merge_parallel, this screen divides by a value derived from an entered quantity, so it
// pairs ComputeShape::Guarded with a guard table.
const ScreenOf<SplitParallelQuantity>& split_parallel() {
    // The shape and the guards belong together: a change to the divisor in split::formula also
    // needs a look at split::kGuards, whose message names the quantity to enter again.
    static const ScreenOf<SplitParallelQuantity> screen{{
        .id = 0x0042,
        .keys = untyped(split::kKeys),
        .body = kUntyped<split::kBody>,
        .printed = kUntyped<split::kPrinted>,
        .cleared = kUntyped<split::kCleared>,
        .shape = ComputeShape::Guarded,
        .guards = kUntyped<split::kGuards>,
        .formula = untyped_formula<SplitParallelQuantity, split::formula>,
        .prompt = kPromptAnd,
        .key_setup = KeySetup::OnlyKey4,
        .key4 = kBackLabel,
    }};
    return screen;
}

// Same shape and prompt as split_parallel, but the roles are exchanged: d2 is entered and guarded
// here, and n is the result.
const ScreenOf<SplitCountQuantity>& split_count() {
    // The quantity type given to ScreenOf and to untyped_formula has to be the enumeration that
    // namespace count uses. SplitParallelQuantity has enumerators of the same names, so a mix-up
    // is easy to overlook when reading.
    static const ScreenOf<SplitCountQuantity> screen{{
        .id = 0x0043,
        .keys = untyped(count::kKeys),
        .body = kUntyped<count::kBody>,
        .printed = kUntyped<count::kPrinted>,
        .cleared = kUntyped<count::kCleared>,
        .shape = ComputeShape::Guarded,
        .guards = kUntyped<count::kGuards>,
        .formula = untyped_formula<SplitCountQuantity, count::formula>,
        .prompt = kPromptAnd,
        .key_setup = KeySetup::OnlyKey4,
        .key4 = kBackLabel,
    }};
    return screen;
}

// The only one of the four with ComputeShape::Marked. Both diameters go through powers and a sum,
// so there is no divisor to name and no guards entry.
const ScreenOf<MergeTwoQuantity>& merge_two() {
    // The prompt is kPromptAndShort here, against kPromptOr in merge_parallel and kPromptAnd in
    // the two guarded screens, so it needs checking when one of these blocks is copied for another
    // conversion.
    static const ScreenOf<MergeTwoQuantity> screen{{
        .id = 0x0044,
        .keys = untyped(two::kKeys),
        .body = kUntyped<two::kBody>,
        .printed = kUntyped<two::kPrinted>,
        .cleared = kUntyped<two::kCleared>,
        .shape = ComputeShape::Marked,
        .formula = untyped_formula<MergeTwoQuantity, two::formula>,
        .prompt = kPromptAndShort,
        .key_setup = KeySetup::OnlyKey4,
        .key4 = kBackLabel,
    }};
    return screen;
}

}  // namespace veldor::conversions
