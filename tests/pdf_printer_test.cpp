// Printing to a PDF: the built programs with VELDOR_PRINTER=*.pdf, the PDF
// read back with poppler's tools and checked with qpdf.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "program_kit/printer_setting.h"

namespace veldor {
namespace {

using e2e::enter;
using e2e::fkey;
using e2e::Options;

// ===== Tools =====

// Continuous integration installs every tool these tests need: there, a
// missing one is a failure, never a skip.
bool in_ci() {
    const char* ci = std::getenv("VELDOR_CI");
    return ci != nullptr && *ci != '\0';
}

std::string missing_tools() {
#ifndef VELDOR_HAVE_PDF_WRITER
    return "veldor-pdf (not built: no cairo or pango)";
#else
    for (const char* tool : {"pdftotext", "pdffonts", "pdfinfo", "qpdf"}) {
        if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0) return tool;
    }
    return {};
#endif
}

#define NEED_PDF_TOOLS()                                                             \
    do {                                                                             \
        const std::string missing = missing_tools();                                 \
        if (!missing.empty()) {                                                      \
            if (in_ci()) FAIL() << "missing in continuous integration: " << missing; \
            GTEST_SKIP() << "missing: " << missing;                                  \
        }                                                                            \
    } while (0)

struct Output {
    int status = -1;
    std::string out;
};

Output capture(const std::string& command) {
    Output o;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return o;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) o.out.append(buf, n);
    o.status = ::pclose(p);
    return o;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// ===== Text as the PDF gives it back =====

// The PDF keeps each character at its column; its text comes back with
// one blank wherever the line has blanks (half- or full-width), so lines
// are compared with their blanks so taken.
std::string blanks_as_one(const std::string& line) {
    static const std::string wide_blank = "\u3000";
    std::string s;
    bool blank = false;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ' || line.compare(i, wide_blank.size(), wide_blank) == 0) {
            i += line[i] == ' ' ? 1 : wide_blank.size();
            blank = true;
            continue;
        }
        if (blank && !s.empty()) s += ' ';
        blank = false;
        s += line[i++];
    }
    return s;
}

// The words of a line, split at blanks.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::vector<std::string> lines_of_text(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = blanks_as_one(line);
        if (!line.empty()) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

struct Page {
    std::string heading;
    std::vector<std::string> lines;
};

std::vector<Page> pages_of(const std::string& pdf) {
    const Output text = capture("pdftotext -raw -enc UTF-8 " + quoted(pdf) + " -");
    EXPECT_EQ(text.status, 0) << text.out;
    std::vector<Page> pages;
    std::size_t at = 0;
    while (at < text.out.size()) {
        std::size_t end = text.out.find('\f', at);
        if (end == std::string::npos) end = text.out.size();
        std::vector<std::string> lines = lines_of_text(text.out.substr(at, end - at));
        at = end + 1;
        if (lines.empty()) continue;
        Page p{lines.front(), {}};
        p.lines.assign(lines.begin() + 1, lines.end());
        pages.push_back(std::move(p));
    }
    return pages;
}

std::vector<std::string> body_of(const std::vector<Page>& pages) {
    std::vector<std::string> all;
    for (const Page& p : pages) all.insert(all.end(), p.lines.begin(), p.lines.end());
    return all;
}

std::string minute_now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// ===== Keys =====

// The Weston screen: full-width text, the fraction bars, a value too wide
// for its field; printed once with D, once more after a new D.
const std::string kWeston = "6\n" + enter(1, "0.3") + enter(2, "0.05") + enter(5, "120") + "7\n";
const std::string kWestonAgain = enter(1, "0.25") + "7\n";
const std::string kPrint = fkey(9);
const std::string kOut = fkey(10) + fkey(10);

// MIRTAS, a Manning table of `rows` rows on the printer.
std::string printed_table(int rows) {
    return "1\n0.3\n3\n0.001\n4\n" + std::to_string(rows) + "\n5\n0.000001\n6\n0.013\n9\nMANN\nx";
}

Options pdf_options(std::map<std::string, std::string> env = {}) {
    env.emplace("VELDOR_PRINTER", "sheet.pdf");
    return Options{.env = env, .dir = {}};
}

const std::string kVeldorLocation = "[No line number]  module=VELDOR   at address ";

// ===== Jobs =====

TEST(PdfPrinter, EachJobOnItsOwnPagesWithTheTextOfTheTextFile) {
    NEED_PDF_TOOLS();
    struct Case {
        const char* name;
        std::string program;
        std::string keys;
        std::size_t jobs;
        std::size_t pages;
    };
    const Case cases[] = {
        {"one job", "veldor", kWeston + kPrint + kOut, 1, 1},
        {"two jobs", "veldor", kWeston + kPrint + kWestonAgain + kPrint + kOut, 2, 2},
        // 150 rows and the table's head: four pages of one job
        {"a job over pages", "mirtas", printed_table(150), 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const e2e::Run text = e2e::run(c.program, c.keys);
        ASSERT_EQ(text.status, 0) << text.errors;
        ASSERT_FALSE(text.printed.empty());

        const std::string before = minute_now();
        const e2e::Run pdf = e2e::run(c.program, c.keys, pdf_options());
        const std::string after = minute_now();
        ASSERT_EQ(pdf.status, 0) << pdf.errors;
        EXPECT_EQ(pdf.errors, "");
        // The same screens, whatever the printer.
        EXPECT_EQ(pdf.dumps, text.dumps);
        const std::string file = pdf.dir + "/sheet.pdf";
        EXPECT_FALSE(std::ifstream(pdf.dir + "/veldor-printer.txt").good());

        const std::vector<Page> pages = pages_of(file);
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_EQ(body_of(pages), lines_of_text(text.printed));

        // The heading: the program's title, the job's date and time, the
        // page's number of all.
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(pages[i].heading);
            const std::vector<std::string> w = words_of(pages[i].heading);
            ASSERT_EQ(w.size(), 7u);
            EXPECT_EQ(w[0], c.program);
            EXPECT_EQ(w[1], "1.0");
            const std::string when = w[2] + " " + w[3];
            EXPECT_EQ(when.size(), before.size());
            EXPECT_GE(when, before);
            EXPECT_LE(when, after);
            EXPECT_EQ(w[4], std::to_string(i + 1));
            EXPECT_EQ(w[5], "/");
            EXPECT_EQ(w[6], std::to_string(pages.size()));
        }
        if (c.jobs == 2) {
            // the second job starts a page with the first line of its block
            EXPECT_EQ(pages[1].lines.front(), pages[0].lines.front());
            EXPECT_NE(pages[1].lines, pages[0].lines);
        }

        // The font's glyphs are in the file, and the file is sound.
        const Output fonts = capture("pdffonts " + quoted(file));
        std::string line_of_fonts;
        EXPECT_EQ(fonts.status, 0);
        // name, type (3 words), encoding, embedded, subset, Unicode map, object
        std::vector<std::string> font;
        for (std::istringstream lines(fonts.out); std::getline(lines, line_of_fonts);) {
            if (line_of_fonts.find("+NotoSansMonoCJKjp-Regular ") != std::string::npos) font = words_of(line_of_fonts);
        }
        ASSERT_GE(font.size(), 8u) << fonts.out;
        EXPECT_EQ(font[1] + " " + font[2] + " " + font[3], "CID Type 0C");
        EXPECT_EQ(font[5] + font[6] + font[7], "yesyesyes") << "embedded, subset, with its Unicode map";
        const Output check = capture("qpdf --check " + quoted(file));
        EXPECT_EQ(check.status, 0) << check.out;
        const Output info = capture("pdfinfo " + quoted(file));
        EXPECT_NE(info.out.find("A4"), std::string::npos) << info.out;
    }
}

// veldor hands over to mirtas and mirtas back to veldor: one session, its
// jobs in one PDF, each with its program's title.
TEST(PdfPrinter, TheSessionGoesOnAcrossTheHandOver) {
    NEED_PDF_TOOLS();
    const std::string keys =
        kWeston + kPrint + fkey(10) + "8\n" + fkey(5) + printed_table(3) + fkey(10) + kWeston + kPrint + kOut;
    const e2e::Run text = e2e::run("veldor", keys);
    ASSERT_EQ(text.status, 0) << text.errors;
    const e2e::Run pdf = e2e::run("veldor", keys, pdf_options());
    ASSERT_EQ(pdf.status, 0) << pdf.errors;
    ASSERT_EQ(pdf.dumps, text.dumps);
    const std::vector<Page> pages = pages_of(pdf.dir + "/sheet.pdf");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(body_of(pages), lines_of_text(text.printed));
    const char* titles[] = {"veldor", "mirtas", "veldor"};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(words_of(pages[i].heading).at(0), titles[i]) << pages[i].heading;
}

// A descriptor named in the variable that is not a handed-over session is
// left alone: here the keyboard, which must still give every key.
TEST(PdfPrinter, ASessionVariableOfAnotherDescriptorIsIgnored) {
    NEED_PDF_TOOLS();
    const e2e::Run r = e2e::run("veldor", kWeston + kPrint + kOut, pdf_options({{"VELDOR_PDF_SESSION", "0"}}));
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(pages_of(r.dir + "/sheet.pdf").size(), 1u);
}

// The fraction bar and the full-width text come back as printed.
TEST(PdfPrinter, FractionBarsAndFullWidthText) {
    NEED_PDF_TOOLS();
    const e2e::Run pdf = e2e::run("veldor", kWeston + kPrint + kOut, pdf_options());
    ASSERT_EQ(pdf.status, 0) << pdf.errors;
    const std::vector<std::string> body = body_of(pages_of(pdf.dir + "/sheet.pdf"));
    const std::vector<std::string> want = {
        "Ｗｅｓｔｏｎ 式より管の摩擦損出水頭ｈを求める。",
        "ｈ ＝（0.0126 + ───────────）× ── × ───",
    };
    for (const std::string& line : want) {
        EXPECT_NE(std::find(body.begin(), body.end(), line), body.end()) << line;
    }
}

// Which settings name a PDF, and which file.
TEST(PdfPrinter, TheSettingNamesAPdf) {
    struct Case {
        const char* printer;
        const char* format;
        bool pdf;
        std::string target;
    };
    const Case cases[] = {
        {"sheet.pdf", nullptr, true, "sheet.pdf"},
        {"/x/SHEET.PDF", nullptr, true, "/x/SHEET.PDF"},
        {"sheet.pdf", "text", false, "sheet.pdf"},
        {"sheet.txt", "pdf", true, "sheet.txt"},
        {nullptr, "pdf", true, kDefaultPdfFile},
        {"", "pdf", true, kDefaultPdfFile},
        {nullptr, nullptr, false, kDefaultPrinterFile},
        {".pdf", nullptr, true, ".pdf"},
        {"pdf", nullptr, false, "pdf"},
        {"|lp x.pdf", nullptr, false, "|lp x.pdf"},
        {"|lp", "pdf", true, "|lp"},  // refused at the job: a PDF goes to a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer != nullptr ? c.printer : "(unset)") + " " +
                     (c.format != nullptr ? c.format : "(unset)"));
        const PrinterSetting s = printer_setting(c.printer, nullptr, c.format, "/w/veldor-pdf");
        EXPECT_EQ(s.pdf, c.pdf);
        EXPECT_EQ(s.target, c.target);
        EXPECT_EQ(s.pdf_writer, "/w/veldor-pdf");
    }
}

// ===== Faults =====

// A writer that runs the real one the first time; the second time it
// writes half a PDF into its file, says so, and then either fails or waits
// to be ended.
std::string faulty_writer(const std::string& dir, const std::string& second) {
    const std::string path = dir + "/writer.sh";
    std::ofstream(path) << "#!/bin/sh\n"
                        << "cd '" << dir << "'\n"
                        << "if [ ! -e ran ]; then : > ran; exec '" << e2e::default_bin_dir()
                        << "/veldor-pdf' \"$@\"; fi\n"
                        << "printf '%%PDF-1.5 half' > \"$2\"\n"
                        << "echo $PPID > program.pid; echo $$ > writer.pid\n"
                        << second << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

void expect_one_sound_job(const std::string& dir, const std::string& printed) {
    const std::string file = dir + "/sheet.pdf";
    const Output check = capture("qpdf --check " + quoted(file));
    EXPECT_EQ(check.status, 0) << check.out;
    const std::vector<Page> pages = pages_of(file);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].lines, lines_of_text(printed));
}

TEST(PdfPrinter, AJobThatFailsLeavesTheOneBefore) {
    NEED_PDF_TOOLS();
    const e2e::Run text = e2e::run("veldor", kWeston + kPrint + kOut);
    const std::string dir = e2e::scratch_dir();
    const std::string writer = faulty_writer(dir, "echo 'veldor-pdf: broken' >&2; exit 1");
    Options o = pdf_options({{"VELDOR_PDF_WRITER", writer}});
    o.dir = dir;
    // the input ends at the report's wait for a key
    const e2e::Run r = e2e::run("veldor", kWeston + kPrint + kWestonAgain + kPrint, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_GE(e2e::report_dump(r, "デバイスが異常です(ERR=25)", kVeldorLocation), 0);
    EXPECT_EQ(r.errors, "veldor: printer file \"sheet.pdf\": PDF writer \"" + writer +
                            "\" exited with status 1: veldor-pdf: broken\n");
    expect_one_sound_job(dir, text.printed);
    // no temporary file is left beside it
    const Output left = capture("ls -A " + quoted(dir) + " | grep -c '^\\.sheet\\.pdf\\.' || true");
    EXPECT_EQ(left.out, "0\n");
}

// Ended by a signal while the second job's PDF is being written: the file
// is the whole PDF of the first job.
TEST(PdfPrinter, ASignalInTheMiddleOfAJobLeavesTheJobsBefore) {
    NEED_PDF_TOOLS();
    const e2e::Run text = e2e::run("veldor", kWeston + kPrint + kOut);
    const std::string dir = e2e::scratch_dir();
    const std::string writer = faulty_writer(dir, ": > started; exec sleep 600");
    Options o = pdf_options({{"VELDOR_PDF_WRITER", writer}});
    o.dir = dir;
    e2e::Run r;
    std::thread program([&] { r = e2e::run("veldor", kWeston + kPrint + kWestonAgain + kPrint + kOut, o); });
    bool started = false;
    for (int i = 0; i < 1200 && !started; ++i) {  // 60 s at most
        started = std::ifstream(dir + "/started").good();
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    pid_t pid = -1, writer_pid = -1;
    std::ifstream(dir + "/program.pid") >> pid;
    std::ifstream(dir + "/writer.pid") >> writer_pid;
    if (started && pid > 0) ::kill(pid, SIGTERM);
    program.join();
    if (writer_pid > 0) ::kill(writer_pid, SIGKILL);
    ASSERT_TRUE(started);
    EXPECT_EQ(r.status, 128 + SIGTERM);
    expect_one_sound_job(dir, text.printed);
}

TEST(PdfPrinter, NoWriterOrNoFontIsAPrinterError) {
    NEED_PDF_TOOLS();
    const std::string no_fonts = e2e::scratch_dir() + "/fonts.conf";
    std::ofstream(no_fonts) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const std::string alone = e2e::dir_with_programs({"veldor"});
    struct Case {
        const char* name;
        Options options;
        std::string told;
    };
    const Case cases[] = {
        {"the writer named is not there", pdf_options({{"VELDOR_PDF_WRITER", "/nonexistent/veldor-pdf"}}),
         "printer file \"sheet.pdf\": PDF writer \"/nonexistent/veldor-pdf\" (VELDOR_PDF_WRITER): No such file or "
         "directory\n"},
        {"no writer beside the program or on PATH",
         Options{.bin_dir = alone, .env = {{"VELDOR_PRINTER", "sheet.pdf"}, {"PATH", "/nonexistent"}}, .dir = {}},
         "printer file \"sheet.pdf\": the PDF writer veldor-pdf is not installed: not in " + alone +
             " nor on PATH (or name it in VELDOR_PDF_WRITER)\n"},
        {"no font", pdf_options({{"FONTCONFIG_FILE", no_fonts}}),
         "printer file \"sheet.pdf\": veldor-pdf: font \"Noto Sans Mono CJK JP\" is not installed"},
        {"a directory that is not there", Options{.env = {{"VELDOR_PRINTER", "/nonexistent/sheet.pdf"}}, .dir = {}},
         "printer file \"/nonexistent/sheet.pdf\": /nonexistent: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const e2e::Run r = e2e::run("veldor", kWeston + kPrint, c.options);
        EXPECT_EQ(r.status, 1);
        EXPECT_GE(e2e::report_dump(r, "デバイスが準備されていません(ERR=68)", kVeldorLocation), 0);
        EXPECT_EQ(r.errors.rfind("veldor: " + c.told, 0), 0u) << r.errors;
        EXPECT_FALSE(std::ifstream(r.dir + "/sheet.pdf").good());
    }
}

// The writer on its own: what it refuses, each with its status and one
// line on standard error.
TEST(PdfPrinter, TheWriterRefusesWhatItCannotPrint) {
    NEED_PDF_TOOLS();
    const std::string dir = e2e::scratch_dir();
    const std::string writer = quoted(e2e::default_bin_dir() + "/veldor-pdf");
    const std::string job = "printf '\\fveldor 1.0\\t2027-01-04 10:00\\nQ\\r\\n' | ";
    struct Case {
        const char* name;
        std::string command;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {"no file named", job + writer, 2, "usage: veldor-pdf [--font FAMILY] [--] FILE < jobs\n"},
        {"two files", job + writer + " a.pdf b.pdf", 2, "usage: veldor-pdf [--font FAMILY] [--] FILE < jobs\n"},
        {"no job", "printf 'Q\\r\\n' | " + writer + " out.pdf", 2, "veldor-pdf: standard input holds no print job\n"},
        {"a font not installed", job + writer + " --font 'No Such Font' out.pdf", 3,
         "veldor-pdf: font \"No Such Font\" is not installed (fontconfig offers \""},
        {"a file that cannot be made", job + writer + " -- /nonexistent/out.pdf", 1,
         "veldor-pdf: /nonexistent/out.pdf: No such file or directory\n"},
        {"a full disk", job + writer + " /dev/full", 4, "veldor-pdf: /dev/full: No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Output o = capture("cd " + quoted(dir) + " && " + c.command);
        EXPECT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == c.status) << o.status << ": " << o.out;
        EXPECT_EQ(o.out.rfind(c.said, 0), 0u) << o.out;
    }
    // and a name starting with a dash, after "--"
    const Output dash = capture("cd " + quoted(dir) + " && " + job + writer + " -- -x.pdf && pdfinfo -- -x.pdf");
    EXPECT_EQ(dash.status, 0) << dash.out;
}

// More printed text than a PDF here takes is paper run out; the file
// keeps what was printed before.
TEST(PdfPrinter, ATableTooLongForAPdfIsOutOfPaper) {
    NEED_PDF_TOOLS();
    const std::string dir = e2e::scratch_dir();
    Options o = pdf_options();
    o.dir = dir;
    // a small table first, then one beyond the limit; the input ends at the report's wait
    std::string keys = printed_table(3) + "\n" + printed_table(100000);
    keys.pop_back();
    const e2e::Run r = e2e::run("mirtas", keys, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_GE(e2e::report_dump(r, "用紙がありません(ERR=27)", "[No line number]  module=MIRTAS   at address "), 0);
    EXPECT_EQ(r.errors.rfind("mirtas: printer file \"sheet.pdf\": the PDF of a session takes at most 4 MiB", 0), 0u)
        << r.errors;
    const e2e::Run small = e2e::run("mirtas", printed_table(3));
    expect_one_sound_job(dir, small.printed);
}

}  // namespace
}  // namespace veldor
