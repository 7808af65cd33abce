// VELDOR: the formula calculators and equivalent-pipe conversions.
#include "programs/program_main.h"
#include "shell/main_menu.h"

int main() {
    return veldor::program_main("VELDOR", [](veldor::Console& con) { veldor::MainMenu::run(con); });
}
