#include "program_kit/headless_backend.h"

#include <unistd.h>

#include <cerrno>

#include "console/screen_text.h"

namespace veldor {

HeadlessBackend::HeadlessBackend(int in_fd, int out_fd, int rows) : in_(in_fd), out_(out_fd), rows_(rows) {}

int HeadlessBackend::next(std::int64_t /*deadline_ms*/) {
    unsigned char b = 0;
    for (;;) {
        const ssize_t n = ::read(in_, &b, 1);
        if (n == 1) return b;
        if (n < 0 && errno == EINTR) continue;
        return kEnd;
    }
}

void HeadlessBackend::dump(const Screen& screen) {
    // The last dump's text is kept: the dump at the end is most often of the
    // screen already dumped at the last prompt (input that ends there), and
    // building it again would be half the work of a short run.
    if (!dumped_ || &screen != dumped_screen_ || screen.version() != dumped_version_) {
        last_dump_ = "\f\n";
        append_screen_text(last_dump_, screen);
    }
    const char* p = last_dump_.data();
    std::size_t left = last_dump_.size();
    while (left > 0) {
        const ssize_t n = ::write(out_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // nobody reads the dumps any more; the program goes on
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    dumped_ = true;
    dumped_screen_ = &screen;
    dumped_version_ = screen.version();
}

void HeadlessBackend::show(const Screen& screen, Moment moment) {
    if (moment == Moment::Final || !dumped_ || screen.version() != dumped_version_) dump(screen);
}

Key HeadlessBackend::next_key(const Screen&) { return decoder_.decode(*this); }

// A script has no idle moments: the next key is whatever comes next.
std::optional<Key> HeadlessBackend::poll_key(const Screen&) { return decoder_.decode(*this); }

}  // namespace veldor
