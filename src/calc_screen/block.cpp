/*
 * Turns a block, a run of Out entries, into output on the console or the printer. One template
 * walks the entries for both, through two thin adapters that offer the same calls, so a block
 * prints the same text it shows. Entries name their numbers by index into the Values passed
 * alongside, so the block itself holds no results.
 */
#include "calc_screen/block.h"

#include <initializer_list>
#include <string>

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
    void put_field(std::string_view i, std::initializer_list<Single> v) { con.put_field(i, v); }
    void put_field_line(std::string_view i, std::initializer_list<Single> v) { con.put_field_line(i, v); }
};

struct PrinterTarget {
    Printer& p;
    // Does nothing, but must exist because run sets colours on either target.
    void set_colour(int) {}
    void put_text(std::string_view s) { p.put_text(s); }
    void put_line(std::string_view s) { p.put_line(s); }
    void put_field(std::string_view i, std::initializer_list<Single> v) { p.put_field(i, v); }
    void put_field_line(std::string_view i, std::initializer_list<Single> v) { p.put_field_line(i, v); }
};

template <typename Target>
void write_field(Target& t, const Out& o, const Values& v, bool end_line) {
    const std::string& image = sjis::lit(o.text);
    auto at = [&](int k) { return v[static_cast<std::size_t>(o.q[static_cast<std::size_t>(k)])]; };
    // The highest slot that is not negative gives the count: q = {2, 0, -1, -1} gives 2. Slots
    // must be filled from the front, and q[0] must be valid even when alone, since at() casts
    // without a check.
    const int n = o.q[3] >= 0 ? 4 : o.q[2] >= 0 ? 3 : o.q[1] >= 0 ? 2 : 1;
    if (end_line) {
        if (n == 1) t.put_field_line(image, {at(0)});
        else if (n == 2) t.put_field_line(image, {at(0), at(1)});
        else if (n == 3) t.put_field_line(image, {at(0), at(1), at(2)});
        else t.put_field_line(image, {at(0), at(1), at(2), at(3)});
    } else {
        if (n == 1) t.put_field(image, {at(0)});
        else if (n == 2) t.put_field(image, {at(0), at(1)});
        else if (n == 3) t.put_field(image, {at(0), at(1), at(2)});
        else t.put_field(image, {at(0), at(1), at(2), at(3)});
    }
}

template <typename Target>
void run(Target t, Block block, const Values& v) {
    for (const Out& o : block) {
        switch (o.op) {
            case Op::Colour: t.set_colour(o.count); break;
            case Op::Text: t.put_text(sjis::lit(o.text)); break;
            case Op::Line: t.put_line(sjis::lit(o.text)); break;
            case Op::Blanks: t.put_line(std::string(static_cast<std::size_t>(o.count), ' ')); break;
            case Op::Field: write_field(t, o, v, false); break;
            case Op::FieldLine: write_field(t, o, v, true); break;
            // The value is drawn in colour 7, and both branches leave colour 3 set for the entries
            // that follow. With a unit, the unit's call ends the line instead of the value's.
            case Op::Condition: {
                t.put_text(sjis::lit(o.text));
                t.set_colour(7);
                const Single q = v[static_cast<std::size_t>(o.q[0])];
                if (o.unit != nullptr) {
                    t.put_field(sjis::lit(o.image), {q});
                    t.set_colour(3);
                    t.put_line(sjis::lit(o.unit));
                } else {
                    t.put_field_line(sjis::lit(o.image), {q});
                    t.set_colour(3);
                }
                break;
            }
        }
    }
}

}  // namespace

void draw_block(Console& con, Block block, const Values& v) { run(ScreenTarget{con}, block, v); }

void print_block(Printer& printer, Block block, const Values& v) { run(PrinterTarget{printer}, block, v); }

// For a Condition this counts the label in text only, not its image or unit; for a field it
// measures the image, not the formatted number.
int literal_width(const Out& o) {
    switch (o.op) {
        case Op::Blanks: return o.count;
        case Op::Colour: return 0;
        default: return sjis::width(sjis::lit(o.text));
    }
}

}  // namespace veldor
