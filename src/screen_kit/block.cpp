/*
 * Carries out a block, a list of steps holding fixed texts and indexes into a table of values, on
 * the console or on the printer through one template, so that both get the same content from the
 * same steps. It also makes key strings from labels and matches a selection against a label or its
 * number. Labels and step texts pass through sjis::lit before they are written, compared or
 * measured.
 */
#include "screen_kit/block.h"

#include <array>
#include <charconv>
#include <string>
#include <tuple>

#include "console/sjis.h"

namespace veldor {

namespace {

// The console and the printer take the same calls; only the console has
// colours.
struct ScreenTarget {
    Console& con;
    void set_colour(int c) { con.set_colour(c); }
    void put_text(std::string_view s) { con.put_text(s); }
    void put_line(std::string_view s) { con.put_line(s); }
    void put_field(std::string_view i, std::span<const Single> v) { con.put_field(i, v); }
    void put_field_line(std::string_view i, std::span<const Single> v) { con.put_field_line(i, v); }
};

struct PrinterTarget {
    Printer& p;
    // Dropping the colour here lets write_steps set colours without asking which target it has.
    void set_colour(int) {}
    void put_text(std::string_view s) { p.put_text(s); }
    void put_line(std::string_view s) { p.put_line(s); }
    void put_field(std::string_view i, std::span<const Single> v) { p.put_field(i, v); }
    void put_field_line(std::string_view i, std::span<const Single> v) { p.put_field_line(i, v); }
};

template <typename Target>
void write_field(Target& t, const Step& o, const Values& v, bool end_line) {
    std::array<Single, std::tuple_size_v<decltype(o.q)>> values{};
    std::size_t n = 0;
    // A negative index is an unused place and is skipped, the values closing up: with -1 first and
    // 4 next, v[4] becomes values[0]. The array has one slot per index, so n cannot pass its end.
    for (const std::int8_t q : o.q)
        if (q >= 0) values[n++] = v[static_cast<std::size_t>(q)];
    const std::span<const Single> given(values.data(), n);
    if (end_line)
        t.put_field_line(sjis::lit(o.text), given);
    else
        t.put_field(sjis::lit(o.text), given);
}

template <typename Target>
void write_steps(Target t, Block block, const Values& v) {
    for (const Step& o : block) {
        switch (o.op) {
            case Op::Colour: t.set_colour(o.count); break;
            case Op::Text: t.put_text(sjis::lit(o.text)); break;
            case Op::Line: t.put_line(sjis::lit(o.text)); break;
            case Op::Blanks: t.put_line(std::string(static_cast<std::size_t>(o.count), ' ')); break;
            case Op::Field: write_field(t, o, v, false); break;
            case Op::FieldLine: write_field(t, o, v, true); break;
            // The text comes out in the colour in force, the value in colour 7, and colour 3 stays
            // set for the steps that follow. Exactly one call ends the line: the unit's when there
            // is one, otherwise the field's. q[0] is used without a test for a negative index, so
            // a condition must name a value.
            case Op::Condition: {
                t.put_text(sjis::lit(o.text));
                t.set_colour(7);
                const Single q = v[static_cast<std::size_t>(o.q[0])];
                if (o.unit != nullptr) {
                    t.put_field(sjis::lit(o.image), std::span(&q, 1));
                    t.set_colour(3);
                    t.put_line(sjis::lit(o.unit));
                } else {
                    t.put_field_line(sjis::lit(o.image), std::span(&q, 1));
                    t.set_colour(3);
                }
                break;
            }
        }
    }
}

}  // namespace

namespace {
std::string label_key_string(const char* label) {
    const std::string& s = sjis::lit(label);
    // An empty label gives an empty string, not a lone carriage return.
    return s.empty() ? std::string() : s + "\r";
}
}  // namespace

void define_label_key(Console& con, int k, const char* label) { con.define_key(k, label_key_string(label)); }

void define_label_keys(Console& con, std::span<const char* const, 10> labels) {
    std::array<std::string, 10> strings;
    for (std::size_t k = 0; k < strings.size(); ++k) strings[k] = label_key_string(labels[k]);
    con.define_keys(strings);
}

bool names_key(std::string_view selection, const char* label, int number) {
    if (label != nullptr && selection == sjis::lit(label)) return true;
    // Zero means the label has no number, so a selection of "0" matches only a label that reads
    // so.
    if (number == 0) return false;
    char digits[12];
    // to_chars writes no terminating null, so the length comes from its end pointer. The digits
    // must match exactly: for number 7, "7" is taken and "07" is not.
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return selection == std::string_view(digits, static_cast<std::size_t>(end - digits));
}

void draw_block(Console& con, Block block, const Values& v) { write_steps(ScreenTarget{con}, block, v); }

void print_block(Printer& printer, Block block, const Values& v) { write_steps(PrinterTarget{printer}, block, v); }

int literal_width(const Step& o) {
    switch (o.op) {
        case Op::Blanks: return o.count;
        case Op::Colour: return 0;
        // Only the fixed text counts: a field's values, and a condition's image and unit, are left
        // out of the width.
        default: return sjis::width(sjis::lit(o.text));
    }
}

}  // namespace veldor
