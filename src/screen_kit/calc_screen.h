// The calculator screen: one form that shows a formula, its conditions and
// its result, driven by the ten function keys.
//
// Every formula screen, the conversion screens and the input screen of the
// gradient table program are a CalcScreen: tables (keys, drawn lines,
// cleared quantities, printed block) and four hooks (draw_body, compute,
// clear_values, print_block) run by the one loop `run`. A hook left empty is
// done from the tables.
//
// Each pass of the loop draws the whole screen afresh, reads one selection
// line and acts on it: a condition key reads a number into its quantity,
// compute evaluates the formula, clear sets the listed quantities to 0,
// print writes the printed block, exit leaves. An error of an action (a
// formula's, a table row's, the printer's) shows its report and waits for
// a key; the next pass then draws the screen with the values from before
// the action.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "console/console.h"
#include "screen_kit/block.h"

namespace veldor {

inline constexpr const char* kReminderLine = "        （[Ｆ・７]計算キーは必ず押してください。）   ";
// The reminder is red; while a condition entered since the last compute
// or clear is waiting for the compute key, it blinks (the colour plus 16,
// as the console's blinking colours are).
inline constexpr int kReminderColour = 4;
inline constexpr int kBlinking = 16;
inline constexpr const char* kSelectionPrompt = "        10キー・ファンクションキーより選択  ";

enum class KeyAction : std::uint8_t {
    None,       // a blank key, or one that does nothing on this screen
    Condition,  // reads a number into its quantity
    Compute,
    Clear,
    Print,
    Exit,     // hides the key labels and leaves to the menu
    Back,     // clears the screen, resets every variable, leaves to the main menu
    Special,  // the screen's own action
};

struct CalcKey {
    const char* label = "";  // as typed by the key (without its carriage return); "" for a blank key
    KeyAction action = KeyAction::None;
    const char* prompt = nullptr;  // Condition: the prompt of read_number
    int quantity = -1;             // Condition: the quantity it fills
    bool by_number = true;         // also selected by its number typed in ASCII digits
    int special = 0;               // Special: which of the screen's own actions
};

constexpr CalcKey blank_key() { return {}; }

// A condition key of the screen whose quantities are E.
template <ScreenQuantity E>
struct QuantityKey {
    CalcKey key;
};
template <ScreenQuantity E>
constexpr QuantityKey<E> condition_key(const char* label, const char* prompt, E quantity) {
    return {{label, KeyAction::Condition, prompt, index(quantity)}};
}

// A key of the screen whose quantities are E: one of its condition keys or
// a key that fills no quantity.
template <ScreenQuantity E>
struct KeyOf {
    CalcKey key;
    constexpr KeyOf(CalcKey k) : key(k) {}             // NOLINT(google-explicit-constructor)
    constexpr KeyOf(QuantityKey<E> k) : key(k.key) {}  // NOLINT(google-explicit-constructor)
};
constexpr CalcKey compute_key() { return {"計算", KeyAction::Compute}; }
constexpr CalcKey clear_key() { return {"消去", KeyAction::Clear}; }
constexpr CalcKey print_key() { return {"印刷", KeyAction::Print}; }
constexpr CalcKey exit_key() { return {"終了", KeyAction::Exit}; }

// The ten keys of the formula screens that have nothing of their own on
// keys 7 to 10.
using KeyTable = std::array<CalcKey, 10>;
template <ScreenQuantity E>
using KeysOf = std::array<KeyOf<E>, 10>;
template <ScreenQuantity E>
constexpr KeyTable untyped(const KeysOf<E>& keys) {
    KeyTable plain{};
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = keys[i].key;
    return plain;
}

// A quantity tested for 0 before compute, with the message shown if it is.
struct Guard {
    int quantity;
    const char* message;
};
template <ScreenQuantity E>
struct GuardOf {
    E quantity;
    const char* message;
};
template <ScreenQuantity E>
constexpr Guard untyped(const GuardOf<E>& g) {
    return {index(g.quantity), g.message};
}

// How compute treats the colour and the zero-divisor guards:
// Plain: the formula only; Marked: colour 30 during the formula, then 3;
// Guarded: colour 30, the first guarded quantity that is 0 shows its
// message, pauses and computes nothing; otherwise colour 3 and the formula.
enum class ComputeShape : std::uint8_t { Plain, Marked, Guarded };

// How a pass sets up its keys. Own: every pass defines all ten key strings
// and shows the label line. OnlyKey4: the conversion screens, which keep
// the conversion menu's strings and define only key 4, before the form feed.
enum class KeySetup : std::uint8_t { Own, OnlyKey4 };

// How a screen ended.
enum class Outcome : std::uint8_t {
    Exit,        // the exit key: back to the menu the screen came from
    ToMainMenu,  // straight back to the main menu
};

struct CalcScreen;
using Hook = void (*)(Console&, const CalcScreen&, Values&);
// A screen's own action: returns how the screen ends, or nothing to go on.
using SpecialHook = std::optional<Outcome> (*)(Console&, const CalcScreen&, Values&, int which);

struct CalcScreen {
    std::uint16_t id = 0;  // names the screen on the error report's location line
    KeyTable keys{};
    Block body{};     // heading down to the last result line
    Block printed{};  // the printed block
    std::span<const int> cleared{};
    ComputeShape shape = ComputeShape::Plain;
    std::span<const Guard> guards{};
    void (*formula)(Values&) = nullptr;
    // A result the formula computed but that no pipe can have (Weston's
    // friction factor at or below 0): its message, in the guard's style,
    // or nullptr. Asked right after a formula that succeeded, so it may
    // redo the formula's steps without an error.
    const char* (*out_of_range)(const Values&) = nullptr;
    const char* prompt = kSelectionPrompt;
    KeySetup key_setup = KeySetup::Own;
    const char* key4 = nullptr;  // OnlyKey4: the string of key 4

    // Hooks; empty ones are done from the tables above.
    Hook draw_body = nullptr;
    Hook compute = nullptr;
    Hook clear_values = nullptr;
    Hook print_block = nullptr;
    SpecialHook special = nullptr;

    // Whether compute writes results onto this screen: then a condition
    // entered since the last compute or clear makes the reminder blink.
    // MIRTAS's input screen writes its tables below and keeps none.
    bool shows_results = true;
};

// A screen whose quantities are E: the accessor's type ties the screen to
// its quantities wherever it is listed with them.
template <ScreenQuantity E>
struct ScreenOf : CalcScreen {};

// The view of every digit that Ctrl-E shows over a screen: each condition
// and result with its name and units, which the catalogue of screens knows
// and this loop does not, so the caller that has it hands it in.
using DigitsView = void (*)(Console&, const CalcScreen&, const Values&);

// Runs the screen's loop until it is left. The values are the caller's so
// that a program can start a screen with values of its own. With a view,
// Ctrl-E at the screen's prompts shows it.
Outcome enter_screen(Console& con, const CalcScreen& screen, Values& values, DigitsView view = nullptr);

// The name under which a condition key's values are remembered: the
// screen's id and the key's number ("0031.F1"), the same in both programs
// and from one run to the next.
std::string remembered_as(const CalcScreen& screen, int key_number);

// The compute key's refusal: the first guard whose quantity is 0 in v, or
// nullptr when none is. The screens, the table's refusal and the command
// line all refuse by it.
inline const Guard* first_zero_guard(std::span<const Guard> guards, const Values& v) {
    for (const Guard& g : guards)
        if (v[static_cast<std::size_t>(g.quantity)] == Single()) return &g;
    return nullptr;
}

// The zero-divisor guard: colour 30, then the message of the first guarded
// quantity that is 0 and the pause. True when a message was shown. Shared
// with the screens that guard from their own hooks.
bool zero_divisor_guard(Console& con, std::span<const Guard> guards, const Values& v);

// A computed result outside its formula's range: the message where a
// guard's would stand, and the pause. The results are kept and shown.
void out_of_range_message(Console& con, const char* message);

}  // namespace veldor
