/*
 * Flattens the label line into one array of 32-bit words and hands it to the page, first comparing
 * it with the array last sent so that an unchanged line costs no call into JavaScript.
 */
#include "web/web_labels.h"

#include <emscripten.h>

#include "console/key_labels.h"
#include "web/web_backend.h"

// clang-format off
EM_JS(void, js_labels, (const void* words, int count), {
    Module.page.labels(HEAPU32.slice(words >> 2, (words >> 2) + count));
});
// clang-format on

namespace veldor::web {

std::vector<std::uint32_t> label_message(const Screen& screen) {
    std::vector<std::uint32_t> m;
    for (int col = 1; col <= Screen::kColumns; ++col)
        m.push_back(static_cast<std::uint32_t>(key_labels::key_at(screen, col)));
    for (int k = 1; k <= key_labels::kKeys; ++k) {
        const std::vector<Cell> cells = key_labels::label_cells(screen, k);
        // The count goes first because labels differ in length: a reader finds the next key only
        // by stepping over this one's cells.
        m.push_back(static_cast<std::uint32_t>(cells.size()));
        for (const Cell& c : cells) m.push_back(packed_cell(c));
    }
    return m;
}

void LabelSender::update(const Screen& screen) {
    std::vector<std::uint32_t> m = label_message(screen);
    if (m == sent_) return;
    sent_ = std::move(m);
    js_labels(sent_.data(), static_cast<int>(sent_.size()));
}

}  // namespace veldor::web
