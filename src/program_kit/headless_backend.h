// The headless console: keys from standard input, screen dumps to standard
// output. Used when standard input is not a terminal, for scripts and for
// the end-to-end tests.
//
// Input is read one byte at a time, never further than the key being taken,
// so that what follows a hand-over reaches the next program. Each time the
// program starts to wait for input or starts a guard pause, and the screen
// changed since the last dump, a dump is written: a line holding only a form
// feed, then every screen line as UTF-8 without its trailing blanks. One
// last dump is written when the program ends or hands over.
#pragma once

#include <cstdint>
#include <string>

#include "console/backend.h"
#include "console/key_decoder.h"
#include "program_kit/interrupts.h"

namespace veldor {

class HeadlessBackend : public Backend, public Interrupts, private ByteSource {
public:
    HeadlessBackend(int in_fd, int out_fd, int rows = 25);

    int rows() const override { return rows_; }
    void show(const Screen& screen, Moment moment) override;
    Key next_key(const Screen& screen) override;
    std::optional<Key> poll_key(const Screen& screen) override;
    void pause() override {}
    void restore() override {}
    void resume(const Screen&) override {}

    // Interrupts: signals keep their default actions here.
    int fd() const override { return -1; }
    void handle() override {}

private:
    // A script has no pauses between its bytes: no clock, no time limit.
    std::int64_t now_ms() override { return 0; }
    int next(std::int64_t deadline_ms) override;
    void dump(const Screen& screen);

    int in_;
    int out_;
    int rows_;
    KeyDecoder decoder_;
    bool dumped_ = false;
    const Screen* dumped_screen_ = nullptr;
    std::uint64_t dumped_version_ = 0;
    std::string last_dump_;
};

}  // namespace veldor
