// MIRTAS: Manning and Kutter tables over a series of gradients.
#include "gradient_table/mirtas.h"
#include "programs/program_main.h"

int main(int argc, char** argv) {
    return veldor::program_main("MIRTAS", argc, argv, [](veldor::Console& con) { veldor::Mirtas::run(con); });
}
