// The nine formula screens of the main menu, by their menu number 1-9.
#pragma once

#include "calc_screen/calc_screen.h"

namespace veldor::calculators {

const CalcScreen& hw_flow();           // 1: Hazen-Williams flow Q
const CalcScreen& hw_diameter();       // 2: Hazen-Williams diameter D
const CalcScreen& hw_gradient();       // 3: Hazen-Williams gradient I and head loss h
const CalcScreen& hw_coefficient();    // 4: Hazen-Williams velocity coefficient C
const CalcScreen& hw_velocity();       // 5: Hazen-Williams velocity V
const CalcScreen& weston();            // 6: Weston head loss h
const CalcScreen& tokyo();             // 7: Tokyo experimental head loss h
const CalcScreen& manning();           // 8: Manning velocity V and flow Q
const CalcScreen& kutter();            // 9: Kutter velocity V and flow Q

// Key 5 of the Manning and Kutter screens, "一覧": selected by its label
// only, so "5" typed at the prompt only redraws.
constexpr CalcKey list_key() { return {"一覧", KeyAction::Special, nullptr, -1, false, 0}; }

// Its action: hands the machine over to MIRTAS with the screen's pipe
// (D and n) on its input screen, the trap armed so that a failed start
// reaches the handler.
[[noreturn]] void hand_over_pipe_to_mirtas(Console& con, Single D, Single n);
template <int D, int n>
std::optional<Outcome> hand_over_to_mirtas(Console& con, const CalcScreen&, Values& v, int) {
    hand_over_pipe_to_mirtas(con, v[D], v[n]);
}

// The screen of main-menu choice k (1-9).
const CalcScreen& by_menu_number(int k);

}  // namespace veldor::calculators
