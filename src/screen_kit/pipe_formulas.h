// Manning and Kutter velocity and flow of a circular pipe running full,
// shared by VELDOR's two screens and MIRTAS's tables, which must give the
// same numbers for the same pipe. Each step is rounded to single precision
// in the order written; 0.7854 is the factor as written, not pi/4.
#pragma once

#include "console/single.h"
#include "screen_kit/quantity.h"

namespace veldor {

// V = (R^(2/3) x I^(1/2)) / n with R = D / 4.
inline Single manning_velocity(Single D, Single I, Single n) {
    const Single R = D / 4.0f;
    const Single a = power(R, 0.6666667f, "Ｒ^(2/3)", "Ｒ");  // the binary32 value nearest to 2/3
    const Single b = power(I, 0.5f, "Ｉ^(1/2)", "Ｉ");
    return (a * b) / n;
}

// The three terms of Kutter's formula and the velocity made of them.
struct KutterTerms {
    Single numerator;    // 23 + 1/n + 0.00155/I
    Single root;         // (R x I)^0.5 with R = D / 4
    Single denominator;  // 1 + (23 + 0.00155/I) x n / R^0.5
    Single V;
};

inline KutterTerms kutter_velocity(Single D, Single I, Single n) {
    KutterTerms t;
    t.numerator = (23.0f + quotient({nullptr, 1.0f}, {"ｎ", n}, "1／ｎ")) +
                  quotient({nullptr, 0.00155f}, {"Ｉ", I}, "0.00155／Ｉ");
    t.root = power((I * D) / 4.0f, 0.5f, "（Ｒ × Ｉ）^0.5", "Ｒ × Ｉ");
    t.denominator = 1.0f + n * ((23.0f + 0.00155f / I) / power(D / 4.0f, 0.5f, "Ｒ^0.5", "Ｒ"));
    t.V = (t.root * t.numerator) / t.denominator;
    return t;
}

// Kutter's terms kept in a screen's quantities of the same names, where the
// screen shows (or a table row carries) them beside V.
template <ScreenQuantity E>
void keep_kutter_terms(ValuesOf<E> v, const KutterTerms& t) {
    v[E::Num] = t.numerator;
    v[E::Root] = t.root;
    v[E::Den] = t.denominator;
    v[E::V] = t.V;
}

// Q = A x V with A = 0.7854 x D^2.
inline Single full_pipe_flow(Single D, Single V) { return ((D * D) * 0.7854f) * V; }

}  // namespace veldor
