#include "calculators/calculators.h"

namespace veldor::calculators {

const CalcScreen* by_menu_number(int k) {
    switch (k) {
        case 1: return &hw_flow();
        case 2: return &hw_diameter();
        case 3: return &hw_gradient();
        case 4: return &hw_coefficient();
        case 5: return &hw_velocity();
        case 6: return &weston();
        case 7: return &tokyo();
        case 8: return &manning();
        case 9: return &kutter();
        default: return nullptr;
    }
}

}  // namespace veldor::calculators
