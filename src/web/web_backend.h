// The page's console: the model's grid sent to the page, which draws it as
// text, and keys from the page's keyboard handler and key buttons. The
// program runs in a worker of its own beside the page.
//
// Keys arrive as the bytes the headless protocol uses (UTF-8 text, the xterm
// function-key sequences, Esc then a digit), so the model's own key decoder
// reads them. While the program computes without waiting (a long table), the
// grid is sent and the worker's messages (keys, Stop) taken at the display's
// rate; Ctrl-C or the Stop button then end the program as Ctrl-C ends it in
// the terminal.
#pragma once

#include <cstdint>
#include <vector>

#include "console/backend.h"
#include "console/key_decoder.h"
#include "web/page_cells.h"
#include "web/web_labels.h"

namespace veldor::web {

class WebBackend : public Backend, private ByteSource {
public:
    WebBackend() = default;

    int rows() const override { return 25; }
    void show(const Screen& screen, Moment moment) override;
    Key next_key(const Screen& screen) override;
    std::optional<Key> poll_key(const Screen& screen) override;
    void progress(const Screen& screen) override;
    void pause() override;
    void restore() override {}
    void resume(const Screen&) override {}
    void table_written(const WrittenTable& table) override;
    void fields_shown(std::uint16_t screen_id, std::span<const FieldSpot> fields, Computed computed) override;

    // For other long work than screen lines (printing): true when the page
    // is due a turn (about every frame), which take_turn then gives it,
    // ending the program when the user asked to stop meanwhile.
    bool turn_due();
    void take_turn();

private:
    std::int64_t now_ms() override;
    int next(std::int64_t deadline_ms) override;
    void send_grid(const Screen& screen, bool waiting);
    [[noreturn]] void stopped();
    bool clock_look();
    [[gnu::noinline]] void frame_if_due(const Screen& screen);

    KeyDecoder decoder_;
    LabelSender labels_;
    std::vector<std::uint32_t> cells_;
    double last_frame_ms_ = 0;
    double last_look_ms_ = 0;
    unsigned since_clock_ = 0;
    unsigned look_every_ = 16;  // lines between looks at the clock
};

}  // namespace veldor::web
