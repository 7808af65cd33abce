#include "mirtas/mirtas.h"

#include "console/safe_text.h"
#include "console/sjis.h"
#include "mirtas/gradient_table.h"
#include "screen_kit/handed_values.h"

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

bool MirtasStart::read(std::span<const std::string> args, std::string* why) {
    for (const std::string& arg : args) {
        const std::size_t eq = arg.find('=');
        std::size_t which = kNames.size();
        if (eq != std::string::npos) {
            for (std::size_t i = 0; i < kNames.size(); ++i)
                if (arg.compare(0, eq, kNames[i]) == 0) which = i;
        }
        std::optional<Single> value;
        if (which < kNames.size()) value = read_handed_value(std::string_view(arg).substr(eq + 1));
        if (!value) {
            if (why != nullptr) *why = "unknown argument \"" + shown_safely(arg, 200) + "\"";
            return false;
        }
        // The last of two would win silently: a typing slip, refused.
        if (values[which]) {
            if (why != nullptr) *why = std::string(kNames[which]) + " given twice";
            return false;
        }
        values[which] = value;
    }
    return true;
}

void mirtas_program(Console& con, const MirtasStart& start) {
    using namespace gradient_table;
    try {
        // The first arming is removed at once by the reset, as in VELDOR.
        con.trap_errors();
        con.reset_variables();
        con.put_line("\f");
        Values v{};
        ValuesOf<Quantity> q(v);
        q[Quantity::p] = kStartPitch;
        q[Quantity::k] = kStartCount;
        constexpr Quantity kStarted[] = {Quantity::D, Quantity::I0, Quantity::k, Quantity::p,
                                         Quantity::n};  // in the order of MirtasStart::kNames
        for (std::size_t i = 0; i < start.values.size(); ++i)
            if (start.values[i]) q[kStarted[i]] = *start.values[i];
        enter_screen(con, input_screen(), v);
        leave(con);
    } catch (const Error& e) {
        if (!con.take_trap()) con.report_error(e);
        error_handler(con);
    }
}

}  // namespace veldor
