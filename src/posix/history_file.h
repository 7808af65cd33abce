// The values typed at number prompts, kept in a file both programs share
// ($XDG_STATE_HOME/veldor/history), so that they come back after a
// hand-over and in the next run.
//
// The file is never required: where it cannot be read or written the
// values are this run's only, and nothing is said. Each new value is
// written by reading the file afresh under an exclusive lock on a lock
// file beside it, merging, writing a temporary file and renaming it over
// the old one: a reader sees the old file or the new one, never a part,
// and two programs writing at once lose nothing of each other's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/history.h"

namespace veldor {

class FileHistoryStore : public HistoryStore {
public:
    explicit FileHistoryStore(std::string path) : path_(std::move(path)) {}
    std::vector<Remembered> load() override;
    void add(const Remembered& r) override;

    const std::string& path() const { return path_; }

private:
    bool write_merged();

    std::string path_;
    // What this run typed and the file does not hold yet (it could not be
    // written): kept for the run, and written with the next value.
    std::vector<Remembered> unwritten_;
};

// The store the environment names. VELDOR_HISTORY set: that file, or none
// when it is empty. Unset: $XDG_STATE_HOME/veldor/history (an absolute
// XDG_STATE_HOME only), else ~/.local/state/veldor/history, its folders
// made where missing; the headless mode keeps no file unless the variable
// names one. No file: a store of the run only.
std::unique_ptr<HistoryStore> history_store_from_environment(bool headless);

}  // namespace veldor
