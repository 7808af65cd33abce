// The command line in the page: `veldor calc …` and `mirtas table …` run
// by a worker of their own (batch_worker.js) on a module of their own, their
// standard output streamed to the page in pieces, their faults as lines,
// their progress now and then; the page stops a run by ending the worker.
// `--input -` reads the text the page hands over (a pasted block, an
// opened file); no other file is reachable from a page.
#include <emscripten.h>

#include <string>
#include <vector>

#include "cli/cli.h"

// clang-format off
EM_JS(void, js_batch_out, (const char* bytes, int size), {
    Module.batch.out(HEAPU8.slice(bytes, bytes + size));
});

EM_JS(void, js_batch_fault, (const char* line, int size), {
    Module.batch.fault(UTF8ToString(line, size));
});

EM_JS(void, js_batch_progress, (double done, double total), {
    Module.batch.progress(done, total);
});
// clang-format on

// args: count strings, each ended by a zero byte; input: the text of
// `--input -`. The command's exit status (2 for a command that is neither).
extern "C" EMSCRIPTEN_KEEPALIVE int web_batch(const char* args, int count, const char* input, int input_size) {
    using namespace veldor;
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) {
        words.emplace_back(args);
        args += words.back().size() + 1;
    }
    std::string stdin_text(input, static_cast<std::size_t>(input_size));
    cli::Io io;
    io.out = [](std::string_view bytes) { js_batch_out(bytes.data(), static_cast<int>(bytes.size())); };
    io.fault = [](std::string_view line) { js_batch_fault(line.data(), static_cast<int>(line.size())); };
    io.open_input = [&stdin_text](std::string_view name, std::string& why) -> cli::InputReader {
        if (name == "-") return cli::text_reader(std::move(stdin_text));
        why = "only - (the pasted or opened text) can be read in the page";
        return {};
    };
    io.progress = [](std::uint64_t done, std::uint64_t total) {
        js_batch_progress(static_cast<double>(done), static_cast<double>(total));
    };
    if (words.empty()) return 2;
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    if (words[0] == "calc") return cli::calc_command(rest, io);
    if (words[0] == "table") return cli::table_command(rest, io);
    io.fault("the first word is calc or table, not \"" + words[0] + "\"");
    return 2;
}
