#include "posix/history_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace veldor {

namespace {

// The whole file, or nothing when it cannot be read.
bool read_whole(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;  // no file yet: nothing kept
    char buf[8192];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            // A file far beyond what is ever written is not ours.
            if (out.size() > 4 * 1024 * 1024) {
                ok = false;
                break;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        ok = n == 0;
        break;
    }
    ::close(fd);
    return ok;
}

bool write_whole(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The lock on the file's lock file, held while it lives. Another program
// holds it for the few milliseconds of a write; one that is stopped
// (Ctrl-Z) in the middle of one could hold it for good, so the wait is
// bounded: without the lock the value waits for the next write.
class Lock {
public:
    static constexpr int kTries = 100;  // 10 ms apart: a second
    explicit Lock(const std::string& path) : fd_(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0) return;
        for (int i = 0; i < kTries; ++i) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            const timespec pause{0, 10'000'000};
            ::nanosleep(&pause, nullptr);
        }
        ::close(fd_);
        fd_ = -1;
    }
    ~Lock() {
        if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace

std::vector<Remembered> FileHistoryStore::load() {
    std::string text;
    std::vector<Remembered> kept;
    if (read_whole(path_, text)) kept = parse_history(text);
    for (const Remembered& r : unwritten_) remember(kept, r);
    return kept;
}

void FileHistoryStore::add(const Remembered& r) {
    remember(unwritten_, r);
    if (write_merged()) unwritten_.clear();
}

bool FileHistoryStore::write_merged() {
    const Lock lock(path_);
    if (!lock.held()) return false;
    std::string text;
    if (!read_whole(path_, text)) return false;
    std::vector<Remembered> kept = parse_history(text);
    for (const Remembered& u : unwritten_) remember(kept, u);
    std::string temp = path_ + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = write_whole(fd, history_text(kept)) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path_.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

namespace {

// The folders of a path made where missing (private, as the state folder
// is meant to be); false when one cannot be.
bool make_folders(const std::string& dir) {
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<HistoryStore> history_store_from_environment(bool headless) {
    if (const char* named = std::getenv("VELDOR_HISTORY")) {
        if (*named == '\0') return std::make_unique<MemoryHistoryStore>();
        return std::make_unique<FileHistoryStore>(named);
    }
    if (headless) return std::make_unique<MemoryHistoryStore>();
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
        state = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        state = std::string(home) + "/.local/state";
    } else {
        return std::make_unique<MemoryHistoryStore>();
    }
    const std::string dir = state + "/veldor";
    if (!make_folders(dir)) return std::make_unique<MemoryHistoryStore>();
    return std::make_unique<FileHistoryStore>(dir + "/history");
}

}  // namespace veldor
