// The printer file under a file-size limit: a job left without its end (a
// signal ends the program while lines are still buffered) writes what it
// holds, and a write cut short at the limit is cut back to the last whole
// line, so the next job appends after a whole line.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "console/error.h"
#include "posix/printer_sink.h"

namespace veldor {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string scratch_file() {
    char dir[] = "/tmp/veldor-lines-XXXXXX";
    if (::mkdtemp(dir) == nullptr) return "printer.txt";
    return std::string(dir) + "/printer.txt";
}

const std::string kLine = std::string(78, 'x') + "\r\n";

// In a child process under the limit: `lines` lines into one job, the sink
// then dropped without close (as the unwinding of a signal's end drops it)
// or closed. The child's status: 0, or 27 when the job's end raised it.
int print_under_limit(const std::string& path, rlim_t limit, int lines, bool close) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // as the programs do
        rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        int status = 0;
        try {
            std::unique_ptr<PrinterSink> sink = open_printer(PrinterSetting{path, true, false});
            for (int i = 0; i < lines; ++i) sink->write(kLine);
            if (close) sink->close();
        } catch (const Error& e) {
            status = e.code;
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PrinterFileLines, AtTheSizeLimitOnlyWholeLinesStay) {
    struct Case {
        const char* what;
        std::size_t before;  // whole lines already in the file
        rlim_t limit;
        int lines;
        bool close;
    };
    const Case cases[] = {
        {"left by a signal, the limit inside the 3rd line held", 0, 2 * 80 + 17, 20, false},
        {"left by a signal, earlier lines in the file", 5, 7 * 80 + 40, 20, false},
        {"left by a signal, the limit at a line's first byte", 0, 4 * 80 + 1, 20, false},
        {"its end, the limit inside a line", 0, 2 * 80 + 17, 20, true},
    };
    for (const Case& c : cases) {
        const std::string path = scratch_file();
        {
            std::ofstream f(path, std::ios::binary);
            for (std::size_t i = 0; i < c.before; ++i) f << kLine;
        }
        const int status = print_under_limit(path, c.limit, c.lines, c.close);
        EXPECT_EQ(status, c.close ? err::kOutOfPaper : 0) << c.what;
        const std::string got = read_file(path);
        EXPECT_EQ(got.size() % kLine.size(), 0u) << c.what << ": " << got.size() << " bytes";
        EXPECT_EQ(got.size(), c.limit / kLine.size() * kLine.size()) << c.what << ": every whole line that fits stays";
        // The next job (no limit now) appends after a whole line.
        print_under_limit(path, RLIM_INFINITY, 1, true);
        const std::string after = read_file(path);
        EXPECT_EQ(after.size() % kLine.size(), 0u) << c.what;
        EXPECT_EQ(after.substr(after.size() - kLine.size()), kLine) << c.what;
    }
}

}  // namespace
}  // namespace veldor
