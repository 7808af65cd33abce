#include "calculators/calculators.h"

namespace veldor::calculators {

// The trap is armed again just before the start, so that a failed start
// reaches the handler (its notice, then the main menu). On success this
// program is replaced and the values of the screen are lost.
std::optional<Outcome> hand_over_to_mirtas(Console& con, const CalcScreen&, Values&, int) {
    con.trap_errors();
    con.start_program("MIRTAS");
}

}  // namespace veldor::calculators
