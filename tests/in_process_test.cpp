// The in-process run stands in for the built program: for the same keys it
// gives the same dumps, printed text and exit status as VELDOR's headless
// mode. The screen tests that run in process rely on this.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace {

using veldor::e2e::fkey;

TEST(InProcess, SameDumpsPaperAndStatusAsTheHeadlessProgram) {
    const std::string scripts[] = {
        "",                                                            // the end of input at the menu
        "1\n1\n0.3\n3\n0.005\n4\n120\n7\n9\n10\n10\n",                 // compute, print, farewell
        "N\n" + fkey(4),                                               // about screen, end of input at its wait
        "N\n公式\nx\n7\n1\n0.3\n2\n0.2\n7\n9\n" + fkey(5) + "10\n",     // about, a conversion, back
        "1\n1\n1e30\n3\n1\n4\n1e30\n7\n",                              // the error report (status 1)
        "3\n" + fkey(7) + "\r\n\x1b[A\xe3\x81\x82\n\x1b" "5" "\x08\x7f\n",  // CR LF, a cursor key, Esc-digit
        "6\n7\n" + fkey(10) + "Ｎ\n,\n\x14\x14" + fkey(10),            // Weston's guard pause, Ctrl-T twice
    };
    for (const std::string& keys : scripts) {
        SCOPED_TRACE(keys);
        const auto there = veldor::e2e::run("veldor", keys);
        const auto here = veldor::e2e::run_here(keys);
        EXPECT_EQ(here.status, there.status);
        EXPECT_EQ(here.dumps, there.dumps);
        EXPECT_EQ(here.printed, there.printed);
    }
}

}  // namespace
