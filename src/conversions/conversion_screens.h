// The ten equivalent-pipe conversions of the conversion menu, each a
// CalcScreen run by the shared loop.
//
// A conversion screen differs from a formula screen only in its data: it
// keeps the conversion menu's key strings and defines key 4 alone
// (KeySetup::OnlyKey4), its condition keys are typed as "1" to "3", keys 4
// to 6 lead straight back to the main menu, and it has its own prompt.
#pragma once

#include <cstdint>
#include <type_traits>

#include "console/console.h"
#include "screen_kit/calc_screen.h"

namespace veldor {

namespace conversions {

// ----- what the ten screens share -----

// The string that each conversion screen gives key 4 on every pass.
inline constexpr const char* kBackLabel = "前画面";

// Keys 4 to 6: only the label "前画面" selects them; "4" to "6" typed do
// nothing.
constexpr CalcKey back_key() { return {kBackLabel, KeyAction::Back, nullptr, -1, false}; }
// Key 3 of the two-condition screens: the menu's string "3" selects nothing.
constexpr CalcKey idle_key(const char* label) { return {label, KeyAction::None}; }

// The key table of a conversion screen: its keys 1 to 3, then "前画面" on
// keys 4 to 6 and the four standard keys, the same on all ten screens.
template <ScreenQuantity E>
constexpr KeysOf<E> conversion_keys(QuantityKey<E> key1, std::type_identity_t<KeyOf<E>> key2,
                                    std::type_identity_t<KeyOf<E>> key3) {
    return {key1, key2, key3, back_key(), back_key(), back_key(), compute_key(), clear_key(), print_key(), exit_key()};
}

// Selection prompts: conversion 1, conversion 4, and all the others.
inline constexpr const char* kPromptOr = "        番号または、ファンクションキーを選択　　";
inline constexpr const char* kPromptAndShort = "        番号及びファンクションキーを選択　";
inline constexpr const char* kPromptAnd = "        番号及びファンクションキーを選択　　";

// ----- the ten conversions, by their menu number -----

// Each conversion's quantities, in the order of its Values.
enum class MergeParallelQuantity : std::uint8_t { d1, d2, n };
enum class SplitParallelQuantity : std::uint8_t { d1, d2, n };
enum class SplitCountQuantity : std::uint8_t { d1, d2, n };
enum class MergeTwoQuantity : std::uint8_t { d1, d2, D };
enum class LengthForDiameterQuantity : std::uint8_t { d1, d2, L1, L2 };
enum class DiameterForLengthQuantity : std::uint8_t { d1, d2, L1, L2 };
enum class HeadLossForDiameterQuantity : std::uint8_t { d1, d2, h1, h2 };
enum class DiameterForHeadLossQuantity : std::uint8_t { d1, d2, h1, h2 };
enum class FlowForDiameterQuantity : std::uint8_t { d1, d2, Q1, Q2 };
enum class DiameterForFlowQuantity : std::uint8_t { d1, d2, Q1, Q2 };

const ScreenOf<MergeParallelQuantity>& merge_parallel();                // 1: d2 of n merged pipes of d1
const ScreenOf<SplitParallelQuantity>& split_parallel();                // 2: d2 of each of n pipes split from d1
const ScreenOf<SplitCountQuantity>& split_count();                      // 3: n pipes of d2 split from d1
const ScreenOf<MergeTwoQuantity>& merge_two();                          // 4: D merged from d1 and d2
const ScreenOf<LengthForDiameterQuantity>& length_for_diameter();       // 5: L2 of d2 for L1 of d1
const ScreenOf<DiameterForLengthQuantity>& diameter_for_length();       // 6: d2 of L2 for L1 of d1
const ScreenOf<HeadLossForDiameterQuantity>& head_loss_for_diameter();  // 7: h2 of d2 for h1 of d1
const ScreenOf<DiameterForHeadLossQuantity>& diameter_for_head_loss();  // 8: d2 of h2 for h1 of d1
const ScreenOf<FlowForDiameterQuantity>& flow_for_diameter();           // 9: Q2 of d2 for Q1 of d1
const ScreenOf<DiameterForFlowQuantity>& diameter_for_flow();           // 10: d2 of Q2 for Q1 of d1

}  // namespace conversions

}  // namespace veldor
