#include "console/history.h"

#include <algorithm>

#include "console/sjis.h"

namespace veldor {

namespace {

bool has_control(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
}

bool plain_condition(std::string_view c) {
    if (c.empty()) return false;
    return std::all_of(c.begin(), c.end(), [](char ch) { return ch > ' ' && ch < 0x7F; });
}

}  // namespace

// A text with a control character (a tab typed into the line) could not be
// written as one line of the file: it is not kept.
void remember(std::vector<Remembered>& kept, const Remembered& r) {
    if (!plain_condition(r.condition) || r.text.empty() || has_control(r.text)) return;
    std::erase(kept, r);
    kept.push_back(r);
    // Per condition: the oldest of its values beyond the bound go.
    std::size_t of_condition = 0;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (it->condition == r.condition) ++of_condition;
    for (auto it = kept.begin(); of_condition > kRememberedPerCondition && it != kept.end();) {
        if (it->condition == r.condition) {
            it = kept.erase(it);
            --of_condition;
        } else {
            ++it;
        }
    }
    if (kept.size() > kRememberedMost)
        kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(kept.size() - kRememberedMost));
}

std::vector<std::string> recalled(const std::vector<Remembered>& kept, std::string_view condition) {
    std::vector<std::string> values;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (it->condition == condition) values.push_back(it->text);
    return values;
}

std::string history_text(const std::vector<Remembered>& kept) {
    std::string out;
    for (const Remembered& r : kept) {
        out += r.condition;
        out += '\t';
        out += sjis::to_utf8(r.text);
        out += '\n';
    }
    return out;
}

std::vector<Remembered> parse_history(std::string_view utf8) {
    std::vector<Remembered> kept;
    while (!utf8.empty()) {
        const std::size_t end = utf8.find('\n');
        // A last line without its line end was cut short: left out.
        if (end == std::string_view::npos) break;
        const std::string_view line = utf8.substr(0, end);
        utf8.remove_prefix(end + 1);
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        const std::string_view condition = line.substr(0, tab);
        const std::string_view text = line.substr(tab + 1);
        if (!plain_condition(condition) || text.empty() || has_control(text)) continue;
        std::string sjis_text = sjis::from_utf8(text);
        // Characters outside the screen's set are dropped by the conversion:
        // such a line is not what was typed.
        if (sjis::to_utf8(sjis_text) != text) continue;
        remember(kept, {std::string(condition), std::move(sjis_text)});
    }
    return kept;
}

}  // namespace veldor
