#include "posix/program_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace veldor {

namespace {

std::string own_directory() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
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

bool plain_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

ExecStarter::ExecStarter(std::string directory) : directory_(directory.empty() ? own_directory() : std::move(directory)) {}

std::string ExecStarter::path_of(std::string_view name) const {
    std::string file;
    for (char c : name) file += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return directory_ + "/" + file;
}

void ExecStarter::check(std::string_view name) {
    if (!plain_name(name)) throw Error{err::kBadFileName};
    const std::string path = path_of(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw Error{start_error(errno)};
    if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) throw Error{err::kPathAccess};
}

int ExecStarter::replace(std::string_view name) {
    const std::string path = path_of(name);
    std::string arg0 = path.substr(path.rfind('/') + 1);
    char* argv[] = {arg0.data(), nullptr};
    ::execv(path.c_str(), argv);
    return start_error(errno);
}

}  // namespace veldor
