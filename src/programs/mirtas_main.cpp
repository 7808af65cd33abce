// MIRTAS: Manning and Kutter tables over a series of gradients.
#include "gradient_table/mirtas.h"
#include "programs/cli_main.h"
#include "programs/program_main.h"

int main(int argc, char** argv) {
    if (const int status = veldor::run_subcommand("mirtas", "table", argc, argv); status >= 0) return status;
    return veldor::program_main("MIRTAS", argc, argv, [](veldor::Console& con) { veldor::Mirtas::run(con); });
}
