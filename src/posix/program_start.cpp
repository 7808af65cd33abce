/*
 * Fills closed standard descriptors, finds the directory the program runs from, and replaces the
 * process with another program from that directory. The directory found at start is what an
 * ExecStarter is built with, and both its methods build their path from it. The check throws its
 * errors, while the replacement returns an error number, and returns at all only when the exec
 * failed.
 */
#include "posix/program_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "posix/pdf_printer.h"
#include "program_kit/program_names.h"

namespace veldor {

namespace {

// The directory part of an absolute path; empty for anything else.
std::string directory_of(const std::string& path) {
    if (path.empty() || path[0] != '/') return {};
    const auto slash = path.rfind('/');
    // The root keeps its slash: "/veldor" gives "/", while "/opt/bin/veldor" gives "/opt/bin".
    return path.substr(0, slash == 0 ? 1 : slash);
}

int start_error(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR: return err::kFileNotFound;
        case ENAMETOOLONG: return err::kBadFileName;
        case EMFILE:
        case ENFILE: return err::kTooManyFiles;
        case EACCES:
        case EPERM:
        case ENOEXEC:
        case ETXTBSY: return err::kPathAccess;
        default: return err::kFileNotFound;
    }
}

}  // namespace

void open_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Going upwards matters: the descriptors below fd are open by now, so a closed fd is the
        // lowest free one and open must return it.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is the closed one.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened == fd) continue;
        if (opened >= 0) ::close(opened);
        static const char message[] = "cannot open /dev/null for a closed standard descriptor\n";
        // When descriptor 2 is itself the closed one, there is nowhere to write and the exit
        // status alone tells.
        if (::fcntl(2, F_GETFD) != -1) {
            [[maybe_unused]] const ssize_t n = ::write(2, message, sizeof message - 1);
        }
        ::_exit(2);
    }
}

std::string program_directory(const char* self_exe, const char* argv0) {
    if (self_exe != nullptr) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(self_exe, buf, sizeof buf - 1);
        if (n > 0) {
            // A replaced executable reads "<path> (deleted)"; its directory
            // is still the right one.
            const std::string dir = directory_of(std::string(buf, static_cast<std::size_t>(n)));
            // A link text that is not an absolute path gives an empty directory, and argv0 is
            // tried next.
            if (!dir.empty()) return dir;
        }
    }
    if (argv0 == nullptr || std::strchr(argv0, '/') == nullptr) return {};
    char* resolved = ::realpath(argv0, nullptr);
    if (resolved == nullptr) return {};
    const std::string path = resolved;
    std::free(resolved);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return directory_of(path);
}

ExecStarter::ExecStarter(std::string directory) : directory_(std::move(directory)) {}

std::string ExecStarter::path_of(std::string_view name) const { return directory_ + "/" + lower_case(name); }

void ExecStarter::check(std::string_view name) {
    if (!plain_name(name)) throw Error{err::kBadFileName};
    if (directory_.empty()) throw Error{err::kFileNotFound};
    const std::string path = path_of(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw Error{start_error(errno)};
    if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) throw Error{err::kPathAccess};
}

int ExecStarter::replace(std::string_view name, std::span<const std::string> args) {
    if (directory_.empty()) return err::kFileNotFound;
    const std::string path = path_of(name);
    // The whole path as argv[0]: where /proc is missing, it is how the
    // started program finds its way back.
    std::vector<std::string> owned{path};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of owned, so owned must not grow or change between here
    // and the exec.
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int session = pdf_session_to_hand_over();
    ::execv(path.c_str(), argv.data());
    // Saved at once, since the call that takes the session back may change errno.
    const int e = errno;
    pdf_session_kept(session);
    return start_error(e);
}

}  // namespace veldor
