#include "web/web_history.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
// A text of the worker's, as UTF-8 in the module's memory (malloc'd: the
// caller frees it): its latest view of what storage holds (which 0), or
// what a write's transaction just read (which 1).
EM_JS(char*, js_prompts_text, (int which, int* size), {
    const bytes = new TextEncoder().encode(which ? Module.page.promptsToMerge() : Module.page.promptsStored());
    const p = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, p);
    HEAP32[size >> 2] = bytes.length;
    return p;
});
// A value was typed: the worker writes (now, or after the write it is in).
EM_JS(void, js_prompts_changed, (), {
    Module.page.promptsChanged();
});
// The text of a merge, for the worker's transaction.
EM_JS(void, js_prompts_merged, (const char* text, int size, std::uint32_t generation), {
    Module.page.promptsMerged(new TextDecoder().decode(HEAPU8.subarray(text, text + size)), generation >>> 0);
});
// clang-format on

namespace veldor::web {

namespace {

std::string worker_text(int which) {
    int size = 0;
    char* bytes = js_prompts_text(which, &size);
    std::string text(bytes, static_cast<std::size_t>(size));
    std::free(bytes);
    return text;
}

}  // namespace

std::vector<Remembered> PageHistoryStore::load() {
    std::vector<Remembered> kept = parse_history(worker_text(0));
    for (const Remembered& u : unwritten_) remember(kept, u);
    return kept;
}

void PageHistoryStore::add(const Remembered& r) {
    remember(unwritten_, r);
    ++generation_;
    js_prompts_changed();
}

std::string PageHistoryStore::merged(std::string_view stored, std::uint32_t& generation) const {
    std::vector<Remembered> kept = parse_history(stored);
    for (const Remembered& u : unwritten_) remember(kept, u);
    generation = generation_;
    return history_text(kept);
}

void PageHistoryStore::written(std::uint32_t generation) {
    if (generation == generation_) unwritten_.clear();
}

void PageHistoryStore::forget() {
    unwritten_.clear();
    ++generation_;
}

PageHistoryStore& page_history() {
    static PageHistoryStore store;
    return store;
}

}  // namespace veldor::web

// The worker calls these from its storage transactions, while the program
// waits for a key or after it ended: plain calls that never wait.
extern "C" {

// The text the write's transaction read, merged with the unwritten values,
// handed back to the worker (js_prompts_merged).
EMSCRIPTEN_KEEPALIVE void web_prompts_merge() {
    std::uint32_t generation = 0;
    const std::string out = veldor::web::page_history().merged(veldor::web::worker_text(1), generation);
    js_prompts_merged(out.data(), static_cast<int>(out.size()), generation);
}

EMSCRIPTEN_KEEPALIVE void web_prompts_written(std::uint32_t generation) {
    veldor::web::page_history().written(generation);
}

EMSCRIPTEN_KEEPALIVE void web_prompts_forget() { veldor::web::page_history().forget(); }
}
