// exact_search: finds inputs whose binary32 results tell today's formulas
// from their near misses, for the exact-number tables of the test suite.
//
// For each screen it holds a step-by-step copy of the screen's formula with
// its constants as written, and a list of mutants of that copy: each
// constant with its last digit one up and one down, two steps taken in
// another order, the steps done in double and rounded once. It samples
// typed inputs across the whole range of the screen's fields (large pipes,
// small gradients), runs the screen's own compute on each (the same road
// as the tests), checks that the copy agrees with it, and keeps the inputs
// on which a mutant's result differs. A greedy choice then picks a few
// inputs that together tell every mutant apart, preferring a difference
// that shows in the screen's result field over one in the last bits only.
//
// Output: one row per chosen input, in the form of the test's table, with
// the mutants it catches; exit 1 when the copy no longer matches the code
// (the formula's code changed: bring the copy and its mutants up to date)
// or a mutant is caught by no sample.
//
// Usage: exact_search [--samples N] [--seed S] [--with SCREEN:SYMBOL=TEXT,...]...
//                     [SCREEN...]
// --with adds an input of one's own (a worked example, say), always kept.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/error.h"
#include "console/single.h"
#include "console/using_format.h"
#include "exact_screens.h"

using veldor::power;
using veldor::Single;
namespace exact = veldor::exact;

namespace {

using S = Single;
using In = std::vector<S>;       // the inputs, in the order of the screen's fields below
using Out = std::vector<float>;  // the results, in the order of the screen's results below
using K = std::vector<S>;        // the constants, in the order written below

// ===== Fields and results =====

// A field a value is typed into: its quantity's symbol, and the range
// sampled, log-uniformly, with this many decimals (what the field shows).
struct Field {
    const char* symbol;
    double lo, hi;
    int decimals;
};

// A result and the field it is shown in (integer places, decimals).
struct Shown {
    const char* symbol;
    int places, decimals;
};

struct Variant {
    std::string what;
    std::function<Out(const In&)> f;
};

struct Formula {
    const char* screen;
    std::vector<Field> fields;
    std::vector<Shown> results;
    std::vector<const char*> constants;             // as written in the formula
    std::function<Out(const In&, const K&)> steps;  // today's order of steps
    std::vector<Variant> reorders;                  // other orders, double
};

// Field kinds.
Field pipe(const char* s) { return {s, 0.01, 99.9999, 4}; }
Field gradient(const char* s) { return {s, 0.0001, 0.9999, 4}; }
Field coefficient() { return {"C", 60, 160, 0}; }
Field flow(const char* s) { return {s, 0.0001, 99.9999, 4}; }
Field length(const char* s) { return {s, 0.001, 99999.999, 3}; }
Field head(const char* s) { return {s, 0.001, 9999.999, 3}; }
Field roughness() { return {"n", 0.008, 0.04, 4}; }
Field count() { return {"n", 1.01, 9999.99, 2}; }

double d(S x) { return static_cast<double>(x.value()); }
float f(double x) { return static_cast<float>(x); }

// ===== The formulas =====

std::vector<Formula> formulas() {
    std::vector<Formula> all;

    // Q = C x (0.27853 x (D^2.63 x I^0.54))
    all.push_back({"hw-flow",
                   {pipe("D"), gradient("I"), coefficient()},
                   {{"Q", 2, 4}},
                   {"2.63", "0.54", "0.27853"},
                   [](const In& x, const K& k) -> Out {
                       S t = power(x[0], k[0]) * power(x[1], k[1]);
                       t = k[2] * t;
                       return {(x[2] * t).value()};
                   },
                   {{"C x 0.27853 first",
                     [](const In& x) -> Out {
                         return {((x[2] * 0.27853f) * (power(x[0], 2.63f) * power(x[1], 0.54f))).value()};
                     }},
                    {"left to right",
                     [](const In& x) -> Out {
                         return {(((0.27853f * x[2]) * power(x[0], 2.63f)) * power(x[1], 0.54f)).value()};
                     }},
                    {"in double",
                     [](const In& x) -> Out {
                         return {f(d(x[2]) * (0.27853 * (std::pow(d(x[0]), 2.63) * std::pow(d(x[1]), 0.54))))};
                     }},
                    {"the products in double", [](const In& x) -> Out {
                         return {f(d(x[2]) * (d(0.27853f) * (d(power(x[0], 2.63f)) * d(power(x[1], 0.54f)))))};
                     }}}});

    // D = 1.6258 x ((C^-0.38 x Q^0.38) x I^-0.205)
    all.push_back(
        {"hw-diameter",
         {flow("Q"), gradient("I"), coefficient()},
         {{"D", 2, 4}},
         {"-0.38", "0.38", "-0.205", "1.6258"},
         [](const In& x, const K& k) -> Out {
             S t = power(x[2], k[0]) * power(x[0], k[1]);
             t = t * power(x[1], k[2]);
             return {(k[3] * t).value()};
         },
         {{"C^-0.38 x (Q^0.38 x I^-0.205)",
           [](const In& x) -> Out {
               return {(1.6258f * (power(x[2], -0.38f) * (power(x[0], 0.38f) * power(x[1], -0.205f)))).value()};
           }},
          {"(Q/C)^0.38",
           [](const In& x) -> Out { return {(1.6258f * (power(x[0] / x[2], 0.38f) * power(x[1], -0.205f))).value()}; }},
          {"in double",
           [](const In& x) -> Out {
               return {f(1.6258 * (std::pow(d(x[2]), -0.38) * std::pow(d(x[0]), 0.38) * std::pow(d(x[1]), -0.205)))};
           }},
          {"the products in double", [](const In& x) -> Out {
               return {f(d(1.6258f) * ((d(power(x[2], -0.38f)) * d(power(x[0], 0.38f))) * d(power(x[1], -0.205f))))};
           }}}});

    // I = 10.666 x ((C^-1.85 x D^-4.87) x Q^1.85), h = L x I
    all.push_back({"hw-gradient",
                   {pipe("D"), flow("Q"), coefficient(), length("L")},
                   {{"I", 2, 4}, {"h", 4, 3}},
                   {"-1.85", "-4.87", "1.85", "10.666"},
                   [](const In& x, const K& k) -> Out {
                       S t = power(x[2], k[0]) * power(x[0], k[1]);
                       t = t * power(x[1], k[2]);
                       const S I = k[3] * t;
                       return {I.value(), (x[3] * I).value()};
                   },
                   {{"(Q/C)^1.85",
                     [](const In& x) -> Out {
                         const S I = 10.666f * (power(x[1] / x[2], 1.85f) * power(x[0], -4.87f));
                         return {I.value(), (x[3] * I).value()};
                     }},
                    {"h from the unrounded product",
                     [](const In& x) -> Out {
                         const S t = (power(x[2], -1.85f) * power(x[0], -4.87f)) * power(x[1], 1.85f);
                         return {(10.666f * t).value(), ((x[3] * 10.666f) * t).value()};
                     }},
                    {"in double",
                     [](const In& x) -> Out {
                         const double I =
                             10.666 * std::pow(d(x[2]), -1.85) * std::pow(d(x[0]), -4.87) * std::pow(d(x[1]), 1.85);
                         return {f(I), f(d(x[3]) * I)};
                     }},
                    {"the products in double", [](const In& x) -> Out {
                         const double I =
                             d(10.666f) * ((d(power(x[2], -1.85f)) * d(power(x[0], -4.87f))) * d(power(x[1], 1.85f)));
                         return {f(I), f(d(x[3]) * d(S(f(I))))};
                     }}}});

    // C = Q x (3.5903 x (D^-2.63 x I^-0.54))
    all.push_back({"hw-coefficient",
                   {pipe("D"), flow("Q"), gradient("I")},
                   {{"C", 4, 0}},
                   {"-2.63", "-0.54", "3.5903"},
                   [](const In& x, const K& k) -> Out {
                       S t = power(x[0], k[0]) * power(x[2], k[1]);
                       t = k[2] * t;
                       return {(x[1] * t).value()};
                   },
                   {{"Q x 3.5903 first",
                     [](const In& x) -> Out {
                         return {((x[1] * 3.5903f) * (power(x[0], -2.63f) * power(x[2], -0.54f))).value()};
                     }},
                    {"in double",
                     [](const In& x) -> Out {
                         return {f(d(x[1]) * 3.5903 * std::pow(d(x[0]), -2.63) * std::pow(d(x[2]), -0.54))};
                     }},
                    {"the products in double", [](const In& x) -> Out {
                         return {f(d(x[1]) * (d(3.5903f) * (d(power(x[0], -2.63f)) * d(power(x[2], -0.54f)))))};
                     }}}});

    // V = C x (0.35464 x (D^0.63 x I^0.54))
    all.push_back({"hw-velocity",
                   {pipe("D"), gradient("I"), coefficient()},
                   {{"V", 3, 3}},
                   {"0.63", "0.54", "0.35464"},
                   [](const In& x, const K& k) -> Out {
                       S t = power(x[0], k[0]) * power(x[1], k[1]);
                       t = k[2] * t;
                       return {(x[2] * t).value()};
                   },
                   {{"C x 0.35464 first",
                     [](const In& x) -> Out {
                         return {((x[2] * 0.35464f) * (power(x[0], 0.63f) * power(x[1], 0.54f))).value()};
                     }},
                    {"in double",
                     [](const In& x) -> Out {
                         return {f(d(x[2]) * 0.35464 * std::pow(d(x[0]), 0.63) * std::pow(d(x[1]), 0.54))};
                     }},
                    {"the products in double", [](const In& x) -> Out {
                         return {f(d(x[2]) * (d(0.35464f) * (d(power(x[0], 0.63f)) * d(power(x[1], 0.54f)))))};
                     }}}});

    // A = D x (D x 0.7854), V = Q / A,
    // h = (((0.0126 + (0.01739 - D x 0.1087) / V^0.5) / (19.6 x D)) x L) x V) x V
    all.push_back({"weston",
                   {pipe("D"), flow("Q"), length("L")},
                   {{"V", 3, 3}, {"h", 4, 3}},
                   {"0.7854", "0.0126", "0.01739", "0.1087", "19.6"},
                   [](const In& x, const K& k) -> Out {
                       const S A = x[0] * (x[0] * k[0]);
                       const S V = x[1] / A;
                       const S fr = k[1] + (k[2] - x[0] * k[3]) / power(V, 0.5f);
                       return {V.value(), ((((fr / (k[4] * x[0])) * x[2]) * V) * V).value()};
                   },
                   {{"A = (D x D) x 0.7854",
                     [](const In& x) -> Out {
                         const S V = x[1] / ((x[0] * x[0]) * 0.7854f);
                         const S fr = 0.0126f + (0.01739f - x[0] * 0.1087f) / power(V, 0.5f);
                         return {V.value(), ((((fr / (19.6f * x[0])) * x[2]) * V) * V).value()};
                     }},
                    {"h = friction x (L / D) x V^2 / 19.6",
                     [](const In& x) -> Out {
                         const S V = x[1] / (x[0] * (x[0] * 0.7854f));
                         const S fr = 0.0126f + (0.01739f - x[0] * 0.1087f) / power(V, 0.5f);
                         return {V.value(), (((fr * (x[2] / x[0])) * (V * V)) / 19.6f).value()};
                     }},
                    {"in double", [](const In& x) -> Out {
                         const double D = d(x[0]), V = d(x[1]) / (D * (D * 0.7854));
                         const double fr = 0.0126 + (0.01739 - D * 0.1087) / std::sqrt(V);
                         return {f(V), f(fr / (19.6 * D) * d(x[2]) * V * V)};
                     }}}});

    // h = 0.8037 x (L x ((10^-4 x Q^1.786) x D^-4.857))
    all.push_back(
        {"tokyo",
         {{"D", 1.0, 9999.99, 2}, {"Q", 0.01, 999999.99, 2}, length("L")},
         {{"h", 4, 3}},
         {"1.786", "-4.857", "0.8037"},
         [](const In& x, const K& k) -> Out {
             S t = power(10.0f, -4.0f) * power(x[1], k[0]);
             t = t * power(x[0], k[1]);
             t = x[2] * t;
             return {(k[2] * t).value()};
         },
         {{"0.8037 x 10^-4 first",
           [](const In& x) -> Out {
               return {
                   (((x[2] * (0.8037f * power(10.0f, -4.0f))) * power(x[1], 1.786f)) * power(x[0], -4.857f)).value()};
           }},
          {"L last",
           [](const In& x) -> Out {
               return {
                   ((0.8037f * ((power(10.0f, -4.0f) * power(x[1], 1.786f)) * power(x[0], -4.857f))) * x[2]).value()};
           }},
          {"in double",
           [](const In& x) -> Out {
               return {f(0.8037 * d(x[2]) * 1e-4 * std::pow(d(x[1]), 1.786) * std::pow(d(x[0]), -4.857))};
           }},
          {"the products in double", [](const In& x) -> Out {
               return {f(d(0.8037f) *
                         (d(x[2]) * ((d(power(10.0f, -4.0f)) * d(power(x[1], 1.786f))) * d(power(x[0], -4.857f)))))};
           }}}});

    // V = (R^(2/3) x I^0.5) / n, R = D / 4; Q = ((D x D) x 0.7854) x V
    const auto manning = [](const In& x, const K& k) -> Out {
        const S V = (power(x[0] / 4.0f, k[0]) * power(x[1], 0.5f)) / x[2];
        return {V.value(), (((x[0] * x[0]) * k[1]) * V).value()};
    };
    const auto manning_flow = [](S D, S V) { return ((D * D) * 0.7854f) * V; };
    const std::vector<Variant> manning_reorders = {
        {"V = R^(2/3) x (I^0.5 / n)",
         [=](const In& x) -> Out {
             const S V = power(x[0] / 4.0f, 0.6666667f) * (power(x[1], 0.5f) / x[2]);
             return {V.value(), manning_flow(x[0], V).value()};
         }},
        {"V = (R^(2/3) / n) x I^0.5",
         [=](const In& x) -> Out {
             const S V = (power(x[0] / 4.0f, 0.6666667f) / x[2]) * power(x[1], 0.5f);
             return {V.value(), manning_flow(x[0], V).value()};
         }},
        {"Q = D x (D x 0.7854) x V",
         [](const In& x) -> Out {
             const S V = (power(x[0] / 4.0f, 0.6666667f) * power(x[1], 0.5f)) / x[2];
             return {V.value(), ((x[0] * (x[0] * 0.7854f)) * V).value()};
         }},
        {"Q in double",
         [](const In& x) -> Out {
             const S V = (power(x[0] / 4.0f, 0.6666667f) * power(x[1], 0.5f)) / x[2];
             return {V.value(), f(d(x[0]) * d(x[0]) * 0.7854 * d(V))};
         }},
        {"V in double",
         [=](const In& x) -> Out {
             const double V = std::pow(d(x[0]) / 4, 2.0 / 3) * std::sqrt(d(x[1])) / d(x[2]);
             return {f(V), manning_flow(x[0], S(f(V))).value()};
         }},
    };
    all.push_back({"manning",
                   {pipe("D"), gradient("I"), roughness()},
                   {{"V", 4, 4}, {"Q", 2, 4}},
                   {"0.6666667", "0.7854"},
                   manning,
                   manning_reorders});

    // num = (23 + 1/n) + 0.00155/I, root = ((I x D) / 4)^0.5,
    // den = 1 + n x ((23 + 0.00155/I) / (D/4)^0.5), V = (root x num) / den
    const auto kutter = [](const In& x, const K& k) -> Out {
        const S D = x[0], I = x[1], n = x[2];
        const S num = (k[0] + 1.0f / n) + k[1] / I;
        const S root = power((I * D) / 4.0f, 0.5f);
        const S den = 1.0f + n * ((k[2] + k[3] / I) / power(D / 4.0f, 0.5f));
        const S V = (root * num) / den;
        return {num.value(), root.value(), den.value(), V.value(), (((D * D) * k[4]) * V).value()};
    };
    // Today's Kutter with one step changed by `change` (0: none).
    const auto kutter_with = [](int change) {
        return [change](const In& x) -> Out {
            const S D = x[0], I = x[1], n = x[2];
            const S num = change == 1 ? 23.0f + (1.0f / n + 0.00155f / I) : (23.0f + 1.0f / n) + 0.00155f / I;
            const S root = change == 2 ? power(D / 4.0f, 0.5f) * power(I, 0.5f) : power((I * D) / 4.0f, 0.5f);
            const S den = change == 3 ? 1.0f + (n * (23.0f + 0.00155f / I)) / power(D / 4.0f, 0.5f)
                                      : 1.0f + n * ((23.0f + 0.00155f / I) / power(D / 4.0f, 0.5f));
            const S V = change == 4 ? root * (num / den) : (root * num) / den;
            const S Q = change == 5 ? S(f(d(D) * d(D) * 0.7854 * d(V))) : ((D * D) * 0.7854f) * V;
            return {num.value(), root.value(), den.value(), V.value(), Q.value()};
        };
    };
    const std::vector<Variant> kutter_reorders = {
        {"num = 23 + (1/n + 0.00155/I)", kutter_with(1)},
        {"root = R^0.5 x I^0.5", kutter_with(2)},
        {"den = 1 + (n x (23 + 0.00155/I)) / R^0.5", kutter_with(3)},
        {"V = root x (num / den)", kutter_with(4)},
        {"Q in double", kutter_with(5)},
    };
    all.push_back({"kutter",
                   {pipe("D"), gradient("I"), roughness()},
                   {{"Num", 4, 4}, {"Root", 4, 4}, {"Den", 4, 4}, {"V", 4, 4}, {"Q", 4, 4}},
                   {"23", "0.00155", "23", "0.00155", "0.7854"},
                   kutter,
                   kutter_reorders});

    // The gradient table: row j's gradient I0 + j x p, then the pipe formula.
    // The last row is compared: k rows of gradients over the whole range.
    const std::vector<Field> table_fields = {
        pipe("D"), {"I0", 0.0001, 0.1, 4}, {"k", 1, 60, 0}, {"p", 0.0001, 0.01, 4}, roughness()};
    // The last row's I as the table forms it (j counted in binary32).
    const auto row_gradient = [](const In& x) { return x[1] + x[2] * x[3]; };
    const auto to_pipe = [=](const In& x) -> In { return {x[0], row_gradient(x), x[4]}; };
    const auto accumulated = [](const In& x) {
        S I = x[1];
        for (S j = 1.0f; j <= x[2]; j = j + 1.0f) I = I + x[3];
        return I;
    };
    const auto table_of = [=](const std::function<Out(const In&)>& pipe_formula, std::size_t v, std::size_t q) {
        return [=](const In& x) -> Out {
            const Out r = pipe_formula(to_pipe(x));
            return {row_gradient(x).value(), r[v], r[q]};
        };
    };
    std::vector<Variant> table_manning_reorders;
    for (const Variant& m : manning_reorders) table_manning_reorders.push_back({m.what, table_of(m.f, 0, 1)});
    table_manning_reorders.push_back({"I accumulated row by row", [=](const In& x) -> Out {
                                          const S I = accumulated(x);
                                          const Out r = manning({x[0], I, x[4]}, {0.6666667f, 0.7854f});
                                          return {I.value(), r[0], r[1]};
                                      }});
    table_manning_reorders.push_back({"I in double", [=](const In& x) -> Out {
                                          const S I = f(d(x[1]) + d(x[2]) * d(x[3]));
                                          const Out r = manning({x[0], I, x[4]}, {0.6666667f, 0.7854f});
                                          return {I.value(), r[0], r[1]};
                                      }});
    all.push_back({"table-manning",
                   table_fields,
                   {{"I", 2, 4}, {"V", 2, 4}, {"Q", 2, 4}},
                   {"0.6666667", "0.7854"},
                   [=](const In& x, const K& k) -> Out {
                       const Out r = manning(to_pipe(x), k);
                       return {row_gradient(x).value(), r[0], r[1]};
                   },
                   table_manning_reorders});
    std::vector<Variant> table_kutter_reorders;
    for (const Variant& m : kutter_reorders) table_kutter_reorders.push_back({m.what, table_of(m.f, 3, 4)});
    table_kutter_reorders.push_back(
        {"I accumulated row by row", [=](const In& x) -> Out {
             const S I = accumulated(x);
             const Out r = kutter({x[0], I, x[4]}, {23.0f, 0.00155f, 23.0f, 0.00155f, 0.7854f});
             return {I.value(), r[3], r[4]};
         }});
    all.push_back({"table-kutter",
                   table_fields,
                   {{"I", 2, 4}, {"V", 2, 4}, {"Q", 2, 4}},
                   {"23", "0.00155", "23", "0.00155", "0.7854"},
                   [=](const In& x, const K& k) -> Out {
                       const Out r = kutter(to_pipe(x), k);
                       return {row_gradient(x).value(), r[3], r[4]};
                   },
                   table_kutter_reorders});

    // ----- the conversions: one power of a ratio, or of a count -----
    all.push_back({"parallel-merge",
                   {pipe("d1"), count()},
                   {{"d2", 2, 4}},
                   {"0.38"},
                   [](const In& x, const K& k) -> Out { return {(x[0] * power(x[1], k[0])).value()}; },
                   {{"in double", [](const In& x) -> Out { return {f(d(x[0]) * std::pow(d(x[1]), 0.38))}; }}}});
    all.push_back({"parallel-split",
                   {pipe("d1"), count()},
                   {{"d2", 2, 4}},
                   {"0.38"},
                   [](const In& x, const K& k) -> Out { return {(x[0] / power(x[1], k[0])).value()}; },
                   {{"d1 x n^-0.38", [](const In& x) -> Out { return {(x[0] * power(x[1], -0.38f)).value()}; }},
                    {"in double", [](const In& x) -> Out { return {f(d(x[0]) / std::pow(d(x[1]), 0.38))}; }}}});
    all.push_back(
        {"parallel-count",
         {pipe("d1"), pipe("d2")},
         {{"n", 4, 2}},
         {"2.63"},
         [](const In& x, const K& k) -> Out { return {power(x[0] / x[1], k[0]).value()}; },
         {{"d1^2.63 / d2^2.63", [](const In& x) -> Out { return {(power(x[0], 2.63f) / power(x[1], 2.63f)).value()}; }},
          {"in double", [](const In& x) -> Out { return {f(std::pow(d(x[0]) / d(x[1]), 2.63))}; }}}});
    all.push_back(
        {"two-pipes",
         {pipe("d1"), pipe("d2")},
         {{"D", 2, 4}},
         {"2.63", "2.63", "0.38"},
         [](const In& x, const K& k) -> Out { return {power(power(x[0], k[0]) + power(x[1], k[1]), k[2]).value()}; },
         {{"in double",
           [](const In& x) -> Out { return {f(std::pow(std::pow(d(x[0]), 2.63) + std::pow(d(x[1]), 2.63), 0.38))}; }},
          {"the sum in double",
           [](const In& x) -> Out { return {f(std::pow(d(power(x[0], 2.63f)) + d(power(x[1], 2.63f)), 0.38))}; }}}});
    // X2 = X1 x (a / b)^e: the ratio upside down with the exponent's sign
    // turned, and the whole in double.
    const auto ratio_power = [&all](const char* screen, std::vector<Field> fields, Shown shown, const char* e,
                                    float exponent) {
        all.push_back(
            {screen,
             std::move(fields),
             {shown},
             {e},
             [](const In& x, const K& k) -> Out { return {(x[0] * power(x[1] / x[2], k[0])).value()}; },
             {{"(b / a)^-e", [=](const In& x) -> Out { return {(x[0] * power(x[2] / x[1], -exponent)).value()}; }},
              {"in double", [=](const In& x) -> Out {
                   return {f(d(x[0]) * std::pow(d(x[1]) / d(x[2]), static_cast<double>(exponent)))};
               }}}});
    };
    // The fields in the order X1, a, b of X2 = X1 x (a / b)^e.
    ratio_power("length-equivalent", {length("L1"), pipe("d1"), pipe("d2")}, {"L2", 4, 3}, "-4.87", -4.87f);
    ratio_power("length-diameter", {pipe("d1"), length("L1"), length("L2")}, {"d2", 2, 4}, "-0.205", -0.205f);
    ratio_power("head-loss-equivalent", {head("h1"), pipe("d1"), pipe("d2")}, {"h2", 4, 3}, "4.87", 4.87f);
    ratio_power("head-loss-diameter", {pipe("d1"), head("h1"), head("h2")}, {"d2", 2, 4}, "0.205", 0.205f);
    ratio_power("flow-equivalent", {flow("Q1"), pipe("d1"), pipe("d2")}, {"Q2", 2, 4}, "-2.63", -2.63f);
    ratio_power("flow-diameter", {pipe("d1"), flow("Q1"), flow("Q2")}, {"d2", 2, 4}, "-0.38", -0.38f);
    return all;
}

// ===== The search =====

// A constant with its last digit one up or down ("0.27853" -> "0.27854").
std::string last_digit(std::string c, int by) {
    for (std::size_t i = c.size(); i-- > 0;) {
        if (c[i] < '0' || c[i] > '9') continue;
        const int digit = c[i] - '0' + by;
        if (digit < 0 || digit > 9) return {};  // would carry: leave it out
        c[i] = static_cast<char>('0' + digit);
        return c;
    }
    return {};
}

std::vector<Variant> mutants(const Formula& fm) {
    K today;
    for (const char* c : fm.constants) today.push_back(std::strtof(c, nullptr));
    std::vector<Variant> out;
    for (std::size_t i = 0; i < fm.constants.size(); ++i) {
        for (int by : {+1, -1}) {
            const std::string c = last_digit(fm.constants[i], by);
            if (c.empty()) continue;
            K k = today;
            k[i] = std::strtof(c.c_str(), nullptr);
            const auto steps = fm.steps;
            // A constant written more than once is named by its place.
            std::string name = fm.constants[i];
            if (std::count_if(fm.constants.begin(), fm.constants.end(), [&](const char* o) { return name == o; }) > 1) {
                name +=
                    " (" +
                    std::to_string(std::count_if(fm.constants.begin(), fm.constants.begin() + static_cast<long>(i) + 1,
                                                 [&](const char* o) { return name == o; })) +
                    ")";
            }
            out.push_back({name + " -> " + c, [steps, k](const In& x) { return steps(x, k); }});
        }
    }
    for (const Variant& v : fm.reorders) out.push_back(v);
    return out;
}

// A sample: the text typed into each field and what it reads as.
struct Sample {
    std::vector<std::string> typed;
    In values;
};

std::string typed_text(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

Sample draw(const Formula& fm, std::mt19937_64& rng) {
    Sample s;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (const Field& fd : fm.fields) {
        const double v = fd.lo * std::pow(fd.hi / fd.lo, u(rng));
        std::string t = typed_text(v, fd.decimals);
        if (exact::typed_value(t) == 0.0f) t = typed_text(fd.lo, fd.decimals);
        s.typed.push_back(t);
        s.values.push_back(exact::typed_value(t));
    }
    return s;
}

// The screen's results in the order of the formula's results; empty when
// its compute stops with an error or writes no row.
Out screen_results(const Formula& fm, const Sample& s) {
    exact::Typed typed;
    for (std::size_t i = 0; i < fm.fields.size(); ++i) typed.emplace_back(fm.fields[i].symbol, s.values[i].value());
    try {
        const auto r = exact::compute(fm.screen, typed);
        if (r.empty()) return {};
        Out out;
        for (const Shown& sh : fm.results) out.push_back(r.at(sh.symbol));
        return out;
    } catch (const veldor::Error&) {
        return {};
    }
}

// 0: the same bits; 1: other bits, the same shown digits; 2: other digits
// in a field the value fits.
int difference(const Formula& fm, const Out& a, const Out& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const Shown& sh = fm.results[i];
        const std::string fa = veldor::format_field(a[i], sh.places, sh.decimals, sh.decimals > 0);
        const std::string fb = veldor::format_field(b[i], sh.places, sh.decimals, sh.decimals > 0);
        // A value too wide for its field shows as "%" and more: not what a
        // user reads, so it counts as the last bits only.
        const bool fits = fa.find('%') == std::string::npos && fb.find('%') == std::string::npos;
        const bool shown = fits && fa != fb;
        worst = std::max(worst, shown ? 2 : 1);
    }
    return worst;
}

std::string hex(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
    return std::string(buf) + "f";
}

struct Found {
    Sample sample;
    Out results;
    std::map<std::size_t, int> caught;  // mutant -> difference
};

// Inputs given on the command line (--with), taken before any found.
std::multimap<std::string, std::map<std::string, std::string>> g_with;

// Returns false when the copy disagrees with the code or a mutant escapes.
bool search(const Formula& fm, int samples, std::mt19937_64& rng) {
    const std::vector<Variant> ms = mutants(fm);
    std::vector<Found> found;
    K today;
    for (const char* c : fm.constants) today.push_back(std::strtof(c, nullptr));
    const auto [with_begin, with_end] = g_with.equal_range(fm.screen);
    const auto forced = static_cast<std::size_t>(std::distance(with_begin, with_end));
    auto with = with_begin;
    for (int i = 0; i < samples + static_cast<int>(forced); ++i) {
        Found fd{{}, {}, {}};
        if (with != with_end) {
            for (const Field& field : fm.fields) {
                const auto t = with->second.find(field.symbol);
                if (t == with->second.end()) {
                    std::fprintf(stderr, "%s: --with gives no %s\n", fm.screen, field.symbol);
                    return false;
                }
                fd.sample.typed.push_back(t->second);
                fd.sample.values.push_back(exact::typed_value(t->second));
            }
            ++with;
        } else {
            fd.sample = draw(fm, rng);
        }
        fd.results = screen_results(fm, fd.sample);
        if (fd.results.empty()) continue;
        Out copy;
        try {
            copy = fm.steps(fd.sample.values, today);
        } catch (const veldor::Error&) {
        }
        if (copy != fd.results) {
            std::fprintf(stderr, "%s: the copy of the formula no longer matches the screen's code, at", fm.screen);
            for (const std::string& t : fd.sample.typed) std::fprintf(stderr, " %s", t.c_str());
            std::fprintf(stderr, "\n");
            return false;
        }
        for (std::size_t m = 0; m < ms.size(); ++m) {
            int diff = 2;  // a mutant that stops with an error differs plainly
            try {
                diff = difference(fm, fd.results, ms[m].f(fd.sample.values));
            } catch (const veldor::Error&) {
            }
            if (diff > 0) fd.caught[m] = diff;
        }
        if (!fd.caught.empty() || found.size() < forced) found.push_back(std::move(fd));
    }
    // Greedy: the sample that adds most, a shown difference counting over
    // any number of differences in the last bits only.
    std::map<std::size_t, int> best;  // mutant -> best difference among the chosen
    std::vector<const Found*> chosen;
    for (std::size_t i = 0; i < forced && i < found.size(); ++i) {
        chosen.push_back(&found[i]);
        for (const auto& [m, diff] : found[i].caught) best[m] = std::max(best[m], diff);
    }
    for (;;) {
        const Found* pick = nullptr;
        long gain_of_pick = 0;
        for (const Found& fd : found) {
            long gain = 0;
            for (const auto& [m, diff] : fd.caught) {
                const int had = best.count(m) != 0 ? best[m] : 0;
                if (diff > had) gain += diff == 2 ? (had == 0 ? 1000 : 100) : 1;
            }
            if (gain > gain_of_pick) {
                gain_of_pick = gain;
                pick = &fd;
            }
        }
        if (pick == nullptr) break;
        chosen.push_back(pick);
        for (const auto& [m, diff] : pick->caught) best[m] = std::max(best[m], diff);
    }
    std::printf("    // ----- %s\n", fm.screen);
    for (const Found* fd : chosen) {
        std::printf("    {\"%s\", {", fm.screen);
        for (std::size_t i = 0; i < fm.fields.size(); ++i) {
            std::printf("%s{\"%s\", \"%s\"}", i ? ", " : "", fm.fields[i].symbol, fd->sample.typed[i].c_str());
        }
        std::printf("}, {");
        for (std::size_t i = 0; i < fm.results.size(); ++i) {
            std::printf("%s{\"%s\", %s}", i ? ", " : "", fm.results[i].symbol, hex(fd->results[i]).c_str());
        }
        std::printf("}},\n");
        std::string shown, bits;
        for (const auto& [m, diff] : fd->caught) {
            std::string& list = diff == 2 ? shown : bits;
            list += (list.empty() ? "" : "; ") + ms[m].what;
        }
        if (!shown.empty()) std::printf("    // shown: %s\n", shown.c_str());
        if (!bits.empty()) std::printf("    // bits: %s\n", bits.c_str());
    }
    bool all = true;
    for (std::size_t m = 0; m < ms.size(); ++m) {
        if (best.count(m) == 0) {
            std::fprintf(stderr, "%s: no sample tells \"%s\" apart\n", fm.screen, ms[m].what.c_str());
            all = false;
        }
    }
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    int samples = 20000;
    unsigned long long seed = 1;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--samples" && i + 1 < argc) {
            samples = std::atoi(argv[++i]);
        } else if (a == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--with" && i + 1 < argc) {
            // SCREEN:SYMBOL=TEXT,SYMBOL=TEXT...
            const std::string w = argv[++i];
            const std::size_t colon = w.find(':');
            std::map<std::string, std::string> typed;
            for (std::size_t at = colon + 1; colon != std::string::npos && at < w.size();) {
                const std::size_t comma = std::min(w.find(',', at), w.size());
                const std::string item = w.substr(at, comma - at);
                const std::size_t eq = item.find('=');
                if (eq != std::string::npos) typed[item.substr(0, eq)] = item.substr(eq + 1);
                at = comma + 1;
            }
            g_with.emplace(w.substr(0, colon), typed);
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(
                stderr,
                "usage: exact_search [--samples N] [--seed S] [--with SCREEN:SYMBOL=TEXT,...]... [SCREEN...]\n");
            return 2;
        } else {
            only.insert(a);
        }
    }
    std::mt19937_64 rng(seed);
    bool ok = true;
    std::set<std::string> seen;
    for (const Formula& fm : formulas()) {
        seen.insert(fm.screen);
        if (!only.empty() && only.count(fm.screen) == 0) continue;
        ok = search(fm, samples, rng) && ok;
    }
    for (const std::string& name : exact::screen_names()) {
        if (seen.count(name) == 0) {
            std::fprintf(stderr, "%s: no formula copy in the search tool\n", name.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
