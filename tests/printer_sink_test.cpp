// The printer sinks on their own, in this process: a command that outlives
// the end of its job, a command that stops reading while a signal comes, and
// how often the printer writes.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "console/error.h"
#include "e2e_support.h"
#include "posix/printer_sink.h"

namespace veldor {
namespace {

using e2e::Options;
using e2e::run;
using e2e::scratch_dir;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A command that writes its process number to `dir`/pid and then sleeps
// without reading; ended by the test when it is done with it.
struct Sleeper {
    std::string dir = scratch_dir();
    PrinterSetting setting{"|echo $$ > '" + dir + "/pid'; exec sleep 30", false, false, 300};
    ~Sleeper() {
        const std::string pid = read_file(dir + "/pid");
        if (!pid.empty()) ::kill(std::stoi(pid), SIGKILL);
    }
};

// The end of a job closes the command's input and waits for it only so
// long; then the program goes on and says so at the end.
TEST(PrinterCommand, OutlivingItsWaitIsLeftRunning) {
    Sleeper sleeper;
    PrinterNotes notes;
    std::unique_ptr<PrinterSink> sink = open_printer(sleeper.setting, nullptr, &notes);
    sink->write("a line\r\n");
    const auto t0 = std::chrono::steady_clock::now();
    sink->close();  // no error: how it ends is not known
    EXPECT_GE(seconds_since(t0), 0.25);
    EXPECT_LT(seconds_since(t0), 5.0);
    ASSERT_EQ(notes.left_running.size(), 1u);
    EXPECT_NE(notes.left_running[0].find("still running"), std::string::npos) << notes.left_running[0];
    // It names the command's own process group, which the shell leads.
    const std::string pid = read_file(sleeper.dir + "/pid");
    ASSERT_FALSE(pid.empty());
    const std::string group = pid.substr(0, pid.find('\n'));
    EXPECT_NE(notes.left_running[0].find("(process group " + group + ")"), std::string::npos) << notes.left_running[0];
    EXPECT_EQ(::getpgid(std::stoi(group)), std::stoi(group));
}

// Signals as the terminal backend delivers them: a pipe that becomes
// readable; handle() ends the program.
class PipeInterrupts : public Interrupts {
public:
    PipeInterrupts() {
        if (::pipe(fds_) != 0) std::abort();
    }
    ~PipeInterrupts() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int fd() const override { return fds_[0]; }
    void handle() override { throw ProgramExit{128 + SIGTERM}; }
    void arrive() {
        const char b = SIGTERM;
        if (::write(fds_[1], &b, 1) != 1) std::abort();
    }

private:
    int fds_[2];
};

// A command that stops reading with the pipe full: the write waits on the
// pipe and the signals together, so a signal still ends the program.
TEST(PrinterCommand, ASignalEndsAWriteToACommandThatStoppedReading) {
    Sleeper sleeper;
    PipeInterrupts interrupts;
    PrinterNotes notes;
    std::unique_ptr<PrinterSink> sink = open_printer(sleeper.setting, &interrupts, &notes);
    std::thread later([&interrupts] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        interrupts.arrive();
    });
    const auto t0 = std::chrono::steady_clock::now();
    int status = 0;
    try {
        const std::string line(78, 'x');
        for (int i = 0; i < 100000; ++i) sink->write(line + "\r\n");  // 8 MB, more than any pipe holds
        ADD_FAILURE() << "every write went through";
    } catch (const ProgramExit& e) {
        status = e.status;
    }
    later.join();
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_LT(seconds_since(t0), 5.0);
    sink.reset();  // what the end of the program does: the command is not waited for
    EXPECT_LT(seconds_since(t0), 5.0);
    // Nobody waited for it, so nothing "outlived its wait".
    EXPECT_TRUE(notes.left_running.empty()) << notes.left_running.front();
}

// At most one write per 16 KiB of printed output, counted by strace on the
// built program printing a long table to a file.
TEST(PrinterBuffer, AtMostOneWritePer16KiB) {
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot run here";
    const std::string bin = scratch_dir();
    // (the leak checker of a sanitizer build does not run under a tracer)
    std::ofstream(bin + "/mirtas")
        << "#!/bin/sh\nASAN_OPTIONS=detect_leaks=0 exec strace -qq -e trace=write -e signal=none -o trace.txt '"
        << VELDOR_BIN_DIR << "/mirtas'\n";
    ::chmod((bin + "/mirtas").c_str(), 0755);
    const auto r = run("mirtas", "1\n0.3\n3\n0.001\n4\n20000\n5\n0.000001\n6\n0.013\n9\nMANN\nx",
                       Options{.bin_dir = bin, .env = {{"VELDOR_PRINTER", "paper.txt"}}, .dir = {}});
    ASSERT_EQ(r.status, 0);
    const std::size_t bytes = read_file(r.dir + "/paper.txt").size();
    ASSERT_GT(bytes, 1000000u);
    std::istringstream trace(read_file(r.dir + "/trace.txt"));
    int printer_writes = 0;
    for (std::string l; std::getline(trace, l);) {
        // the screen dumps go to descriptor 1, nothing else of ours is written
        if (l.rfind("write(", 0) == 0 && l.rfind("write(1,", 0) != 0 && l.rfind("write(2,", 0) != 0) ++printer_writes;
    }
    EXPECT_GE(printer_writes, 1);
    EXPECT_LE(static_cast<std::size_t>(printer_writes), bytes / 16384 + 1);
}

}  // namespace
}  // namespace veldor
