/*
 * Runs a program as a child process over pipes and manages the scratch files around it. spawn
 * forks and hands back a Child holding the parent's pipe ends; type and read_first_dump work on
 * those descriptors while the child runs, and finish closes them, reaps the process and resets the
 * fields to -1.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace veldor::bench {

Child spawn(const std::string& program, const std::string& dir, const std::string& printer, bool read_output,
            bool empty_input) {
    int in[2];
    int out[2] = {-1, -1};
    // Close-on-exec drops the child's spare pipe ends at execve, while the dup2 copies survive.
    // Otherwise the child would hold the write end of its own input and never see it end.
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (read_output && ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const std::string path = program.starts_with('/') ? program : std::string(VELDOR_BIN_DIR) + "/" + program;
    const std::string printer_var = "VELDOR_PRINTER=" + printer;

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        if (empty_input) {
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, STDIN_FILENO);
        } else {
            ::dup2(in[0], STDIN_FILENO);
        }
        if (read_output) {
            ::dup2(out[1], STDOUT_FILENO);
        } else {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
        }
        // _exit skips the exit handlers and stdio buffers copied from the parent; finish reports
        // 126 or 127 like any other exit status.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("VELDOR_PRINTER", printer.c_str(), 1);
        ::unsetenv("VELDOR_PRINTER_ENCODING");
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        ::execve(path.c_str(), argv, environ);
        ::_exit(127);
    }
    ::close(in[0]);
    // While the parent held this write end, reads from out would never reach end of file.
    if (read_output) ::close(out[1]);
    return {pid, in[1], read_output ? out[0] : -1};
}

bool read_first_dump(const Child& c, int rows) {
    // The dump is "\f\n" and then one line per screen row.
    int newlines_due = -1;  // -1 until the form feed has been seen
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(c.out, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (newlines_due < 0) {
                // The extra newline is the one ending the form feed line, so 25 rows wait for 26.
                if (buf[i] == '\f') newlines_due = rows + 1;
            } else if (buf[i] == '\n' && --newlines_due == 0) {
                return true;
            }
        }
    }
}

void type(const Child& c, const std::string& bytes) {
    std::size_t done = 0;
    // A pipe may accept only part of the bytes, so each write resumes at done.
    while (done < bytes.size()) {
        const ssize_t n = ::write(c.in, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("the program stopped reading its input");
        done += static_cast<std::size_t>(n);
    }
}

int finish(Child& c) {
    // Input closes first so that a child waiting for a key sees its end. Draining comes before
    // waitpid because a child blocked on a full output pipe could not exit.
    if (c.in >= 0) ::close(c.in);
    c.in = -1;
    if (c.out >= 0) {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(c.out, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
        }
        ::close(c.out);
        c.out = -1;
    }
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    c.pid = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Death by signal 9 gives 137.
    return 128 + WTERMSIG(status);
}

std::string scratch_dir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/veldor-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return pattern;
}

void remove_tree(const std::string& dir) {
    // With an error_code, a failed removal is ignored instead of throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

long long file_size(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

}  // namespace veldor::bench
