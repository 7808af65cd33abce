// Faults end to end, through the headless mode: printers that cannot be
// opened, fill up or go away, the printer's encodings and commands, and bad
// bytes on the keyboard. The flow screen (main menu "1", key 9 prints) is
// the printing screen throughout.
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "e2e_support.h"

using veldor::e2e::fkey;
using veldor::e2e::lines_of;
using veldor::e2e::Options;
using Result = veldor::e2e::Run;  // "Run" is a member of every test
using veldor::e2e::read_file;
using veldor::e2e::run;
using veldor::e2e::scratch_dir;

namespace {

const std::string kFlow = "1\n";
const std::string kPrint = fkey(9);
const std::string kLocation = "[No line number]  module=VELDOR   at address ";

bool has_line(const std::string& dump, const std::string& line) {
    const std::vector<std::string> lines = lines_of(dump);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The flow screen's printed block with every value 0, printed once to the
// default printer file.
const std::string& one_block() {
    static const std::string block = [] {
        const Result r = run("veldor", kFlow + kPrint);
        return r.status == 0 ? r.printed : std::string();
    }();
    return block;
}

// The run ended with the error report of `message`: the message on a line
// of its own, the location line under it, status 1.
void expect_report(const Result& r, const std::string& message, const std::string& location = kLocation) {
    EXPECT_EQ(r.status, 1) << message;
    ASSERT_FALSE(r.dumps.empty());
    const std::vector<std::string> lines = lines_of(r.last());
    bool found = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == message) {
            found = true;
            EXPECT_EQ(lines[i + 1].rfind(location, 0), 0u) << lines[i + 1];
        }
    }
    EXPECT_TRUE(found) << "no line \"" << message << "\" in\n" << r.last();
}

// A directory holding a `program` that starts the built one with a file
// size limit, the limit signal ignored or left as it is: what a full disk
// does to a printer file, with no disk to fill. The screen dumps go through
// a pipe, which the limit does not touch; the program's status is handed on.
std::string limited(const std::string& program, const std::string& ulimit_blocks, bool ignore_signal) {
    const std::string dir = scratch_dir();
    const std::string script = dir + "/" + program;
    std::ofstream(script) << "#!/bin/sh\n"
                          << (ignore_signal ? "trap '' XFSZ\n" : "") << "{ (ulimit -f " << ulimit_blocks << "; exec '"
                          << VELDOR_BIN_DIR << "/" << program << "'); echo $? > .status; } | cat\n"
                          << "exit \"$(cat .status)\"\n";
    ::chmod(script.c_str(), 0755);
    return dir;
}

// The capacity of a pipe on this machine.
long pipe_capacity() {
    int fds[2];
    if (::pipe(fds) != 0) return 1 << 20;
    const long n = ::fcntl(fds[0], F_GETPIPE_SZ);
    ::close(fds[0]);
    ::close(fds[1]);
    return n > 0 ? n : 1 << 20;
}

// The one line on standard error that tells what failed: exactly one line,
// starting with `start`.
void expect_told(const Result& r, const std::string& start) {
    EXPECT_EQ(r.errors.rfind(start, 0), 0u) << "standard error: " << r.errors;
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
}

// ===== A long printed table, from MIRTAS =====

const std::string kMirtasLocation = "[No line number]  module=MIRTAS   at address ";

// The keys of MIRTAS for a Manning table of `rows` rows on the printer
// (D = 0.3, I0 = 0.001, p = 0.000001, n = 0.013), then the key for its wait.
std::string printed_table_keys(int rows) {
    return "1\n0.3\n3\n0.001\n4\n" + std::to_string(rows) + "\n5\n0.000001\n6\n0.013\n9\nMANN\nx";
}

constexpr int kTableRows = 20000;

// The whole table as a printer file holds it.
const std::string& whole_table() {
    static const std::string table = [] {
        const Result r = run("mirtas", printed_table_keys(kTableRows));
        return r.status == 0 ? r.printed : std::string();
    }();
    return table;
}

std::string utf8_to_cp932(const std::string& in) {
    iconv_t cd = ::iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(in.size() * 2, '\0');
    char* ip = const_cast<char*>(in.data());
    char* op = out.data();
    std::size_t il = in.size();
    std::size_t ol = out.size();
    const std::size_t rc = ::iconv(cd, &ip, &il, &op, &ol);
    ::iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) return {};
    out.resize(out.size() - ol);
    return out;
}

// ===== Printer faults =====

TEST(PrinterFaults, TargetThatCannotBeOpenedOrTakesNothing) {
    struct Case {
        std::string target;
        std::string message;
        std::string cause;
    };
    const Case cases[] = {
        {"/nonexistent/dir/file", "デバイスが準備されていません(ERR=68)", "No such file or directory"},
        {".", "デバイスが準備されていません(ERR=68)", "Is a directory"},  // a directory
        {"/dev/full", "用紙がありません(ERR=27)", "No space left on device"},
    };
    for (const Case& c : cases) {
        const Result r = run("veldor", kFlow + kPrint, Options{.env = {{"VELDOR_PRINTER", c.target}}, .dir = {}});
        expect_report(r, c.message);
        expect_told(r, "veldor: printer file \"" + c.target + "\": " + c.cause);
    }
}

// A FIFO that nobody reads would block the open for ever: it is a device
// that is not ready.
TEST(PrinterFaults, FifoWithoutReaderIsNotReady) {
    const std::string dir = scratch_dir();
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0644), 0);
    const Result r = run("veldor", kFlow + kPrint, Options{.env = {{"VELDOR_PRINTER", "fifo"}}, .dir = dir});
    expect_report(r, "デバイスが準備されていません(ERR=68)");
    expect_told(r, "veldor: printer file \"fifo\": nothing is reading it");
}

// The default file is never written through a symbolic link; a path the
// user names is taken as given, links and all.
TEST(PrinterFaults, DefaultFileIsNeverALink) {
    const std::string dir = scratch_dir();
    const std::string elsewhere = dir + "/elsewhere.txt";
    ASSERT_EQ(::symlink(elsewhere.c_str(), (dir + "/veldor-printer.txt").c_str()), 0);
    const Result r = run("veldor", kFlow + kPrint, Options{.env = {}, .dir = dir});
    expect_report(r, "デバイスが準備されていません(ERR=68)");
    expect_told(r, "veldor: printer file \"veldor-printer.txt\": is a symbolic link");
    EXPECT_EQ(::access(elsewhere.c_str(), F_OK), -1);

    ASSERT_FALSE(one_block().empty());
    const Result named =
        run("veldor", kFlow + kPrint, Options{.env = {{"VELDOR_PRINTER", "veldor-printer.txt"}}, .dir = dir});
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(read_file(elsewhere), one_block());
}

// A printer file that reaches the file size limit: error 27, and
// everything up to the byte that did not fit is on paper.
void expect_full_disk(bool signal_ignored) {
    ASSERT_FALSE(one_block().empty());
    // 128 blocks of the shell's ulimit are 64 or 128 KiB; 250 printed
    // blocks are more than either.
    constexpr int kPrints = 250;
    const std::string all = repeat(one_block(), kPrints);
    ASSERT_GT(all.size(), 128u * 1024u);
    // After the fault the prints go on (each F9 after a report is first its
    // key, then a print that meets the full disk again); then the screen
    // and the program are left as usual.
    const Result r = run(
        "veldor", kFlow + repeat(kPrint, kPrints) + fkey(10) + fkey(10),
        Options{
            .bin_dir = limited("veldor", "128", signal_ignored), .env = {{"VELDOR_PRINTER", "paper.txt"}}, .dir = {}});
    EXPECT_EQ(r.status, 0);
    const int at = veldor::e2e::report_dump(r, "用紙がありません(ERR=27)", kLocation);
    ASSERT_GE(at, 0);
    EXPECT_TRUE(has_line(r.dumps[static_cast<std::size_t>(at)], "printer file \"paper.txt\": File too large"));
    const std::string paper = read_file(r.dir + "/paper.txt");
    ASSERT_GE(paper.size(), 64 * one_block().size());
    EXPECT_LT(paper.size(), all.size());
    // What the first fault left: a prefix of the prints, cut back to its
    // last whole line. Each later job added the whole lines of the block
    // that still fitted, never a part of one.
    std::size_t same = 0;
    while (same < paper.size() && paper[same] == all[same]) ++same;
    EXPECT_GE(same, 64 * one_block().size());
    const std::size_t whole = paper.rfind("\r\n", same - 2) + 2;
    const std::string block = "\r\n" + one_block();
    for (std::size_t from = whole; from < paper.size();) {
        const std::size_t end = paper.find("\r\n", from);
        ASSERT_NE(end, std::string::npos) << "a part of a line at " << from;
        EXPECT_NE(block.find("\r\n" + paper.substr(from, end + 2 - from)), std::string::npos)
            << paper.substr(from, end - from);
        from = end + 2;
    }
    // only whole lines: the next run appends after one
    EXPECT_EQ(paper.substr(paper.size() - 2), "\r\n");
}

TEST(PrinterFaults, FullDiskKeepsWhatWasPrintedBefore) { expect_full_disk(true); }

// The limit's signal, left to its default, would end the program at once
// (and leave a terminal in raw mode); the fault is the printer's to report.
TEST(PrinterFaults, FileSizeLimitIsAFullDiskNotASignal) { expect_full_disk(false); }

// A fault in the middle of one long print job: paper holds a prefix of the
// table (cut back to whole lines where it is a file) and the right error.
TEST(PrinterFaults, FaultInTheMiddleOfALongTableKeepsAPrefix) {
    ASSERT_FALSE(whole_table().empty());
    // The table is more than a pipe holds, so a command that stops early
    // meets a full pipe whatever the timing.
    ASSERT_GT(whole_table().size(), 4 * static_cast<std::size_t>(pipe_capacity()));
    // The input ends while the report waits for its key: status 1.
    std::string keys = printed_table_keys(kTableRows);
    keys.pop_back();

    // a command that reads 10 KB and ends
    const Result taken =
        run("mirtas", keys, Options{.env = {{"VELDOR_PRINTER", "|head -c 10000 > taken.txt"}}, .dir = {}});
    expect_report(taken, "デバイスが異常です(ERR=25)", kMirtasLocation);
    expect_told(taken, "mirtas: printer command \"head -c 10000 > taken.txt\": stopped reading its input");
    EXPECT_EQ(read_file(taken.dir + "/taken.txt"), whole_table().substr(0, 10000));

    // a disk that is full from the start
    const Result full = run("mirtas", keys, Options{.env = {{"VELDOR_PRINTER", "/dev/full"}}, .dir = {}});
    expect_report(full, "用紙がありません(ERR=27)", kMirtasLocation);
    expect_told(full, "mirtas: printer file \"/dev/full\": No space left on device");

    // a file size limit (128 blocks of the shell: 64 or 128 KiB) part way
    const Result cut =
        run("mirtas", keys,
            Options{.bin_dir = limited("mirtas", "128", true), .env = {{"VELDOR_PRINTER", "paper.txt"}}, .dir = {}});
    expect_report(cut, "用紙がありません(ERR=27)", kMirtasLocation);
    const std::string paper = read_file(cut.dir + "/paper.txt");
    ASSERT_GE(paper.size(), 60u * 1024u);
    EXPECT_LT(paper.size(), whole_table().size());
    EXPECT_EQ(paper, whole_table().substr(0, paper.size()));
    EXPECT_EQ(paper.substr(paper.size() - 2), "\r\n");
}

// ===== Print jobs =====

// A script that types `first` into veldor, waits (at most 10 s) until
// `file` is not empty and copies it to seen.txt, then types what the run
// itself gives: what the printer held while the program was still running.
std::string typing_veldor(const std::string& first, const std::string& file) {
    const std::string dir = scratch_dir();
    std::ofstream(dir + "/.first", std::ios::binary) << first;
    std::ofstream(dir + "/veldor") << "#!/bin/sh\n"
                                   << "first=\"$(dirname \"$0\")/.first\"\n"
                                   << "{ cat \"$first\"; i=0; while [ ! -s " << file
                                   << " ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                                   << "  cp " << file << " seen.txt 2>/dev/null; cat; } | exec '" << VELDOR_BIN_DIR
                                   << "/veldor'\n";
    ::chmod((dir + "/veldor").c_str(), 0755);
    return dir;
}

TEST(PrintJobs, EachPrintReachesThePrinterAtOnce) {
    ASSERT_FALSE(one_block().empty());
    for (const std::string target : {"|cat >> out.txt", "out.txt"}) {
        SCOPED_TRACE(target);
        const Result r = run(
            "veldor", kPrint + "10\n",
            Options{
                .bin_dir = typing_veldor(kFlow + kPrint, "out.txt"), .env = {{"VELDOR_PRINTER", target}}, .dir = {}});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(r.dir + "/seen.txt"), one_block());
        EXPECT_EQ(read_file(r.dir + "/out.txt"), repeat(one_block(), 2));
        EXPECT_EQ(r.errors, "");
    }
}

TEST(PrintJobs, FailingCommandIsAnError) {
    struct Case {
        std::string command;
        std::string message;
        std::string told;
    };
    const Case cases[] = {
        {"nosuchcommand", "デバイスが準備されていません(ERR=68)", "exited with status 127: "},
        {"/dev/null", "デバイスが準備されていません(ERR=68)", "exited with status 126: "},  // found, cannot be run
        {"sh -c \"cat >/dev/null; exit 3\"", "デバイスが異常です(ERR=25)", "exited with status 3"},
        {"echo no default destination >&2; cat >/dev/null; exit 1", "デバイスが異常です(ERR=25)",
         "exited with status 1: no default destination"},
        {"cat >/dev/null; kill -9 $$", "デバイスが異常です(ERR=25)", "ended by signal 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Result r =
            run("veldor", kFlow + kPrint, Options{.env = {{"VELDOR_PRINTER", "|" + c.command}}, .dir = {}});
        expect_report(r, c.message);
        expect_told(r, "veldor: printer command \"" + c.command + "\": " + c.told);
    }
}

// The command starts as a shell would start it: no signal ignored, none
// blocked (the program itself ignores SIGPIPE and SIGXFSZ).
TEST(PrintJobs, CommandStartsWithDefaultSignals) {
    const Result r = run(
        "veldor", kFlow + kPrint,
        Options{.env = {{"VELDOR_PRINTER", "|grep -E '^Sig(Ign|Blk)' /proc/self/status > signals.txt; cat >/dev/null"}},
                .dir = {}});
    ASSERT_EQ(r.status, 0);
    const std::string signals = read_file(r.dir + "/signals.txt");
    unsigned long long blocked = ~0ULL, ignored = ~0ULL;
    ASSERT_EQ(std::sscanf(signals.c_str(), "SigBlk:\t%llx\nSigIgn:\t%llx", &blocked, &ignored), 2) << signals;
    EXPECT_EQ(blocked, 0u) << signals;
    // Signals 32 and 33 are the C library's own, which no program can set:
    // the test's own start of veldor (posix_spawn) leaves them ignored.
    EXPECT_EQ(ignored & ~(3ULL << 31), 0u) << signals;
}

// ===== Printer settings =====

TEST(PrinterSettings, CommandReceivesEveryBlock) {
    ASSERT_FALSE(one_block().empty());
    const Result once =
        run("veldor", kFlow + kPrint, Options{.env = {{"VELDOR_PRINTER", "|cat > out.txt"}}, .dir = {}});
    EXPECT_EQ(once.status, 0);
    EXPECT_EQ(read_file(once.dir + "/out.txt"), one_block());

    // Appended to by two runs of two prints each.
    const std::string dir = scratch_dir();
    const Options append{.env = {{"VELDOR_PRINTER", "|cat >> out.txt"}}, .dir = dir};
    EXPECT_EQ(run("veldor", kFlow + kPrint + kPrint, append).status, 0);
    EXPECT_EQ(run("veldor", kFlow + kPrint + kPrint, append).status, 0);
    EXPECT_EQ(read_file(dir + "/out.txt"), repeat(one_block(), 4));
}

TEST(PrinterSettings, ShiftJisEncodingWritesShiftJisBytes) {
    ASSERT_FALSE(one_block().empty());
    const std::string sjis = utf8_to_cp932(one_block());
    ASSERT_FALSE(sjis.empty());
    ASSERT_NE(sjis, one_block());
    const Result r =
        run("veldor", kFlow + kPrint, Options{.env = {{"VELDOR_PRINTER_ENCODING", "shift_jis"}}, .dir = {}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.printed, sjis);
    // "Ｈ" of the heading as its two Shift-JIS bytes.
    EXPECT_NE(r.printed.find("\x82\x67"
                             "azen"),
              std::string::npos);
}

// ===== Bad bytes on the keyboard =====

// Columns of a UTF-8 screen line (East Asian wide characters two); -1 when
// the line is not valid UTF-8 or holds a control character.
int columns(const std::string& s) {
    int w = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (n < 0 || i + static_cast<std::size_t>(n) >= s.size() + (n == 0 ? 1 : 0)) return -1;
        char32_t c = n == 0 ? b : static_cast<char32_t>(b & (0x3F >> n));
        for (int k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0) != 0x80) return -1;
            c = c << 6 | (t & 0x3F);
        }
        if (c < 0x20 || c == 0x7F) return -1;
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
        w += wide ? 2 : 1;
        i += static_cast<std::size_t>(n) + 1;
    }
    return w;
}

TEST(BadInput, NeitherCrashesNorCorruptsTheScreen) {
    // The flow screen with D = 0.3, computed: the same screen whatever was
    // typed on the way, since every pass draws it afresh.
    const std::string to_d = fkey(1);
    const std::string rest = "0.3\n" + fkey(7);
    const Result clean = run("veldor", kFlow + to_d + rest);
    ASSERT_EQ(clean.status, 0);
    ASSERT_NE(clean.last().find("[Ｆ・１]  Ｄ：管内径（ｍ）          0.3000"), std::string::npos) << clean.last();

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"invalid UTF-8", "\xff\xfe\xc3\x28\x80\xbf\xed\xa0\x80\xf0\x9f"},
        {"lone escapes", "\x1b\x1b\x1bz\x1b"},
        {"a very long line", std::string(5000, 'x')},
        {"NUL bytes", std::string("a\0b\0\0c", 6)},
        {"Esc [ with junk",
         "\x1b[\x01\xff"
         "9Z\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13~\x1b[\x1b["
         "5"},
        {"Esc [ cut short by the line end", "\x1b["},
        {"Esc O cut short by the line end", "\x1bO"},
        {"characters with no code on the screen", "\xc3\xa9\xf0\x9f\x98\x80"},
        {"other control bytes", "\x01\x02\x07\x1a\x1c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At the main menu, at the flow screen's selection prompt and at its
        // number prompt (where an "x" before them makes sure the line is
        // asked again).
        const std::string keys = c.bytes + "\n" + kFlow + c.bytes + "\n" + to_d + "x" + c.bytes + "\n" + rest;
        const Result r = run("veldor", keys);
        EXPECT_EQ(r.status, 0);
        ASSERT_FALSE(r.dumps.empty());
        EXPECT_EQ(r.last(), clean.last());
        for (const std::string& d : r.dumps) {
            EXPECT_EQ(std::count(d.begin(), d.end(), '\n'), 24) << d;  // 25 lines
            for (const std::string& l : lines_of(d)) {
                const int w = columns(l);
                EXPECT_GE(w, 0) << l;
                EXPECT_LE(w, 80) << l;
            }
        }
    }
}

}  // namespace
