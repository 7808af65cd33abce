#include "calculators/calculators.h"

namespace veldor::calculators {

const CalcScreen* by_menu_number(int k) {
    switch (k) {
        case 1: return &hw_flow();
        default: return nullptr;
    }
}

}  // namespace veldor::calculators
