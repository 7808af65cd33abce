// The in-process run stands in for the built program: for the same keys it
// gives the same dumps, printed text and exit status as the headless mode
// of VELDOR and MIRTAS. The screen tests that run in process rely on this.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace {

using veldor::e2e::fkey;

TEST(InProcess, SameDumpsPaperAndStatusAsTheHeadlessProgram) {
    struct Script {
        const char* program;
        std::string keys;
    };
    const Script scripts[] = {
        // the end of input at the menu
        {"veldor", ""},
        // compute, print, farewell
        {"veldor", "1\n1\n0.3\n3\n0.005\n4\n120\n7\n9\n10\n10\n"},
        // about screen, end of input at its wait
        {"veldor", "N\n" + fkey(4)},
        // about, a conversion, back
        {"veldor", "N\n公式\nx\n7\n1\n0.3\n2\n0.2\n7\n9\n" + fkey(5) + "10\n"},
        // the error report (status 1)
        {"veldor", "1\n1\n1e30\n3\n1\n4\n1e30\n7\n"},
        // CR LF, a cursor key, Esc-digit
        {"veldor", "3\n" + fkey(7) +
                       "\r\n\x1b[A\xe3\x81\x82\n\x1b"
                       "5"
                       "\x08\x7f\n"},
        // Weston's guard pause, Ctrl-T twice
        {"veldor", "6\n7\n" + fkey(10) + "Ｎ\n,\n\x14\x14" + fkey(10)},
        // the full-digit view on a calculator and a conversion, closed by a
        // letter and by a function key
        {"veldor", "1\n1\n0.05\n3\n0.01\n4\n110\n7\n\x05x" + fkey(10) + "N\n9\n1\n0.1\n\x05" + fkey(7) + fkey(10)},
        // the start-up screen, then the end of input
        {"mirtas", ""},
        // a table on each side
        {"mirtas", "1\n0.2\n6\n0.013\n7\nMANN\nx9\nKUTT\n" + fkey(1)},
        // guards, then k too large
        {"mirtas", "7\nMANN\n4\n3e7\n1\n0.2\n6\n0.013\n3\n0.001\n7\nKUTT\n"},
        // the error report
        {"mirtas", "1\n0.2\n6\n0.013\n5\n-0.0625\n3\n1.5\n4\n40\n7\nKUTT\n"},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.keys);
        const auto there = veldor::e2e::run(s.program, s.keys);
        const auto here = veldor::e2e::run_here(s.program, s.keys);
        EXPECT_EQ(here.status, there.status);
        EXPECT_EQ(here.dumps, there.dumps);
        EXPECT_EQ(here.printed, there.printed);
    }
}

}  // namespace
