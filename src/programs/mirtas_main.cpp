// MIRTAS: Manning and Kutter tables over a series of gradients.
#include "mirtas/mirtas.h"
#include "programs/cli_main.h"
#include "programs/program_main.h"

int main(int argc, char** argv) {
    // A status of -1 means the first argument is not "table"; only then does the screen start.
    if (const int status = veldor::run_subcommand("mirtas", "table", argc, argv); status >= 0) return status;
    // The argument reader fills this before the body uses it.
    veldor::MirtasStart start;
    return veldor::program_main(
        "MIRTAS", argc, argv, [&start](veldor::Console& con) { veldor::mirtas_program(con, start); },
        [&start](std::span<const std::string> args, std::string& why) { return start.read(args, &why); });
}
