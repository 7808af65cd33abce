// The key labels for the page: which key each column of the label line is
// and each label's text, from the model's key-label module, sent to the page
// whenever they change, for its taps on the label line and its key buttons.
#pragma once

#include <cstdint>
#include <vector>

#include "console/screen.h"

namespace veldor::web {

class LabelSender {
public:
    void update(const Screen& screen);

private:
    std::vector<std::uint32_t> sent_;
};

// The message's layout: 80 key numbers (0: no key), then for each of the ten
// keys the number of its cells followed by its cells, packed as the grid's.
std::vector<std::uint32_t> label_message(const Screen& screen);

}  // namespace veldor::web
