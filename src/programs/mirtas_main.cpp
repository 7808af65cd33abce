// MIRTAS: Manning and Kutter tables over a series of gradients.
#include "gradient_table/mirtas.h"
#include "programs/program_main.h"

int main() {
    return veldor::program_main("MIRTAS", [](veldor::Console& con) { veldor::Mirtas::run(con); });
}
