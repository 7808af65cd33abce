// The quantities of a screen, typed by the screen.
//
// Each screen names its quantities in an enum class of its own; every table
// of the screen (keys, drawn and printed blocks, guards, cleared list,
// formula) takes only that enum, so a quantity of another screen in a
// screen's table is a type error, not a wrong number on the screen. The
// loop that runs the screens sees the quantities as plain indices into the
// screen's Values, which the tables are turned into once, at compile time.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "console/single.h"

namespace veldor {

// The quantities of a screen, by index.
using Values = std::array<Single, 16>;

// A screen's own quantity enum: scoped, so that it never becomes a number
// by accident.
template <typename E>
concept ScreenQuantity = std::is_enum_v<E> && !std::is_convertible_v<E, int>;

template <ScreenQuantity E>
constexpr int index(E q) {
    return static_cast<int>(static_cast<std::underlying_type_t<E>>(q));
}

// A screen's Values seen through its quantities.
template <ScreenQuantity E>
class ValuesOf {
public:
    constexpr explicit ValuesOf(Values& values) : values_(values) {}
    Single& operator[](E q) { return values_[static_cast<std::size_t>(index(q))]; }
    Single operator[](E q) const { return values_[static_cast<std::size_t>(index(q))]; }

private:
    Values& values_;
};

// ----- typed tables to the loop's plain ones -----

// A list of a screen's quantities (the cleared list) as indices.
template <ScreenQuantity E>
constexpr int untyped(E q) {
    return index(q);
}

// A typed table as the plain array the loop reads: kUntyped<kTable>. Each
// element type provides untyped(element).
template <const auto& table>
inline constexpr auto kUntyped = [] {
    using Plain = decltype(untyped(table[0]));
    std::array<Plain, std::size(table)> plain{};
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = untyped(table[i]);
    return plain;
}();

// A formula written over a screen's own quantities, as the loop calls it.
template <ScreenQuantity E, void (*formula)(ValuesOf<E>)>
void untyped_formula(Values& v) {
    formula(ValuesOf<E>(v));
}

}  // namespace veldor
