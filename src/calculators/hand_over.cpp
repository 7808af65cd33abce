#include "calculators/calculators.h"
#include "screen_kit/handed_values.h"

namespace veldor::calculators {

// The trap is armed again just before the start, so that a failed start
// reaches the handler (its notice, then the main menu). On success this
// program is replaced; the pipe goes along on the new one's command line,
// the screen's other values are lost.
void hand_over_pipe_to_mirtas(Console& con, Single D, Single n) {
    const std::string pipe[] = {handed_value("D", D), handed_value("n", n)};
    con.trap_errors();
    con.start_program("MIRTAS", pipe);
}

}  // namespace veldor::calculators
