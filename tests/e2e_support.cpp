/*
 * Feeds keystrokes to one of the two programs and collects what it shows, prints and returns in a
 * Run for tests to search. One path starts a built binary in a directory of its own, with its
 * three standard streams tied to files there, and cuts the dumps out of its output after it exits.
 * The other drives the same program code in this process and takes the dumps straight from the
 * backend. Both strip the dumps alike, so the search helpers work on either result.
 */
#include "e2e_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "mirtas/mirtas.h"
#include "scripted_backend.h"
#include "veldor/main_menu.h"

extern char** environ;

namespace veldor::e2e {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A negative `from` turns into a huge index, so the loop never starts and the answer is -1.
int dump_with(const Run& r, const std::string& text, int from) {
    for (std::size_t i = static_cast<std::size_t>(from); i < r.dumps.size(); ++i)
        if (r.dumps[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

int report_dump(const Run& r, const std::string& message, const std::string& location) {
    for (std::size_t d = 0; d < r.dumps.size(); ++d) {
        const std::vector<std::string> lines = lines_of(r.dumps[d]);
        // A match needs at least two lines after the message, hence i + 2; the fourth line is
        // looked at only if there is one.
        for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
            if (lines[i] != message || lines[i + 1].rfind(location, 0) != 0) continue;
            // the wait right under the location line, or under the cause of a printer fault
            if (lines[i + 2] == kReportKeyLine || (i + 3 < lines.size() && lines[i + 3] == kReportKeyLine)) {
                return static_cast<int>(d);
            }
        }
    }
    return -1;
}

std::string enter(int k, const std::string& value) { return fkey(k) + value + "\n"; }

bool printed_line(const std::string& printed, const std::string& line) {
    // The CR LF put in front lets the first printed line match too. A last line without its own CR
    // LF does not count as whole.
    return ("\r\n" + printed).find("\r\n" + line + "\r\n") != std::string::npos;
}

Run run_here(const std::string& program, const std::string& input) {
    Run r;
    testing::ScriptedBackend backend;
    backend.script(input);
    testing::RecordingStarter starter;
    starter.check_error = err::kFileNotFound;
    {
        // The Console lives only in this block: it is gone before the dumps are moved out and
        // before r, which the sink writes into, is returned.
        const bool veldor = program == "veldor";
        Console con(
            backend, [&r] { return std::make_unique<testing::StringSink>(r.printed, true); }, starter,
            veldor ? "VELDOR" : "MIRTAS");
        // Neither lambda captures anything, so both convert to the same function pointer type and
        // the conditional has one type.
        r.status =
            con.run_program(veldor ? [](Console& c) { veldor_program(c); } : [](Console& c) { mirtas_program(c); });
    }
    for (std::string& d : backend.dumps) {
        // One final line end is dropped, as run() does, so that dumps from both ways of running
        // compare equal.
        if (!d.empty() && d.back() == '\n') d.pop_back();
        r.dumps.push_back(std::move(d));
    }
    return r;
}

std::string default_bin_dir() {
    const char* dir = std::getenv("VELDOR_E2E_BIN_DIR");
    return (dir != nullptr && *dir != '\0') ? dir : VELDOR_BIN_DIR;
}

std::string scratch_dir() {
    static std::atomic<int> counter{0};
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    std::string templ =
        base + "/veldor-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's in templ itself, so templ is the real path
    // afterwards.
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    return templ;
}

std::string dir_with_programs(const std::vector<std::string>& programs) {
    const std::string dir = scratch_dir();
    for (const std::string& p : programs) {
        const std::string from = default_bin_dir() + "/" + p;
        const std::string to = dir + "/" + p;
        // The temporary stream closes at the end of this statement, so the copy is complete before
        // it is made executable.
        std::ofstream(to, std::ios::binary) << read_file(from);
        ::chmod(to.c_str(), 0755);
    }
    return dir;
}

std::string Run::line(int index, int row) const {
    // Index -1 is the last dump: with 5 dumps, 5 - 1 = 4. An index or row out of range makes at()
    // throw.
    const std::size_t i =
        index >= 0 ? static_cast<std::size_t>(index) : dumps.size() - static_cast<std::size_t>(-index);
    const std::vector<std::string> l = lines_of(dumps.at(i));
    return l.at(static_cast<std::size_t>(row - 1));
}

std::vector<std::string> lines_of(const std::string& dump) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= dump.size()) {
        const std::size_t nl = dump.find('\n', from);
        if (nl == std::string::npos) {
            // Text after the last line end is a line only if there is some: "a\n\nb" gives three
            // lines, "a\n" just one.
            if (from < dump.size()) out.push_back(dump.substr(from));
            break;
        }
        out.push_back(dump.substr(from, nl - from));
        from = nl + 1;
    }
    return out;
}

std::string fkey(int n) {
    static const char* const seq[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~",
                                      "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
    // n is not checked and must be 1 to 10.
    return seq[n - 1];
}

Run run(const std::string& program, const std::string& input, const Options& options) {
    Run r;
    r.dir = options.dir.empty() ? scratch_dir() : options.dir;
    const std::string in_path = r.dir + "/.input";
    const std::string out_path = r.dir + "/.output";
    const std::string err_path = r.dir + "/.errors";
    std::ofstream(in_path, std::ios::binary) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so the three opens above still resolve a relative
    // directory from the caller's own.
    posix_spawn_file_actions_addchdir_np(&actions, r.dir.c_str());

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string kv = *e;
        const std::string key = kv.substr(0, kv.find('='));
        // VELDOR_ settings of the test's own environment stay out of the child unless options.env
        // gives them; a key given there replaces the inherited one.
        if (key.rfind("VELDOR_", 0) == 0 || options.env.count(key) != 0) continue;
        env.push_back(kv);
    }
    for (const auto& [k, v] : options.env) env.push_back(k + "=" + v);
    std::vector<char*> envp;
    // These pointers reach into the strings of env, which must not change from here until the
    // spawn.
    for (std::string& kv : env) envp.push_back(kv.data());
    envp.push_back(nullptr);

    const std::string path = options.bin_dir + "/" + program;
    std::vector<std::string> args{program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) return r;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // A wait cut short by a signal is simply started again.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    const std::string out = read_file(out_path);
    // Dumps: each starts with a line holding only a form feed.
    std::size_t at = 0;
    while ((at = out.find("\f\n", at)) != std::string::npos) {
        const std::size_t start = at + 2;
        const std::size_t next = out.find("\f\n", start);
        // For "\f\nA\n\f\nB\n" the first dump starts at 2 and the next mark is at 4, giving "A\n",
        // then "A" once its line end is dropped. Output before the first mark belongs to no dump.
        std::string dump = out.substr(start, next == std::string::npos ? std::string::npos : next - start);
        if (!dump.empty() && dump.back() == '\n') dump.pop_back();
        r.dumps.push_back(dump);
        at = start;
    }
    r.printed = read_file(r.dir + "/veldor-printer.txt");
    r.errors = read_file(err_path);
    return r;
}

}  // namespace veldor::e2e
