// The nineteen screens of VELDOR in one table: for each, its name on the
// command line, its place and line on one of the two menus, its key label
// on the main menu, the screen itself and its quantities with their
// meanings and units. The menus, the command line and its list read this
// table; a new screen is one row here and one file.
//
// Each row is built from the screen's accessor and the lists of its
// conditions and results, all typed by the screen's quantity enum: a row
// that lists a quantity of another screen does not compile.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "calculators/calculators.h"
#include "catalogue/dimension.h"
#include "conversions/conversion_screens.h"
#include "screen_kit/calc_screen.h"

namespace veldor::registry {

// A quantity of a screen: its ASCII symbol (as on the command line), its
// meaning (UTF-8, the screen's legend), what it measures, the unit the
// screen shows it in (ASCII, as on the command line; "" where it has none)
// and its index in the screen's Values. The formula takes the value in that
// unit: Tokyo's D is in cm, whatever the other screens do.
struct QuantityInfo {
    const char* symbol = "";
    const char* meaning = "";
    Dimension dimension = Dimension::Coefficient;
    const char* unit = "";
    int index = 0;
};

template <ScreenQuantity E>
struct QuantityOf {
    E quantity;
    const char* symbol;
    const char* meaning;
    Dimension dimension;
    const char* unit;
};
template <ScreenQuantity E>
constexpr QuantityInfo untyped(const QuantityOf<E>& q) {
    return {q.symbol, q.meaning, q.dimension, q.unit, index(q.quantity)};
}

enum class MenuPlace : std::uint8_t { Main, Conversions };

struct ScreenEntry {
    const char* name = "";  // on the command line
    MenuPlace menu = MenuPlace::Main;
    int number = 0;                   // its choice on that menu: 1-9, 1-10
    const char* key_label = nullptr;  // main menu: the string of its key; the conversions are chosen by number
    const char* menu_line = "";       // its line on the menu (UTF-8)
    const char* group = nullptr;      // conversion menu: the heading of the group it opens
    const CalcScreen& (*screen)() = nullptr;
    std::span<const QuantityInfo> conditions{};
    std::span<const QuantityInfo> results{};
};

namespace detail {

template <typename Accessor>
struct QuantityOfScreen;
template <ScreenQuantity E>
struct QuantityOfScreen<const ScreenOf<E>& (*)()> {
    using type = E;
};

template <auto accessor>
const CalcScreen& plain_screen() {
    return accessor();
}

}  // namespace detail

// A row: the screen's accessor and its conditions and results, which must
// be lists of the screen's own quantities.
template <auto accessor, const auto& conditions, const auto& results>
constexpr ScreenEntry entry(MenuPlace menu, int number, const char* name, const char* key_label, const char* menu_line,
                            const char* group = nullptr) {
    using E = typename detail::QuantityOfScreen<decltype(accessor)>::type;
    static_assert(std::is_same_v<std::remove_cvref_t<decltype(conditions[0])>, QuantityOf<E>>,
                  "the conditions must be quantities of the screen");
    static_assert(std::is_same_v<std::remove_cvref_t<decltype(results[0])>, QuantityOf<E>>,
                  "the results must be quantities of the screen");
    return {name,
            menu,
            number,
            key_label,
            menu_line,
            group,
            &detail::plain_screen<accessor>,
            kUntyped<conditions>,
            kUntyped<results>};
}

// Every screen, the main menu's in its order, then the conversion menu's.
std::span<const ScreenEntry> screens();

// The screen of choice `number` on `menu`; nullptr when there is none.
const ScreenEntry* on_menu(MenuPlace menu, int number);

// The screen of choice `number` on `menu` (main 1-9, conversions 1-10);
// std::out_of_range when there is none.
const CalcScreen& screen_on(MenuPlace menu, int number);

// The screen of a command-line name; nullptr when there is none.
const ScreenEntry* by_name(std::string_view name);

}  // namespace veldor::registry
