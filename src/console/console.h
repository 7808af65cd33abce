// The console services of both programs: screen output, function keys and
// their label line, the typing queue, prompted line input, the printer, the
// start of the other program, the end of the program and the error trap.
//
// The console is a pure model driven through a Backend: given the same keys
// it produces the same grid, printer stream and results.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/error.h"
#include "console/history.h"
#include "console/key_labels.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/single.h"
#include "console/using_format.h"

namespace veldor {

// Where the running program is, for the location line of the error report
// ("at address SSSS:OOOO", both in hexadecimal): a segment naming the
// screen and an offset naming the step within it.
//
// Segments (each screen's `id`):
//   0000        none yet: before the first menu, or just after
//               reset_variables (which sets the place back to 0000:0000)
//   0010        VELDOR main menu
//   0031-0039   the nine formula screens in main-menu order: HW flow (Q),
//               diameter (D), gradient (I, h), coefficient (C), velocity
//               (V), Weston, Tokyo, Manning, Kutter
//   0040        the conversion menu
//   0041-004A   conversions 1 to 10 in the conversion menu's order
//   0050        MIRTAS input screen
// Offsets:
//   0000        drawing the screen or reading its selection line (a menu
//               stays at 0000 throughout; the screen it opens sets its own)
//   0001-000A   acting on function key 1 to 10 of a formula, conversion or
//               input screen: reading its value, computing, clearing,
//               printing, writing the gradient table
struct Place {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

// Starts another program in place of the running one (exec). Returns only
// when the start failed, with the error number.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Checks that the program can be started; raises its error if not.
    virtual void check(std::string_view name) = 0;
    // Replaces the process, giving the new program `args` as its
    // arguments; returns the error number if that failed.
    virtual int replace(std::string_view name, std::span<const std::string> args) = 0;
};

class Console {
public:
    // program_name: as the location line names it ("VELDOR", "MIRTAS").
    Console(Backend& backend, Printer::Opener printer, ProgramStarter& starter, std::string program_name);

    // ----- screen -----
    void set_colour(int index) { screen_.set_colour(index); }
    void clear_screen();
    void put_text(std::string_view sjis);
    void put_line(std::string_view sjis = {});
    void put_field(std::string_view image, std::span<const Single> values);
    void put_field_line(std::string_view image, std::span<const Single> values);
    void put_field(std::string_view image, std::initializer_list<Single> values) { put_field(image, as_span(values)); }
    void put_field_line(std::string_view image, std::initializer_list<Single> values) {
        put_field_line(image, as_span(values));
    }
    void put_field_line(const UsingImage& image, std::span<const Single> values);

    // ----- function keys -----
    void define_key(int number, std::string_view sjis);
    // The ten keys at once, as a screen sets up its table: the label line
    // is drawn once for the set, as ten define_key calls would leave it.
    void define_keys(std::span<const std::string, 10> sjis);
    void show_key_labels(bool on);

    // ----- input -----
    std::string read_line(std::string_view prompt);
    Single read_number(std::string_view prompt);
    // The same for a condition that remembers its values: Up and Down at
    // the prompt bring back the values typed at `condition` before (the
    // newest first, then older; Down goes back towards the line being
    // typed), to be edited and entered. A value entered is remembered.
    Single read_number(std::string_view prompt, std::string_view condition);
    // Where remembered values outlive the run; until one is set, they are
    // kept for the run only.
    void set_history_store(HistoryStore& store) { history_ = &store; }
    std::string poll_key();
    // Waits for any key. A function key gives only the first byte of its
    // string here; the rest stays typed for the next prompt.
    void wait_for_key();

    // ----- the view over the screen -----
    // While a view is set, Ctrl-E at a prompt has it write over the screen
    // (by the output calls above), then waits for any key, which it takes:
    // the screen is then back exactly as it was and the prompt goes on.
    // An empty view: Ctrl-E does nothing. Returns the view set before.
    std::function<void(Console&)> set_view(std::function<void(Console&)> view) {
        return std::exchange(view_, std::move(view));
    }

    // ----- printer -----
    Printer& printer() { return printer_; }

    // ----- program -----
    [[noreturn]] void start_program(std::string_view name, std::span<const std::string> args = {});
    [[noreturn]] void end_program(int status = 0);
    // The error report: message and location line, then the end (status 1).
    [[noreturn]] void report_error(const Error& e);
    // The same report for an error the screen survives, the cause of a
    // printer fault on one more line, then a wait for any key. Input that
    // ends during the wait ends the program with status 1: the failure
    // was the last thing that happened.
    void report_error_and_wait(const Error& e);
    // The cause under the last report (empty when it had none), for the
    // line on standard error when the program ends at it.
    const std::string& report_cause() const { return report_cause_; }
    // Runs a program's body to its end and gives its exit status. The
    // programs dispatch their errors themselves; one that still gets here
    // ends the program with the error report.
    int run_program(const std::function<void(Console&)>& body);
    void reset_variables();
    void trap_errors() { trap_armed_ = true; }
    // An error reached the program's top level: true when the trap takes
    // it (the handler then runs with its flag set), false when it must be
    // reported.
    bool take_trap();
    // True when an error now would be taken by the trap.
    bool trap_waiting() const { return trap_armed_ && !handler_running_; }
    void set_place(Place p) { place_ = p; }

    // The guard pause after a zero-divisor message.
    void pause();
    // How many pauses there have been: a compute that paused stopped at
    // its guard and computed nothing.
    std::uint64_t pauses() const { return pauses_; }

    // A gradient table was written whole: told to the backend.
    void table_written(const WrittenTable& table) { backend_.table_written(table); }

    // Where the fields written from now on stand (row, first column,
    // width), in the order written, until fields_shown; the form that wrote
    // them then tells the backend which quantity each one shows.
    struct FieldMark {
        int row;
        int col;
        int width;
    };
    void mark_fields();
    std::span<const FieldMark> field_marks() const { return field_marks_; }
    void fields_shown(std::uint16_t screen_id, std::span<const FieldSpot> fields, Computed computed = Computed::Not);

    // ----- for tests and backends -----
    const Screen& screen() const { return screen_; }
    const SoftKeys& soft_keys() const { return keys_; }
    std::string location_line() const;

private:
    struct Keystroke;  // one keystroke of line input
    Keystroke next_keystroke();
    std::string take_line(const std::vector<std::string>* recall = nullptr);
    void show_view();
    void draw_key_labels();
    bool set_key(std::size_t k, std::string_view s);
    void enqueue(int key_number);

    Backend& backend_;
    Screen screen_;
    SoftKeys keys_;
    // Whether the label line shows keys_ as they stand, and in which colour
    // it was drawn (nothing but draw_key_labels paints that line; whatever
    // changes keys_ clears the flag).
    bool labels_drawn_ = false;
    int drawn_colour_ = -1;
    std::deque<unsigned char> typing_;
    Printer printer_;
    ProgramStarter& starter_;
    std::string program_name_;
    bool trap_armed_ = false;
    bool handler_running_ = false;
    Place place_;
    std::uint64_t pauses_ = 0;
    int end_status_ = 0;  // the status when the input ends
    std::string report_cause_;
    void write_report(const Error& e);
    std::string field_text_;  // a line of fields, its buffer kept from line to line
    MemoryHistoryStore run_history_;
    HistoryStore* history_ = &run_history_;
    std::function<void(Console&)> view_;
    bool marking_fields_ = false;
    bool fields_told_ = false;  // the backend holds a list of fields not yet withdrawn
    std::vector<FieldMark> field_marks_;
};

}  // namespace veldor
