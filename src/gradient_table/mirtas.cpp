#include "gradient_table/mirtas.h"

#include "console/sjis.h"
#include "gradient_table/gradient_table.h"

namespace veldor {

namespace {

// A failed start of VELDOR at the end: the farewell in colour 20, the
// guard's pause so that it is seen, the end. There is no way back to the
// input screen.
[[noreturn]] void error_handler(Console& con) {
    con.set_colour(20);
    con.put_line(sjis::lit(" 　　終了します。"));
    con.put_line(sjis::lit("     おつかれさま。。。。。。"));
    con.pause();
    con.end_program();
}

// Key 10 has hidden the key labels; the farewell in colour 3, then VELDOR
// in place of this program, which begins at its own start-up. The trap is
// armed just before, so that only a failed start reaches the handler.
[[noreturn]] void leave(Console& con) {
    con.put_line();
    con.put_line(sjis::lit("　　　　　おつかれさま。。。  "));
    con.trap_errors();
    con.start_program("VELDOR");  // returns only by raising the start's error
}

}  // namespace

void Mirtas::run(Console& con) {
    using namespace gradient_table;
    try {
        // The first arming is removed at once by the reset, as in VELDOR.
        con.trap_errors();
        con.reset_variables();
        con.put_line("\f");
        Values v{};
        ValuesOf<gradient_table::Quantity> start(v);
        start[gradient_table::Quantity::p] = kStartPitch;
        start[gradient_table::Quantity::k] = kStartCount;
        veldor::run(con, input_screen(), v);
        leave(con);
    } catch (const Error& e) {
        if (!con.take_trap()) con.report_error(e);
        error_handler(con);
    }
}

}  // namespace veldor
