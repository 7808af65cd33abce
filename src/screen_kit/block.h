// Drawn and printed blocks as tables.
//
// A screen writes its heading, formula, legend, conditions and results as a
// list of steps: colour changes, texts, lines and number fields. The
// same kind of list is the printed block, sent to the printer with the
// colour steps left out. Texts are written in the tables as UTF-8, exactly
// as they appear, and handed to the console in Shift-JIS.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"
#include "console/single.h"
#include "screen_kit/quantity.h"

namespace veldor {

enum class Op : std::uint8_t {
    Colour,     // set_colour
    Text,       // put_text
    Line,       // put_line
    Blanks,     // put_line of `count` blanks
    Field,      // put_field with up to four quantities
    FieldLine,  // put_field_line
    Condition,  // a condition line: label, value in colour 7, unit (see below)
};

// One step of a block, of any screen: what the loop, the printer and the
// table checks read. The plain builders below (colour, text, line, blanks)
// give one; a step that names quantities is built as a QuantityStep of its
// screen and held in a StepOf that screen.
struct Step {
    Op op = Op::Line;
    const char* text = "";
    std::array<std::int8_t, 4> q{-1, -1, -1, -1};
    int count = 0;               // colour index, or number of blanks
    const char* image = "";      // Condition: the field image
    const char* unit = nullptr;  // Condition: unit text written after the value
};

// A step that writes quantities of the screen whose enum is E.
template <ScreenQuantity E>
struct QuantityStep {
    Step step;
};

// A step of a block of the screen whose quantities are E: a plain step or
// one of its own quantities; one of another screen does not convert.
template <ScreenQuantity E>
struct StepOf {
    Step step;
    constexpr StepOf(Step s) : step(s) {}                  // NOLINT(google-explicit-constructor)
    constexpr StepOf(QuantityStep<E> s) : step(s.step) {}  // NOLINT(google-explicit-constructor)
};
template <ScreenQuantity E>
constexpr Step untyped(const StepOf<E>& s) {
    return s.step;
}

constexpr Step colour(int index) { return {Op::Colour, "", {-1, -1, -1, -1}, index}; }
constexpr Step text(const char* t) { return {Op::Text, t}; }
constexpr Step line(const char* t = "") { return {Op::Line, t}; }
constexpr Step blanks(int n) { return {Op::Blanks, "", {-1, -1, -1, -1}, n}; }

// A field of up to four quantities, all of the same screen.
template <ScreenQuantity E, std::same_as<E>... More>
requires(sizeof...(More) < 4) constexpr QuantityStep<E> field(const char* image, E a, More... more) {
    QuantityStep<E> s{{Op::Field, image}};
    std::size_t i = 0;
    for (const E q : {a, more...}) s.step.q[i++] = static_cast<std::int8_t>(index(q));
    return s;
}
template <ScreenQuantity E, std::same_as<E>... More>
requires(sizeof...(More) < 4) constexpr QuantityStep<E> field_line(const char* image, E a, More... more) {
    QuantityStep<E> s = field(image, a, more...);
    s.step.op = Op::FieldLine;
    return s;
}
// A condition line. On the screen: the label, colour 7, the value through
// its image, colour 3; then the unit and the line end, or the line end
// straight after the value when there is no unit. On paper the same without
// the colours.
template <ScreenQuantity E>
constexpr QuantityStep<E> condition(const char* label, const char* image, E q, const char* unit = nullptr) {
    return {{Op::Condition, label, {static_cast<std::int8_t>(index(q)), -1, -1, -1}, 0, image, unit}};
}

using Block = std::span<const Step>;

// Defines function key k as label k followed by a carriage return, so that
// pressing the key types the label and ends the line; an empty label gives
// a key that types nothing. Labels are UTF-8 as written in the tables.
void define_label_key(Console& con, int k, const char* label);
void define_label_keys(Console& con, std::span<const char* const, 10> labels);

// Whether a typed selection line names a key or a menu choice: it is the
// label (UTF-8 as written in the tables; nullptr: not chosen by a text), or
// the number in ASCII digits (0: not chosen by a number). Every screen and
// menu asks this one question of its table.
bool names_key(std::string_view selection, const char* label, int number);

// Writes a block on the screen.
void draw_block(Console& con, Block block, const Values& v);

// Writes a block on the printer.
void print_block(Printer& printer, Block block, const Values& v);

// The display width of the line a block step writes up to its line end,
// for checking the tables against the widths they must have.
int literal_width(const Step& step);

}  // namespace veldor
