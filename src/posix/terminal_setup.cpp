#include "posix/terminal_setup.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace veldor {

// ===== The locale's character set =====

TextEncoding terminal_encoding_from_locale() {
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') {
            name = v;
            break;
        }
    }
    if (name == nullptr) return TextEncoding::Utf8;
    // A locale object of its own, so that the program's global locale (and
    // with it every conversion of numbers) stays "C".
    if (locale_t loc = ::newlocale(LC_CTYPE_MASK, name, locale_t{}); loc != locale_t{}) {
        const TextEncoding e = text_encoding::of_codeset(::nl_langinfo_l(CODESET, loc));
        ::freelocale(loc);
        return e;
    }
    return text_encoding::of_locale_name(name);
}

// ===== The width probe =====

namespace {

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// The column of a cursor position report (ESC [ row ; col R) that ends buf,
// 0 when buf does not end in one; start is where the report begins.
int report_column(const std::string& buf, std::size_t& start) {
    if (buf.empty() || buf.back() != 'R') return 0;
    const std::size_t esc = buf.rfind('\x1b');
    if (esc == std::string::npos || esc + 1 >= buf.size() || buf[esc + 1] != '[') return 0;
    int row = 0;
    int col = 0;
    int* field = &row;
    bool digits = false;
    for (std::size_t i = esc + 2; i + 1 < buf.size(); ++i) {
        const char c = buf[i];
        if (c >= '0' && c <= '9') {
            // Any number of digits: one beyond any screen stays out of range.
            *field = std::min(*field * 10 + (c - '0'), 100000);
            digits = true;
        } else if (c == ';' && field == &row && digits) {
            field = &col;
            digits = false;
        } else {
            return 0;
        }
    }
    if (field != &col || !digits || row < 1) return 0;
    start = esc;
    return col;
}

}  // namespace

bool ambiguous_wide(int in_fd, int out_fd, const TermCaps& caps, const TermInput& input, std::string& typed_ahead) {
    if (const char* v = std::getenv("VELDOR_AMBIGUOUS_WIDTH"); v != nullptr) {
        if (std::strcmp(v, "1") == 0) return false;
        if (std::strcmp(v, "2") == 0) return true;
    }
    // Shift-JIS and EUC-JP terminals draw every two-byte character two
    // columns wide: there is nothing to ask.
    if (caps.encoding != TextEncoding::Utf8 || input.position_request.empty()) return false;
    if (!write_all(out_fd, caps.move(0, 0) + "\xC3\x97" + input.position_request)) return false;

    // One byte at a time, so that nothing after the answer is taken.
    const long long deadline = now_ms() + kWidthProbeMs;
    std::string got;
    for (;;) {
        const long long left = deadline - now_ms();
        if (left <= 0) break;
        pollfd p{in_fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        unsigned char b = 0;
        const ssize_t r = ::read(in_fd, &b, 1);
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (r != 1) break;
        got += static_cast<char>(b);
        std::size_t start = 0;
        if (const int col = report_column(got, start); col != 0) {
            typed_ahead += got.substr(0, start);
            // × was drawn in column 1: the cursor after it is in column 3
            // when it took two.
            return col == 3;
        }
    }
    typed_ahead += got;
    return false;
}

}  // namespace veldor
