// VELDOR: the formula calculators and equivalent-pipe conversions.
#include "programs/program_main.h"
#include "shell/main_menu.h"

int main(int argc, char** argv) {
    return veldor::program_main("VELDOR", argc, argv, [](veldor::Console& con) { veldor::MainMenu::run(con); });
}
