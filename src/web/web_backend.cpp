#include "web/web_backend.h"

#include <csignal>

#include "console/error.h"
#include "web/host.h"
#include "web/web_fields.h"
#include "web/web_table.h"

namespace veldor::web {

namespace {

constexpr double kFrameMs = 16.0;  // a frame and a turn for messages about every display frame
constexpr int kPollMs = 100;       // poll_key: idle wait, as in the terminal
constexpr int kPauseMs = 1500;     // the guard pause, as in the terminal
// The clock is a call out to JavaScript (about half a microsecond, as
// long as a table's line takes): it is looked at about every quarter to
// whole millisecond, however fast the lines come.
constexpr double kLookSoonMs = 0.25;
constexpr double kLookLateMs = 1.0;
constexpr unsigned kMostLinesPerLook = 4096;

}  // namespace

void WebBackend::send_grid(const Screen& screen, bool waiting) {
    const std::size_t n = static_cast<std::size_t>(screen.rows()) * Screen::kColumns;
    cells_.resize(n);
    std::size_t i = 0;
    for (int row = 1; row <= screen.rows(); ++row)
        for (int col = 1; col <= Screen::kColumns; ++col) cells_[i++] = packed_cell(screen.cell(row, col));
    labels_.update(screen);
    web::send_grid(cells_.data(), screen.rows(), screen.cursor_row(), screen.cursor_col(), waiting);
    last_frame_ms_ = web::now_ms();
}

void WebBackend::show(const Screen& screen, Moment moment) { send_grid(screen, moment == Moment::InputWait); }

void WebBackend::fields_shown(std::uint16_t screen_id, std::span<const FieldSpot> fields, Computed computed) {
    web::send_fields(fields_json(screen_id, fields, computed));
}

void WebBackend::stopped() {
    // As SIGINT ends the program in the terminal.
    throw ProgramExit{128 + SIGINT};
}

// The clock's look, due every look_every_ lines: whether a frame is due,
// the count halved or doubled to keep the looks that far apart.
bool WebBackend::clock_look() {
    since_clock_ = 0;
    const double now = web::now_ms();
    const double since_look = now - last_look_ms_;
    last_look_ms_ = now;
    if (since_look < kLookSoonMs && look_every_ < kMostLinesPerLook)
        look_every_ *= 2;
    else if (since_look > kLookLateMs && look_every_ > 1)
        look_every_ /= 2;
    return now - last_frame_ms_ >= kFrameMs;
}

bool WebBackend::turn_due() { return ++since_clock_ >= look_every_ && clock_look(); }

void WebBackend::take_turn() {
    last_frame_ms_ = web::now_ms();
    if (yield_to_page()) stopped();
}

// Called for every line the program writes: all but the count's step is
// out of line, since a function that may give the page a turn carries the
// code that suspends and resumes it, which a line's call should not run
// through.
void WebBackend::progress(const Screen& screen) {
    if (++since_clock_ >= look_every_) frame_if_due(screen);
}

void WebBackend::frame_if_due(const Screen& screen) {
    if (!clock_look()) return;
    send_grid(screen, false);
    if (yield_to_page()) stopped();
}

std::int64_t WebBackend::now_ms() { return static_cast<std::int64_t>(web::now_ms()); }

int WebBackend::next(std::int64_t deadline_ms) {
    int timeout = -1;
    if (deadline_ms != kNever) {
        const std::int64_t left = deadline_ms - now_ms();
        timeout = static_cast<int>(left < 0 ? 0 : left > (1 << 30) ? (1 << 30) : left);
    }
    const int b = next_byte(timeout);
    if (b == web::kStopped) stopped();
    return b;
}

Key WebBackend::next_key(const Screen& screen) {
    send_grid(screen, true);
    return decoder_.decode(*this);
}

std::optional<Key> WebBackend::poll_key(const Screen& screen) {
    send_grid(screen, true);
    return decoder_.decode(*this, now_ms() + kPollMs);
}

void WebBackend::table_written(const WrittenTable& table) { send_table(table); }

void WebBackend::pause() {
    if (sleep_in_page(kPauseMs)) stopped();
}

}  // namespace veldor::web
