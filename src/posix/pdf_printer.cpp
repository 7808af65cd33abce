#include "posix/pdf_printer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "console/error.h"
#include "pdf/pdf_writer.h"
#include "posix/child_process.h"

namespace veldor {

namespace {

int write_fault(int e) { return e == ENOSPC || e == EDQUOT || e == EFBIG ? err::kOutOfPaper : err::kIoError; }

bool can_run(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The job's heading fields go on one line of the writer's input.
std::string one_field(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return out;
}

std::string now_text() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&t, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// ===== The session =====

struct Session {
    PrinterSetting setting;
    Interrupts* interrupts;
    std::string device;
    std::string jobs;  // the records of the jobs in the file now
    mode_t new_mode;   // of a file made new: as a text printer file would be
};

// Where the PDF is written: the named file, or the file that a named
// link points to (the link stays). Raises 68 for what cannot be one.
struct Place {
    std::string path;
    std::string dir;
    std::string base;
    mode_t mode;
};

Place place_of(const Session& s) {
    const PrinterSetting& setting = s.setting;
    auto fail = [&](const std::string& cause) -> Place {
        throw Error{err::kDeviceUnavailable, s.device + ": " + cause};
    };
    Place p{setting.target, {}, {}, s.new_mode};
    struct stat st {};
    if (::lstat(p.path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            if (setting.is_default)
                return fail("is a symbolic link; the default printer file is never written through one");
            char real[PATH_MAX];
            if (::realpath(p.path.c_str(), real) == nullptr) return fail(std::strerror(errno));
            p.path = real;
            if (::stat(p.path.c_str(), &st) != 0) return fail(std::strerror(errno));
        }
        if (!S_ISREG(st.st_mode)) return fail("is not a regular file; a PDF printer file is made anew at each job");
        p.mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(std::strerror(errno));
    }
    const std::size_t slash = p.path.rfind('/');
    p.dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.path.substr(0, slash);
    p.base = slash == std::string::npos ? p.path : p.path.substr(slash + 1);
    if (::access(p.dir.c_str(), W_OK | X_OK) != 0) return fail(p.dir + ": " + std::strerror(errno));
    return p;
}

std::string writer_of(const Session& s) {
    std::string looked;
    std::string writer = find_pdf_writer(s.setting, looked);
    if (writer.empty()) throw Error{err::kDeviceUnavailable, s.device + ": " + looked};
    return writer;
}

// ===== One remake of the PDF =====

// The PDF made again by the writer, into a temporary file beside it,
// renamed over it when all went well. Whatever ends it early (a fault, a
// signal acted on) leaves the PDF as it was: the writer is ended and the
// temporary file removed.
class PdfRemake {
public:
    PdfRemake(const Session& s, std::string writer) : s_(s), writer_(std::move(writer)), place_(place_of(s)) {}

    ~PdfRemake() {
        if (c_.in >= 0) ::close(c_.in);
        if (c_.err >= 0) ::close(c_.err);
        if (c_.pid > 0) {
            ::kill(-c_.pid, SIGKILL);
            int status = 0;
            while (::waitpid(c_.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (fd_ >= 0) ::close(fd_);
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }

    void make(std::string_view before, std::string_view job) {
        temp_ = place_.dir + "/." + place_.base + ".XXXXXX";
        fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            const int e = errno;
            temp_.clear();
            fail(err::kDeviceUnavailable, place_.dir + ": " + std::strerror(e));
        }
        std::string argv0 = writer_;
        char dashes[] = "--";
        std::string file = temp_;
        char* argv[] = {argv0.data(), dashes, file.data(), nullptr};
        if (const int e = child::start(writer_.c_str(), argv, c_); e != 0) {
            fail(err::kDeviceUnavailable, "PDF writer \"" + writer_ + "\" cannot be started: " + std::strerror(e));
        }
        if (send(before)) send(job);
        ::close(c_.in);
        c_.in = -1;
        judge(wait());

        if (::fchmod(fd_, place_.mode) != 0 || ::fsync(fd_) != 0) fail_errno(errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) fail_errno(errno);
        if (::rename(temp_.c_str(), place_.path.c_str()) != 0) fail_errno(errno);
        temp_.clear();
    }

private:
    [[noreturn]] void fail(int code, const std::string& cause) { throw Error{code, s_.device + ": " + cause}; }
    [[noreturn]] void fail_errno(int e) { fail(write_fault(e), std::strerror(e)); }

    void take_stderr() {
        first_.take(c_.err);
        if (first_.ended()) {
            ::close(c_.err);
            c_.err = -1;
        }
    }

    // False when the writer stopped reading (it ended: its status tells why).
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(c_.in, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            const int e = n < 0 ? errno : EIO;
            if (e == EINTR) {
                child::look_at_signals(s_.interrupts);
            } else if (e == EAGAIN) {
                child::wait_for(c_.in, POLLOUT, -1, s_.interrupts, c_.err, [this] { take_stderr(); });
            } else if (e == EPIPE) {
                return false;
            } else {
                fail(err::kIoError, "PDF writer's input: " + std::string(std::strerror(e)));
            }
        }
        return true;
    }

    // As long as it takes (a long session makes many pages), with the
    // signals in view: the user can always end the program.
    int wait() {
        int step = 1;
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(c_.pid, &status, WNOHANG);
            if (r == c_.pid) {
                c_.pid = -1;
                if (c_.err >= 0) take_stderr();
                return status;
            }
            if (r < 0 && errno != EINTR) {
                c_.pid = -1;
                fail(err::kDeviceFault, "PDF writer \"" + writer_ + "\": " + std::strerror(errno));
            }
            child::wait_for(-1, 0, step, s_.interrupts, c_.err, [this] { take_stderr(); });
            step = std::min(step * 2, 50);
        }
    }

    void judge(int status) {
        const std::string& line = first_.line();
        const std::string said = line.empty() ? "" : ": " + line;
        const std::string who = "PDF writer \"" + writer_ + "\"";
        if (WIFSIGNALED(status)) {
            const int sig = WTERMSIG(status);
            const char* name = ::strsignal(sig);
            fail(err::kDeviceFault, who + " ended by signal " + std::to_string(sig) +
                                        (name != nullptr ? std::string(" (") + name + ")" : "") + said);
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 0) return;
        const int code = WEXITSTATUS(status);
        if (code == pdf_writer::kNoFont && !line.empty()) fail(err::kDeviceUnavailable, line);
        if (code == pdf_writer::kNoSpace && !line.empty()) fail(err::kOutOfPaper, line);
        if (code == 126 || code == 127) fail(err::kDeviceUnavailable, who + " cannot be run" + said);
        fail(err::kDeviceFault, who + " exited with status " + std::to_string(code) + said);
    }

    const Session& s_;
    std::string writer_;
    Place place_;
    std::string temp_;
    int fd_ = -1;
    child::Child c_;
    child::FirstLine first_;
};

// ===== A job =====

class PdfSink : public PrinterSink {
public:
    PdfSink(std::shared_ptr<Session> session, std::string writer)
        : session_(std::move(session)), writer_(std::move(writer)) {
        record_ += pdf_writer::kRecordStart;
        record_ += one_field(session_->setting.title.empty() ? "veldor" : session_->setting.title);
        record_ += pdf_writer::kFieldEnd;
        record_ += one_field(now_text());
        record_ += '\n';
    }

    // More than a PDF here takes is paper that has run out: the job fails
    // at that character, the file keeps the jobs before.
    void write(std::string_view sjis) override {
        if (session_->jobs.size() + record_.size() + sjis.size() > kPdfSessionBytes) {
            throw Error{err::kOutOfPaper, session_->device + ": the PDF of a session takes at most " +
                                              std::to_string(kPdfSessionBytes / (1024 * 1024)) +
                                              " MiB of printed text (about 2,000 pages); print long tables "
                                              "to a text file"};
        }
        record_ += sjis;
    }

    void close() override {
        PdfRemake remake(*session_, writer_);
        remake.make(session_->jobs, record_);
        session_->jobs += record_;
    }

private:
    std::shared_ptr<Session> session_;
    std::string writer_;
    std::string record_;
};

// ===== Across a hand-over =====

constexpr const char* kSessionVariable = "VELDOR_PDF_SESSION";
constexpr std::string_view kSessionMagic = "veldor-pdf-session 1\n";
constexpr unsigned kSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

// The session of this program, for the hand-over.
std::weak_ptr<Session> current_session;

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The jobs handed over for `target`, if the variable names one of our
// sealed memory files. Any other descriptor it names is not ours to read
// or close (it could be the keyboard).
std::string handed_over_jobs(const std::string& target) {
    const char* named = std::getenv(kSessionVariable);
    if (named == nullptr) return {};
    char* end = nullptr;
    const long n = std::strtol(named, &end, 10);
    ::unsetenv(kSessionVariable);
    if (end == named || *end != '\0' || n < 3 || n > INT_MAX) return {};
    const int fd = static_cast<int>(n);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_GET_SEALS) != static_cast<int>(kSeals)) {
        return {};
    }
    std::string all(static_cast<std::size_t>(st.st_size), '\0');
    const ssize_t got = ::pread(fd, all.data(), all.size(), 0);
    ::close(fd);
    if (got != static_cast<ssize_t>(all.size()) || all.compare(0, kSessionMagic.size(), kSessionMagic) != 0) return {};
    const std::size_t nl = all.find('\n', kSessionMagic.size());
    if (nl == std::string::npos || all.compare(kSessionMagic.size(), nl - kSessionMagic.size(), target) != 0) return {};
    return all.substr(nl + 1);
}

}  // namespace

std::string find_pdf_writer(const PrinterSetting& setting, std::string& looked) {
    if (!setting.pdf_writer.empty()) {
        if (can_run(setting.pdf_writer)) return setting.pdf_writer;
        const int e = errno;
        looked = "PDF writer \"" + setting.pdf_writer +
                 "\" (VELDOR_PDF_WRITER): " + (e != 0 ? std::strerror(e) : "not a program");
        return {};
    }
    const std::string name = pdf_writer::kProgram;
    if (!setting.program_dir.empty() && can_run(setting.program_dir + "/" + name)) {
        return setting.program_dir + "/" + name;
    }
    // PATH as a shell reads it, but only its absolute entries: the working
    // directory is never where a program of ours comes from.
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (dir.empty() || dir[0] != '/') continue;
        const std::string candidate = std::string(dir) + "/" + name;
        if (can_run(candidate)) return candidate;
    }
    looked = "the PDF writer " + name + " is not installed: not in " +
             (setting.program_dir.empty() ? std::string("the program's directory") : setting.program_dir) +
             " nor on PATH (or name it in VELDOR_PDF_WRITER)";
    return {};
}

Printer::Opener pdf_printer_opener(PrinterSetting setting, Interrupts* interrupts) {
    auto session = std::make_shared<Session>();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    session->new_mode = 0644 & ~mask;
    session->device =
        (setting.is_command() ? "printer command \"" + setting.command() : "printer file \"" + setting.target) + "\"";
    session->jobs = handed_over_jobs(setting.target);
    session->setting = std::move(setting);
    session->interrupts = interrupts;
    current_session = session;
    return [session]() -> std::unique_ptr<PrinterSink> {
        if (session->setting.is_command()) {
            throw Error{err::kDeviceUnavailable,
                        session->device + ": a PDF goes to a file; VELDOR_PRINTER_FORMAT=pdf takes no command"};
        }
        // Both are known now: a job that cannot end in a PDF fails at its
        // first character, as a text file that cannot be opened does.
        std::string writer = writer_of(*session);
        place_of(*session);
        return std::make_unique<PdfSink>(session, std::move(writer));
    };
}

int pdf_session_to_hand_over() {
    const std::shared_ptr<Session> s = current_session.lock();
    if (!s || s->jobs.empty()) return -1;
    // Not closed on exec: the one descriptor the next program is to get.
    const int fd = ::memfd_create("veldor-pdf-session", MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    const std::string head = std::string(kSessionMagic) + s->setting.target + "\n";
    if (!write_all(fd, head) || !write_all(fd, s->jobs) || ::fcntl(fd, F_ADD_SEALS, kSeals) != 0 ||
        ::setenv(kSessionVariable, std::to_string(fd).c_str(), 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void pdf_session_kept(int fd) {
    if (fd < 0) return;
    ::unsetenv(kSessionVariable);
    ::close(fd);
}

}  // namespace veldor
