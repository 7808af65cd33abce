// The values typed at number prompts, kept per condition so that Up and
// Down at the prompt bring them back, as a shell keeps its history.
//
// The model keeps them in memory and hands every new one to a store that
// the machine side provides (a file shared by both programs, the browser's
// storage); the store decides whether they outlive the run. The rules of
// what is kept (one of each value per condition, the newest last, bounded)
// live here, so that every store keeps the same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veldor {

// One value typed at a condition's prompt. condition: ASCII, without
// blanks, naming the screen and its key ("0031.F1"); text: the line as
// typed (Shift-JIS), blanks around it removed.
struct Remembered {
    std::string condition;
    std::string text;
    friend bool operator==(const Remembered&, const Remembered&) = default;
};

inline constexpr std::size_t kRememberedPerCondition = 20;
inline constexpr std::size_t kRememberedMost = 1000;

// r added as the newest: an equal value of the same condition before it
// goes, and the oldest go beyond the bounds (per condition, then in all).
// An empty text, a control character in it or a condition not of the
// form above is not kept.
void remember(std::vector<Remembered>& kept, const Remembered& r);

// The values of one condition, the newest first.
std::vector<std::string> recalled(const std::vector<Remembered>& kept, std::string_view condition);

// The text of a history file (UTF-8, one "condition<TAB>text" line each,
// the oldest first), and back. A line that is not of that form (a damaged
// or foreign file) is left out; so is a text that is not UTF-8 of the
// screen's set or holds a control character.
std::string history_text(const std::vector<Remembered>& kept);
std::vector<Remembered> parse_history(std::string_view utf8);

// Where the values outlive the run, if anywhere.
class HistoryStore {
public:
    virtual ~HistoryStore() = default;
    // Every value kept, the oldest first (what other runs left, and what
    // this one added).
    virtual std::vector<Remembered> load() = 0;
    // One more value typed. A store that cannot keep it says nothing: the
    // value is then this run's only.
    virtual void add(const Remembered& r) = 0;
};

// A store of this run only: the headless mode's, and wherever no file can
// be kept.
class MemoryHistoryStore : public HistoryStore {
public:
    std::vector<Remembered> load() override { return kept_; }
    void add(const Remembered& r) override { remember(kept_, r); }

private:
    std::vector<Remembered> kept_;
};

}  // namespace veldor
