// The nine formula screens of the main menu, by their menu number 1-9.
#pragma once

#include <cstdint>

#include "screen_kit/calc_screen.h"

namespace veldor::calculators {

// Each screen's quantities, in the order of its Values.
enum class HwFlowQuantity : std::uint8_t { D, I, C, Q };
enum class HwDiameterQuantity : std::uint8_t { Q, I, C, D };
enum class HwGradientQuantity : std::uint8_t { D, Q, C, L, I, h };
enum class HwCoefficientQuantity : std::uint8_t { D, Q, I, C };
enum class HwVelocityQuantity : std::uint8_t { D, I, C, V };
enum class WestonQuantity : std::uint8_t { D, Q, L, V, h };
enum class TokyoQuantity : std::uint8_t { D, Q, L, h };
enum class ManningQuantity : std::uint8_t { D, I, n, V, Q };
// Num, Root and Den are the three terms of the formula, never shown.
enum class KutterQuantity : std::uint8_t { D, I, n, Num, Root, Den, V, Q };

const ScreenOf<HwFlowQuantity>& hw_flow();                // 1: Hazen-Williams flow Q
const ScreenOf<HwDiameterQuantity>& hw_diameter();        // 2: Hazen-Williams diameter D
const ScreenOf<HwGradientQuantity>& hw_gradient();        // 3: Hazen-Williams gradient I and head loss h
const ScreenOf<HwCoefficientQuantity>& hw_coefficient();  // 4: Hazen-Williams velocity coefficient C
const ScreenOf<HwVelocityQuantity>& hw_velocity();        // 5: Hazen-Williams velocity V
const ScreenOf<WestonQuantity>& weston();                 // 6: Weston head loss h
const ScreenOf<TokyoQuantity>& tokyo();                   // 7: Tokyo experimental head loss h
const ScreenOf<ManningQuantity>& manning();               // 8: Manning velocity V and flow Q
const ScreenOf<KutterQuantity>& kutter();                 // 9: Kutter velocity V and flow Q

// Key 5 of the Manning and Kutter screens, "一覧": selected by its label
// only, so "5" typed at the prompt only redraws.
constexpr CalcKey list_key() { return {"一覧", KeyAction::Special, nullptr, -1, false, 0}; }

// Its action: hands the machine over to MIRTAS with the screen's pipe
// (D and n) on its input screen, the trap armed so that a failed start
// reaches the handler.
[[noreturn]] void hand_over_pipe_to_mirtas(Console& con, Single D, Single n);
template <auto D, auto n>
requires ScreenQuantity<decltype(D)> && std::same_as<decltype(D), decltype(n)> std::optional<Outcome>
hand_over_to_mirtas(Console& con, const CalcScreen&, Values& v, int) {
    const ValuesOf<decltype(D)> q(v);
    hand_over_pipe_to_mirtas(con, q[D], q[n]);
}

}  // namespace veldor::calculators
