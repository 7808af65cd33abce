#include "gradient_table/mirtas.h"

#include "console/sjis.h"

namespace veldor {

namespace {

// A failed start of VELDOR at the end: the farewell in colour 20, the end.
[[noreturn]] void error_handler(Console& con) {
    con.set_colour(20);
    con.put_line(sjis::lit(" 　　終了します。"));
    con.put_line(sjis::lit("     おつかれさま。。。。。。"));
    con.end_program();
}

}  // namespace

// Until the input screen is built, the program starts and goes straight
// back to VELDOR.
void Mirtas::run(Console& con) {
    con.trap_errors();
    con.reset_variables();
    con.put_line("\f");
    try {
        con.show_key_labels(false);
        con.put_line();
        con.put_line(sjis::lit("　　　　　おつかれさま。。。  "));
        con.trap_errors();
        con.start_program("VELDOR");
    } catch (const Error& e) {
        if (!con.take_trap()) con.report_error(e);
        error_handler(con);
    }
}

}  // namespace veldor
