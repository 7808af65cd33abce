#include "screen_kit/calc_screen.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "console/sjis.h"

namespace veldor {

namespace {

// ===== The four hooks, from the tables =====

// The columns (0-based, from the image's start) and widths of the number
// places of a field image, in order: runs of #, with their point, commas
// and exponent marks. In Shift-JIS a character's bytes are its columns.
struct NumberPlace {
    int col;
    int width;
};
int number_places(std::string_view image, std::array<NumberPlace, 4>& places) {
    int n = 0;
    bool in_run = false;
    for (std::size_t i = 0; i < image.size();) {
        const std::size_t size = sjis::char_size(image, i);
        const char c = image[i];
        const bool starts = c == '#' || (c == '.' && i + 1 < image.size() && image[i + 1] == '#');
        const bool goes_on = in_run && (c == '#' || c == '.' || c == ',' || c == '^');
        if (size == 1 && (starts || goes_on)) {
            if (!in_run) {
                if (n == static_cast<int>(places.size())) return n;
                places[static_cast<std::size_t>(n++)] = {static_cast<int>(i), 0};
                in_run = true;
            }
            ++places[static_cast<std::size_t>(n - 1)].width;
        } else {
            in_run = false;
        }
        i += size;
    }
    return n;
}

// Tells the console which quantity each field of the body shows, where:
// the fields were written in the order of the body's field steps.
void tell_fields(Console& con, const CalcScreen& s, const Values& v, Computed computed) {
    const std::span<const Console::FieldMark> marks = con.field_marks();
    std::vector<FieldSpot> spots;
    std::size_t m = 0;
    for (const Step& o : s.body) {
        if (o.op != Op::Field && o.op != Op::FieldLine && o.op != Op::Condition) continue;
        if (m == marks.size()) return con.fields_shown(s.id, {}, computed);
        const Console::FieldMark mark = marks[m++];
        const std::string_view image = sjis::lit(o.op == Op::Condition ? o.image : o.text);
        std::array<NumberPlace, 4> places{};
        const int n = number_places(image, places);
        const int image_width = static_cast<int>(image.size());
        for (std::size_t k = 0; k < o.q.size() && o.q[k] >= 0; ++k) {
            const int q = o.q[k];
            FieldSpot spot{mark.row, mark.col, mark.width, q, v[static_cast<std::size_t>(q)]};
            // A field wider than its image (a value too big for it) is
            // shown whole for its one quantity, or not at all.
            if (mark.width == image_width && static_cast<int>(k) < n) {
                spot.col = mark.col + places[k].col;
                spot.width = places[k].width;
            } else if (o.q[1] >= 0 || mark.width == 0) {
                continue;
            }
            spots.push_back(spot);
        }
    }
    con.fields_shown(s.id, spots, computed);
}

void draw_body(Console& con, const CalcScreen& s, Values& v, Computed computed) {
    if (s.draw_body != nullptr) return s.draw_body(con, s, v);
    con.mark_fields();
    draw_block(con, s.body, v);
    tell_fields(con, s, v, computed);
}

void compute(Console& con, const CalcScreen& s, Values& v) {
    if (s.compute != nullptr) return s.compute(con, s, v);
    switch (s.shape) {
        case ComputeShape::Plain: s.formula(v); break;
        case ComputeShape::Marked:
            con.set_colour(30);
            s.formula(v);
            con.set_colour(3);
            break;
        case ComputeShape::Guarded:
            if (zero_divisor_guard(con, s.guards, v)) return;
            con.set_colour(3);
            s.formula(v);
            break;
    }
}

void clear_values(Console& con, const CalcScreen& s, Values& v) {
    if (s.clear_values != nullptr) return s.clear_values(con, s, v);
    for (int q : s.cleared) v[static_cast<std::size_t>(q)] = Single();
}

// One press of the print key is one print job. Results outside their
// formula's range go to paper with the message under them.
void print_block(Console& con, const CalcScreen& s, Values& v, const char* out_of_range) {
    if (s.print_block != nullptr)
        s.print_block(con, s, v);
    else
        print_block(con.printer(), s.printed, v);
    if (out_of_range != nullptr) con.printer().put_line(sjis::lit(out_of_range));
    con.printer().end_job();
}

// ===== One pass: keys and drawing =====

void set_up_keys(Console& con, const CalcScreen& s) {
    std::array<const char*, 10> labels{};
    for (std::size_t k = 0; k < labels.size(); ++k) labels[k] = s.keys[k].label;
    define_label_keys(con, labels);
    con.show_key_labels(true);
}

// The key that a selection line selects, if any: its label, or its number
// in ASCII digits where the key is selected by number too.
const CalcKey* selected_key(const CalcScreen& s, std::string_view selection, int& number) {
    for (int k = 1; k <= 10; ++k) {
        const CalcKey& key = s.keys[static_cast<std::size_t>(k - 1)];
        if (key.action != KeyAction::None && names_key(selection, key.label, key.by_number ? k : 0)) {
            number = k;
            return &key;
        }
    }
    return nullptr;
}

}  // namespace

bool zero_divisor_guard(Console& con, std::span<const Guard> guards, const Values& v) {
    con.set_colour(30);
    const Guard* g = first_zero_guard(guards, v);
    if (g == nullptr) return false;
    con.put_line(sjis::lit(g->message));
    con.pause();
    return true;
}

void out_of_range_message(Console& con, const char* message) {
    con.set_colour(30);
    con.put_line(sjis::lit(message));
    con.pause();
}

namespace {

// What an action left to survive: the values and the reminder's state
// from before it, so that a failed action changes nothing.
struct Before {
    Values values;
    bool stale;
    const char* out_of_range;
};

// An error of a compute, a table row or the printer: the report, a key,
// and the screen again as it was before the action. A job that a failing
// row left open ends first, so the rows before it reach the printer at
// once, and the next print opens the printer afresh.
void survive(Console& con, const Error& e) {
    std::optional<Error> late;
    try {
        con.printer().end_job();
    } catch (const Error& fault) {
        late = fault;
    }
    con.report_error_and_wait(e);
    if (late) con.report_error_and_wait(*late);
}

}  // namespace

std::string remembered_as(const CalcScreen& s, int key_number) {
    char name[16];
    std::snprintf(name, sizeof name, "%04X.F%d", s.id, key_number);
    return name;
}

namespace {

// The view set on the console while the screen runs, and the one before
// it back when the screen is left, however it is left.
class ViewWhileRunning {
public:
    ViewWhileRunning(Console& con, const CalcScreen& s, const Values& v, DigitsView view)
        : con_(con),
          before_(con.set_view(view == nullptr ? std::function<void(Console&)>()
                                               : [&s, &v, view](Console& c) { view(c, s, v); })) {}
    ~ViewWhileRunning() { con_.set_view(std::move(before_)); }
    ViewWhileRunning(const ViewWhileRunning&) = delete;
    ViewWhileRunning& operator=(const ViewWhileRunning&) = delete;

private:
    Console& con_;
    std::function<void(Console&)> before_;
};

}  // namespace

Outcome enter_screen(Console& con, const CalcScreen& s, Values& v, DigitsView view) {
    const ViewWhileRunning viewing(con, s, v, view);
    // A condition entered since the last compute or clear: the results on
    // the screen are not the condition's, and the reminder blinks.
    bool stale = false;
    // The message of results outside their formula's range, from the last
    // compute until the next compute or clear: what a print adds to them.
    const char* out_of_range = nullptr;
    Computed computed = Computed::Not;  // told with the form drawn after a compute
    for (;;) {
        con.set_place({s.id, 0});
        if (s.key_setup == KeySetup::OnlyKey4) {
            define_label_key(con, 4, s.key4);
            con.put_line("\f");
        } else {
            con.put_line("\f");
            con.set_colour(3);
            set_up_keys(con, s);
        }
        draw_body(con, s, v, computed);
        computed = Computed::Not;
        con.set_colour(stale && s.shows_results ? kReminderColour + kBlinking : kReminderColour);
        con.put_line(sjis::lit(kReminderLine));
        con.set_colour(6);
        const std::string selection = con.read_line(sjis::lit(s.prompt));
        con.set_colour(3);

        int number = 0;
        const CalcKey* key = selected_key(s, selection, number);
        if (key == nullptr) continue;
        con.set_place({s.id, static_cast<std::uint16_t>(number)});
        const Before before{v, stale, out_of_range};
        try {
            switch (key->action) {
                case KeyAction::Condition:
                    v[static_cast<std::size_t>(key->quantity)] =
                        con.read_number(sjis::lit(key->prompt), remembered_as(s, number));
                    stale = true;  // the same value again too: the user meant a change
                    break;
                case KeyAction::Compute: {
                    const std::uint64_t pauses = con.pauses();
                    compute(con, s, v);
                    // A guard's message (and its pause) computed nothing.
                    if (con.pauses() == pauses) {
                        stale = false;
                        out_of_range = s.out_of_range != nullptr ? s.out_of_range(v) : nullptr;
                        if (out_of_range != nullptr) out_of_range_message(con, out_of_range);
                    }
                    computed = con.pauses() == pauses ? Computed::Ok : Computed::Guard;
                    break;
                }
                case KeyAction::Clear:
                    clear_values(con, s, v);
                    stale = false;
                    out_of_range = nullptr;
                    break;
                case KeyAction::Print: print_block(con, s, v, out_of_range); break;
                case KeyAction::Exit: con.show_key_labels(false); return Outcome::Exit;
                case KeyAction::Back:
                    con.clear_screen();
                    con.reset_variables();
                    return Outcome::ToMainMenu;
                case KeyAction::Special:
                    if (s.special != nullptr) {
                        if (auto outcome = s.special(con, s, v, key->special)) return *outcome;
                    }
                    break;
                case KeyAction::None: break;
            }
        } catch (const Error& e) {
            // An armed trap is the hand-over's: a failed start goes to its
            // handler as it always has.
            if (con.trap_waiting()) throw;
            v = before.values;
            stale = before.stale;
            out_of_range = before.out_of_range;
            if (key->action == KeyAction::Compute) computed = Computed::Error;
            survive(con, e);
        }
    }
}

}  // namespace veldor
