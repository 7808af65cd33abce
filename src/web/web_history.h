// The values typed at prompts in the page, kept in the browser's storage
// (IndexedDB, program_worker.js) in the history file's own text, so that
// they come back after a reload as the native programs' come back from
// their file.
//
// The worker reads the stored text before the module starts and keeps its
// latest view of it (after its own writes, and after another tab's); a
// prompt takes that view with what this page typed and storage does not
// hold yet, as the native store takes the file with its unwritten values.
// A write is the native one too: inside one storage transaction the stored
// text is read afresh, this page's unwritten values merged into it here
// (web_prompts_merge) and the result put back, so that two tabs lose
// nothing of each other's. Storage that cannot be had leaves the values
// unwritten: this page's only, across the hand-overs, never an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/history.h"

namespace veldor::web {

class PageHistoryStore : public HistoryStore {
public:
    std::vector<Remembered> load() override;
    void add(const Remembered& r) override;

    // The text to store: `stored` (what storage holds now) with the
    // unwritten values merged in; the count of values added so far, which
    // written() is given back once that text is stored.
    std::string merged(std::string_view stored, std::uint32_t& generation) const;
    // The text merged at `generation` is stored: the unwritten values go,
    // unless more were typed since (they are merged again with the next
    // write; merging one twice changes nothing).
    void written(std::uint32_t generation);
    // The page cleared its history: nothing of this page's is left to write.
    void forget();

private:
    std::vector<Remembered> unwritten_;
    std::uint32_t generation_ = 0;
};

// The page's one store, kept across the hand-overs between the programs.
PageHistoryStore& page_history();

}  // namespace veldor::web
