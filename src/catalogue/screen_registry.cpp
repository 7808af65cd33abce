/*
 * Binds each screen's accessor to constant lists of its inputs and outputs and answers lookups
 * over the resulting rows. A list pairs the screen's quantity enumerators with symbol, legend,
 * kind and unit; entry() joins two lists into one untyped row, and the lookups scan the rows in
 * order without copying any. List order is also the order of a run's row in veldor calc and of the
 * lines in the digit view, while a value's place in Values comes from its enumerator. The table is
 * a compile-time constant, so it needs no initialisation before a lookup.
 */
#include "catalogue/screen_registry.h"

#include <algorithm>
#include <stdexcept>

namespace veldor::registry {

namespace {

using enum Dimension;
using enum MenuPlace;
namespace c = calculators;
namespace v = conversions;

/* ===== The quantities of each screen: conditions, then results ===== */

// ----- the formula screens -----
constexpr QuantityOf<c::HwFlowQuantity> kHwFlowIn[] = {
    {c::HwFlowQuantity::D, "D", "管内径", Length, "m"},
    {c::HwFlowQuantity::I, "I", "動水勾配（ｈ／Ｌ）", Gradient, ""},
    {c::HwFlowQuantity::C, "C", "流速係数", Coefficient, ""},
};
// The unit must be a symbol that units.cpp lists under the same dimension. For any other text
// unit_named gives nullptr, and the digit view would print the bare number as it does for a
// coefficient, with no compile error.
constexpr QuantityOf<c::HwFlowQuantity> kHwFlowOut[] = {{c::HwFlowQuantity::Q, "Q", "流量", Flow, "m3/s"}};

constexpr QuantityOf<c::HwDiameterQuantity> kHwDiameterIn[] = {
    {c::HwDiameterQuantity::Q, "Q", "流量", Flow, "m3/s"},
    {c::HwDiameterQuantity::I, "I", "動水勾配（ｈ／Ｌ）", Gradient, ""},
    {c::HwDiameterQuantity::C, "C", "流速係数", Coefficient, ""},
};
constexpr QuantityOf<c::HwDiameterQuantity> kHwDiameterOut[] = {{c::HwDiameterQuantity::D, "D", "管内径", Length, "m"}};

constexpr QuantityOf<c::HwGradientQuantity> kHwGradientIn[] = {
    {c::HwGradientQuantity::D, "D", "管内径", Length, "m"},
    {c::HwGradientQuantity::Q, "Q", "流量", Flow, "m3/s"},
    {c::HwGradientQuantity::C, "C", "流速係数", Coefficient, ""},
    {c::HwGradientQuantity::L, "L", "延長", Length, "m"},
};
constexpr QuantityOf<c::HwGradientQuantity> kHwGradientOut[] = {
    {c::HwGradientQuantity::I, "I", "動水勾配（ｈ／Ｌ）", Gradient, ""},
    {c::HwGradientQuantity::h, "h", "損失水頭", Length, "m"},
};

constexpr QuantityOf<c::HwCoefficientQuantity> kHwCoefficientIn[] = {
    {c::HwCoefficientQuantity::D, "D", "管内径", Length, "m"},
    {c::HwCoefficientQuantity::Q, "Q", "流量", Flow, "m3/s"},
    {c::HwCoefficientQuantity::I, "I", "動水勾配（ｈ／Ｌ）", Gradient, ""},
};
constexpr QuantityOf<c::HwCoefficientQuantity> kHwCoefficientOut[] = {
    {c::HwCoefficientQuantity::C, "C", "流速係数", Coefficient, ""},
};

constexpr QuantityOf<c::HwVelocityQuantity> kHwVelocityIn[] = {
    {c::HwVelocityQuantity::D, "D", "管内径", Length, "m"},
    {c::HwVelocityQuantity::I, "I", "動水勾配（ｈ／Ｌ）", Gradient, ""},
    {c::HwVelocityQuantity::C, "C", "流速係数", Coefficient, ""},
};
// m/s is the one Velocity unit in the table, so the digit view finds nothing to convert to and
// adds no second line.
constexpr QuantityOf<c::HwVelocityQuantity> kHwVelocityOut[] = {
    {c::HwVelocityQuantity::V, "V", "流速", Velocity, "m/s"}};

constexpr QuantityOf<c::WestonQuantity> kWestonIn[] = {
    {c::WestonQuantity::D, "D", "管内径", Length, "m"},
    {c::WestonQuantity::Q, "Q", "流量", Flow, "m3/s"},
    {c::WestonQuantity::L, "L", "延長", Length, "m"},
};
constexpr QuantityOf<c::WestonQuantity> kWestonOut[] = {
    {c::WestonQuantity::V, "V", "流速", Velocity, "m/s"},
    {c::WestonQuantity::h, "h", "管の摩擦損失水頭", Length, "m"},
};

// The unit is the one the formula is fed, so D and Q are in centimetre units while L stays in
// metres. Changing the text here alone would relabel the numbers without rescaling them. A Q of
// 500 cm3/s goes to L/s with a shift of -6 - (-3) = -3 and reads 0.5.
constexpr QuantityOf<c::TokyoQuantity> kTokyoIn[] = {
    {c::TokyoQuantity::D, "D", "管内径", Length, "cm"},
    {c::TokyoQuantity::Q, "Q", "流量", Flow, "cm3/s"},
    {c::TokyoQuantity::L, "L", "延長", Length, "m"},
};
constexpr QuantityOf<c::TokyoQuantity> kTokyoOut[] = {{c::TokyoQuantity::h, "h", "管の摩擦損失水頭", Length, "m"}};

constexpr QuantityOf<c::ManningQuantity> kManningIn[] = {
    {c::ManningQuantity::D, "D", "管内径", Length, "m"},
    {c::ManningQuantity::I, "I", "勾配（ｈ／Ｌ）", Gradient, ""},
    {c::ManningQuantity::n, "n", "粗度係数", Coefficient, ""},
};
// calc_command's result_field matches a result to the screen's body by its index, not by its
// position here, so this order need not follow the one on the screen.
constexpr QuantityOf<c::ManningQuantity> kManningOut[] = {
    {c::ManningQuantity::V, "V", "流速", Velocity, "m/s"},
    {c::ManningQuantity::Q, "Q", "流量", Flow, "m3/s"},
};

constexpr QuantityOf<c::KutterQuantity> kKutterIn[] = {
    {c::KutterQuantity::D, "D", "管内径", Length, "m"},
    {c::KutterQuantity::I, "I", "勾配（ｈ／Ｌ）", Gradient, ""},
    {c::KutterQuantity::n, "n", "粗度係数", Coefficient, ""},
};
constexpr QuantityOf<c::KutterQuantity> kKutterOut[] = {
    {c::KutterQuantity::V, "V", "流速", Velocity, "m/s"},
    {c::KutterQuantity::Q, "Q", "流量", Flow, "m3/s"},
};

// ----- the conversions -----
constexpr QuantityOf<v::MergeParallelQuantity> kMergeParallelIn[] = {
    {v::MergeParallelQuantity::d1, "d1", "口径", Length, "m"},
    {v::MergeParallelQuantity::n, "n", "本数（本）", Count, ""},
};
constexpr QuantityOf<v::MergeParallelQuantity> kMergeParallelOut[] = {
    {v::MergeParallelQuantity::d2, "d2", "合成された口径", Length, "m"},
};

constexpr QuantityOf<v::SplitParallelQuantity> kSplitParallelIn[] = {
    {v::SplitParallelQuantity::d1, "d1", "口径", Length, "m"},
    {v::SplitParallelQuantity::n, "n", "本数（本）", Count, ""},
};
constexpr QuantityOf<v::SplitParallelQuantity> kSplitParallelOut[] = {
    {v::SplitParallelQuantity::d2, "d2", "分解された口径", Length, "m"},
};

constexpr QuantityOf<v::SplitCountQuantity> kSplitCountIn[] = {
    {v::SplitCountQuantity::d1, "d1", "口径", Length, "m"},
    {v::SplitCountQuantity::d2, "d2", "分解する口径", Length, "m"},
};
// The count is a result here and is held as a float; the digit view does not round it, so a
// fraction is written out as it is.
constexpr QuantityOf<v::SplitCountQuantity> kSplitCountOut[] = {
    {v::SplitCountQuantity::n, "n", "等値換算管路数（本）", Count, ""},
};

constexpr QuantityOf<v::MergeTwoQuantity> kMergeTwoIn[] = {
    {v::MergeTwoQuantity::d1, "d1", "口径", Length, "m"},
    {v::MergeTwoQuantity::d2, "d2", "口径", Length, "m"},
};
constexpr QuantityOf<v::MergeTwoQuantity> kMergeTwoOut[] = {{v::MergeTwoQuantity::D, "D", "合成する口径", Length, "m"}};

// Legends refer to another quantity the way screen_symbol writes it, a full-width letter with an
// ASCII digit: "Ｌ1の口径" is the diameter belonging to L1.
constexpr QuantityOf<v::LengthForDiameterQuantity> kLengthForDiameterIn[] = {
    {v::LengthForDiameterQuantity::L1, "L1", "延長", Length, "m"},
    {v::LengthForDiameterQuantity::d1, "d1", "Ｌ1の口径", Length, "m"},
    {v::LengthForDiameterQuantity::d2, "d2", "Ｌ2の口径", Length, "m"},
};
constexpr QuantityOf<v::LengthForDiameterQuantity> kLengthForDiameterOut[] = {
    {v::LengthForDiameterQuantity::L2, "L2", "等値換算延長", Length, "m"},
};

// The known pipe comes first, then the new length. kLengthForDiameterIn starts with L1 instead, so
// values cannot be carried from one screen to the other by position.
constexpr QuantityOf<v::DiameterForLengthQuantity> kDiameterForLengthIn[] = {
    {v::DiameterForLengthQuantity::d1, "d1", "Ｌ1の口径", Length, "m"},
    {v::DiameterForLengthQuantity::L1, "L1", "延長", Length, "m"},
    {v::DiameterForLengthQuantity::L2, "L2", "延長", Length, "m"},
};
constexpr QuantityOf<v::DiameterForLengthQuantity> kDiameterForLengthOut[] = {
    {v::DiameterForLengthQuantity::d2, "d2", "等値換算口径", Length, "m"},
};

constexpr QuantityOf<v::HeadLossForDiameterQuantity> kHeadLossForDiameterIn[] = {
    {v::HeadLossForDiameterQuantity::h1, "h1", "損失水頭", Length, "m"},
    {v::HeadLossForDiameterQuantity::d1, "d1", "ｈ1の口径", Length, "m"},
    {v::HeadLossForDiameterQuantity::d2, "d2", "ｈ2の口径", Length, "m"},
};
// Head is a length of water column, so it converts among m, mm, cm and km just as a diameter does.
constexpr QuantityOf<v::HeadLossForDiameterQuantity> kHeadLossForDiameterOut[] = {
    {v::HeadLossForDiameterQuantity::h2, "h2", "損失水頭", Length, "m"},
};

constexpr QuantityOf<v::DiameterForHeadLossQuantity> kDiameterForHeadLossIn[] = {
    {v::DiameterForHeadLossQuantity::d1, "d1", "ｈ1の口径", Length, "m"},
    {v::DiameterForHeadLossQuantity::h1, "h1", "損失水頭", Length, "m"},
    {v::DiameterForHeadLossQuantity::h2, "h2", "損失水頭", Length, "m"},
};
constexpr QuantityOf<v::DiameterForHeadLossQuantity> kDiameterForHeadLossOut[] = {
    {v::DiameterForHeadLossQuantity::d2, "d2", "ｈ2の口径", Length, "m"},
};

constexpr QuantityOf<v::FlowForDiameterQuantity> kFlowForDiameterIn[] = {
    {v::FlowForDiameterQuantity::Q1, "Q1", "流量", Flow, "m3/s"},
    {v::FlowForDiameterQuantity::d1, "d1", "Ｑ1の口径", Length, "m"},
    {v::FlowForDiameterQuantity::d2, "d2", "Ｑ2の口径", Length, "m"},
};
constexpr QuantityOf<v::FlowForDiameterQuantity> kFlowForDiameterOut[] = {
    {v::FlowForDiameterQuantity::Q2, "Q2", "流量", Flow, "m3/s"},
};

// The --list output pads a one-character symbol with three blanks and a longer one with two.
// Legends therefore line up for symbols of one or two characters, and a third character would push
// its legend out by one column.
constexpr QuantityOf<v::DiameterForFlowQuantity> kDiameterForFlowIn[] = {
    {v::DiameterForFlowQuantity::d1, "d1", "Ｑ1の口径", Length, "m"},
    {v::DiameterForFlowQuantity::Q1, "Q1", "流量", Flow, "m3/s"},
    {v::DiameterForFlowQuantity::Q2, "Q2", "流量", Flow, "m3/s"},
};
constexpr QuantityOf<v::DiameterForFlowQuantity> kDiameterForFlowOut[] = {
    {v::DiameterForFlowQuantity::d2, "d2", "Ｑ2の口径", Length, "m"},
};

/* ===== The table ===== */

constexpr const char* kParallelGroup = "　   等長管群の合成及び分解    　　　　　　　　　　                       ";
// A heading is passed only in the row that opens its group: conversions 1, 5, 7 and 9. Inserting
// or moving a row at the head of a group means moving that argument too.
constexpr const char* kLengthGroup = "　　 管路口径と管路延長との等値換算                                         ";
constexpr const char* kHeadLossGroup = "　　 管路口径と損失水頭との等値換算                                         ";
constexpr const char* kFlowGroup = "　　 管路口径と流量の等値換算　  　　                                       ";

// The lookups return the first match, so a name, and a number within its menu, must not occur
// twice; nothing checks this at compile time. In menu_line, --list drops everything up to the
// first ']' and then trims ASCII and full-width blanks, so the key marker must keep its closing
// bracket.
constexpr ScreenEntry kScreens[] = {
    entry<c::hw_flow, kHwFlowIn, kHwFlowOut>(Main, 1, "hw-flow", "HW(Q)",
                                             "    [Ｆ・１]  Ｈazen－Ｗilliams　式より流量Ｑを求める。"),
    entry<c::hw_diameter, kHwDiameterIn, kHwDiameterOut>(Main, 2, "hw-diameter", "HW(D)",
                                                         "    [Ｆ・２]  Ｈazen－Ｗilliams　式より管径Ｄを求める。"),
    entry<c::hw_gradient, kHwGradientIn, kHwGradientOut>(
        Main, 3, "hw-gradient", "HW(I)", "    [Ｆ・３]  Ｈazen－Ｗilliams　式より勾配Ｉ、損失水頭ｈを求める。"),
    entry<c::hw_coefficient, kHwCoefficientIn, kHwCoefficientOut>(
        Main, 4, "hw-coefficient", "HW(C)", "    [Ｆ・４]  Ｈazen－Ｗilliams　式より流速係数Ｃを求める。"),
    entry<c::hw_velocity, kHwVelocityIn, kHwVelocityOut>(Main, 5, "hw-velocity", "HW(V)",
                                                         "    [Ｆ・５]  Ｈazen－Ｗilliams　式より流速Ｖを求める。"),
    entry<c::weston, kWestonIn, kWestonOut>(Main, 6, "weston", "Weston",
                                            "    [Ｆ・６]  Ｗeston　式より損失水頭ｈを求める。"),
    entry<c::tokyo, kTokyoIn, kTokyoOut>(Main, 7, "tokyo", "東京",
                                         "    [Ｆ・７]  東京都実験式より損失水頭ｈを求める。"),
    entry<c::manning, kManningIn, kManningOut>(Main, 8, "manning", "Manning",
                                               "    [Ｆ・８]  Ｍanning　式より流速Ｖ、流量Ｑを求める。"),
    entry<c::kutter, kKutterIn, kKutterOut>(Main, 9, "kutter", "Kutter",
                                            "    [Ｆ・９]  Ｋutter　式より流速Ｖ、流量Ｑを求める。"),

    entry<v::merge_parallel, kMergeParallelIn, kMergeParallelOut>(
        Conversions, 1, "parallel-merge", nullptr,
        "    [ 1 ]  ｎ本の口径ｄ1なる並列管路を合成する口径ｄ2を求める。  　       ", kParallelGroup),
    entry<v::split_parallel, kSplitParallelIn, kSplitParallelOut>(
        Conversions, 2, "parallel-split", nullptr,
        "    [ 2 ]  口径ｄ1の管路をｎ本の並列管路に分解する口径ｄ2を求める。　     "),
    entry<v::split_count, kSplitCountIn, kSplitCountOut>(
        Conversions, 3, "parallel-count", nullptr,
        "    [ 3 ]  口径ｄ1の管路を口径ｄ2なる管路に分解する管路数ｎを求める。      "),
    entry<v::merge_two, kMergeTwoIn, kMergeTwoOut>(
        Conversions, 4, "two-pipes", nullptr,
        "    [ 4 ]  口径ｄ1と口径ｄ2の管路を合成する口径Ｄを求める。              "),
    entry<v::length_for_diameter, kLengthForDiameterIn, kLengthForDiameterOut>(
        Conversions, 5, "length-equivalent", nullptr,
        "    [ 5 ]  口径ｄ1、延長Ｌ1の管路を口径ｄ2にした延長Ｌ2を求める。        ", kLengthGroup),
    entry<v::diameter_for_length, kDiameterForLengthIn, kDiameterForLengthOut>(
        Conversions, 6, "length-diameter", nullptr,
        "    [ 6 ]  口径ｄ1、延長Ｌ1の管路を延長Ｌ2にした口径ｄ2を求める。        "),
    entry<v::head_loss_for_diameter, kHeadLossForDiameterIn, kHeadLossForDiameterOut>(
        Conversions, 7, "head-loss-equivalent", nullptr,
        "    [ 7 ]  口径ｄ1、損失水頭ｈ1の管路を口径ｄ2にした損失水頭ｈ2を求める。", kHeadLossGroup),
    entry<v::diameter_for_head_loss, kDiameterForHeadLossIn, kDiameterForHeadLossOut>(
        Conversions, 8, "head-loss-diameter", nullptr,
        "    [ 8 ]  口径ｄ1、損失水頭ｈ1の管路を損失水頭ｈ2にした口径ｄ2を求める。"),
    entry<v::flow_for_diameter, kFlowForDiameterIn, kFlowForDiameterOut>(
        Conversions, 9, "flow-equivalent", nullptr,
        "    [ 9 ]  口径ｄ1、流量Ｑ1の管路を口径ｄ2にした流量Ｑ2を求める。        ", kFlowGroup),
    entry<v::diameter_for_flow, kDiameterForFlowIn, kDiameterForFlowOut>(
        Conversions, 10, "flow-diameter", nullptr,
        "    [ 10]  口径ｄ1、流量Ｑ1の管路を流量Ｑ2にした口径ｄ2を求める。        "),
};

}  // namespace

// The span views the static table, so it and the addresses of its rows stay valid for the whole
// run.
std::span<const ScreenEntry> screens() { return kScreens; }

// Numbers restart on each menu, so both fields must match: 10 finds flow-diameter under
// Conversions and nothing under Main.
const ScreenEntry* on_menu(MenuPlace menu, int number) {
    const auto* it = std::find_if(std::begin(kScreens), std::end(kScreens),
                                  [&](const ScreenEntry& e) { return e.menu == menu && e.number == number; });
    return it == std::end(kScreens) ? nullptr : it;
}

const CalcScreen& screen_on(MenuPlace menu, int number) {
    const ScreenEntry* e = on_menu(menu, number);
    // This test must come before the accessor is called through e. Any menu other than Main gets
    // the conversion wording.
    if (e == nullptr)
        throw std::out_of_range(menu == MenuPlace::Main ? "no formula screen of that number"
                                                        : "no conversion of that number");
    // The accessor is called through plain_screen, which hands the typed screen back as a
    // CalcScreen. digits_view finds a row by comparing this object's address, so an accessor must
    // return the same object on every call.
    return e->screen();
}

// The whole name is compared, case included, so "HW-Flow" and the prefix "hw" both find nothing.
// calc_command turns that nullptr into a message and exit status 2.
const ScreenEntry* by_name(std::string_view name) {
    const auto* it =
        std::find_if(std::begin(kScreens), std::end(kScreens), [&](const ScreenEntry& e) { return name == e.name; });
    return it == std::end(kScreens) ? nullptr : it;
}

}  // namespace veldor::registry
