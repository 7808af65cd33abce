// What a printer command says about its failure, as the user is shown it,
// and the printer setting as both editions read it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/error.h"
#include "console/safe_text.h"
#include "e2e_support.h"
#include "posix/printer_sink.h"
#include "program_kit/printer_setting.h"

namespace veldor {
namespace {

// ===== A line made safe =====

TEST(ShownSafely, ControlCharactersAreEscapedAndTextStays) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "lp: Error - no default destination available.", "lp: Error - no default destination available."},
        {"Japanese stays", "印刷できません", "印刷できません"},
        {"a title sequence", "\x1b]0;owned\x07rest", "\\x1b]0;owned\\x07rest"},
        {"colours", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"tab, CR, DEL", "a\tb\rc\x7f", "a\\x09b\\x0dc\\x7f"},
        {"C1 CSI in UTF-8",
         "x\xc2\x9b"
         "2J",
         "x\\u009b2J"},
        {"bidirectional override",
         "a\xe2\x80\xae"
         "b",
         "a\\u202eb"},
        {"a stray byte",
         "a\xff"
         "b",
         "a\\xffb"},
        {"a cut character", "ab\xe5\x8d", "ab\\xe5\\x8d"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown_safely(c.in, 300), c.out);
    }
}

TEST(ShownSafely, CutBetweenWholeCharactersAndEscapes) {
    // "印" is three bytes: 10 of them fill 30; at 31 or 32 the eleventh does not fit.
    std::string ten;
    for (int i = 0; i < 11; ++i) ten += "印";
    for (std::size_t longest : {30u, 31u, 32u}) EXPECT_EQ(shown_safely(ten, longest), ten.substr(0, 30)) << longest;
    // An escape is never cut either: "a\x1b" in 4 bytes is "a" alone.
    EXPECT_EQ(shown_safely("a\x1b", 4), "a");
    EXPECT_EQ(shown_safely("a\x1b", 5), "a\\x1b");
}

// ===== Through a failing command =====

TEST(PrinterCommandMessage, TheFirstLineOfItsErrorsIsShownSafely) {
    const std::string dir = e2e::scratch_dir();
    // 120 full-width characters (360 bytes) after a title sequence: cut to
    // 300 bytes on a character boundary.
    std::string japanese;
    for (int i = 0; i < 120; ++i) japanese += "紙";
    PrinterSetting setting{"|cat >/dev/null; printf '\\033]0;x\\007" + japanese + "\\n' >&2; exit 1"};
    PrinterNotes notes;
    std::unique_ptr<PrinterSink> sink = open_printer(setting, nullptr, &notes);
    sink->write("a line\r\n");
    try {
        sink->close();
        ADD_FAILURE() << "the command's status was not seen";
    } catch (const Error& e) {
        EXPECT_EQ(e.code, err::kDeviceFault);
        const std::string start = "printer command \"" + setting.command() + "\": exited with status 1: \\x1b]0;x\\x07";
        ASSERT_EQ(e.cause.rfind(start, 0), 0u) << e.cause;
        const std::string shown = e.cause.substr(start.size());
        // 300 bytes in all for the line: 12 of the escapes and "]0;x", the rest whole characters.
        EXPECT_EQ(shown, japanese.substr(0, (300 - 12) / 3 * 3));
    }
}

// ===== The setting =====

TEST(PrinterSettingReader, FileCommandDefaultAndEncoding) {
    struct Case {
        const char* printer;
        const char* encoding;
        std::string target;
        bool is_default;
        bool is_command;
        bool shift_jis;
    };
    const Case cases[] = {
        {nullptr, nullptr, kDefaultPrinterFile, true, false, false},
        {"", "", kDefaultPrinterFile, true, false, false},
        {"out.txt", "utf-8", "out.txt", false, false, false},
        {"|lp -d office", "shift_jis", "|lp -d office", false, true, true},
        {"/dev/lp0", "cp932", "/dev/lp0", false, false, true},
        {"x", "sjis", "x", false, false, true},
        {"x", "shift-jis", "x", false, false, true},
        {"x", "SJIS", "x", false, false, false},  // the words are taken as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer ? c.printer : "(unset)") + " / " + (c.encoding ? c.encoding : "(unset)"));
        const PrinterSetting s = printer_setting(c.printer, c.encoding);
        EXPECT_EQ(s.target, c.target);
        EXPECT_EQ(s.is_default, c.is_default);
        EXPECT_EQ(s.is_command(), c.is_command);
        EXPECT_EQ(s.shift_jis, c.shift_jis);
        EXPECT_EQ(s.command_wait_ms, kCommandWaitMs);
    }
    EXPECT_EQ(printer_setting("|lp -d office", nullptr).command(), "lp -d office");
}

}  // namespace
}  // namespace veldor
