// VELDOR: the formula calculators and equivalent-pipe conversions.
#include "programs/cli_main.h"
#include "programs/program_main.h"
#include "veldor/main_menu.h"

int main(int argc, char** argv) {
    if (const int status = veldor::run_subcommand("veldor", "calc", argc, argv); status >= 0) return status;
    // No reader is passed, so an argument such as `veldor x` gets the usage on standard error and
    // status 2.
    return veldor::program_main("VELDOR", argc, argv, [](veldor::Console& con) { veldor::veldor_program(con); });
}
