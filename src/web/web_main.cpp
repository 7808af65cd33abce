// The browser edition's entry: both programs in one WebAssembly module,
// built twice from this file: for the page (VELDOR_WEB_NODE 0) and for Node
// (VELDOR_WEB_NODE 1).
//
// In a page, the worker the page runs the module in calls web_run("VELDOR")
// and gets the exit status when the program ends. Under Node, main runs the
// program named by --program (VELDOR by default) headless on standard input
// and output, as the native programs do when their input is not a terminal;
// the arguments after the wrapper's own follow the native programs' rules.
//
// The hand-over starts the other program's body in the same module, with a
// new console, as the exec of the native programs starts it afresh. Under
// Node the other program must still be there as a runnable file in the
// program directory (--dir, else the directory of this script), as beside a
// native executable, so that a missing or unusable one gives the same error.
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output_pieces.h"
#include "console/console.h"
#include "mirtas/mirtas.h"
#include "program_kit/program_names.h"
#include "veldor/main_menu.h"
#include "web/host.h"
#include "web/web_printer.h"

#if VELDOR_WEB_NODE
#include "program_kit/headless_backend.h"
#include "program_kit/usage.h"
#include "web/node_cli.h"
#include "web/page_cells.h"
#else
#include "web/web_backend.h"
#include "web/web_history.h"
#endif

namespace veldor::web {

namespace {

struct HandOver {
    std::string name;
    std::vector<std::string> args;  // as on a native program's command line
};

using Body = void (*)(Console&, std::span<const std::string> args);

// The hand-over's own arguments are always the program's; anything else
// starts it without them.
Body body_of(std::string_view name) {
    if (name == "VELDOR") return [](Console& con, std::span<const std::string>) { veldor_program(con); };
    if (name == "MIRTAS") {
        return [](Console& con, std::span<const std::string> args) {
            MirtasStart start;
            if (!start.read(args)) start = {};
            mirtas_program(con, start);
        };
    }
    return nullptr;
}

class WebStarter : public ProgramStarter {
public:
    // directory: where the program files are (Node); empty in a page.
    explicit WebStarter(std::string directory) : directory_(std::move(directory)) {}

    void check(std::string_view name) override {
        if (!plain_name(name)) throw Error{err::kBadFileName};
#if VELDOR_WEB_NODE
        const std::string path = directory_ + "/" + lower_case(name);
        if (const int e = node_check_program(path.c_str())) throw Error{e};
#else
        if (body_of(upper_case(name)) == nullptr) throw Error{err::kFileNotFound};
#endif
    }

    int replace(std::string_view name, std::span<const std::string> args) override {
        if (body_of(upper_case(name)) == nullptr) return err::kFileNotFound;
        throw HandOver{upper_case(name), {args.begin(), args.end()}};
    }

private:
    std::string directory_;
};

// The program's status, and the cause under its last report for the line on
// standard error.
int run_one(Body body, std::span<const std::string> args, const std::string& name, Backend& backend,
            Printer::Opener printer, ProgramStarter& starter, std::string* cause = nullptr) {
    Console con(backend, std::move(printer), starter, name);
#if VELDOR_WEB_NODE
    // The values typed at prompts, kept as long as the program runs, across
    // the hand-overs between the two programs.
    static MemoryHistoryStore history;
    con.set_history_store(history);
#else
    // In the page also across reloads, in the browser's storage.
    con.set_history_store(page_history());
#endif
    const int status = con.run_program([body, args](Console& c) { body(c, args); });
    if (cause != nullptr) *cause = con.report_cause();
    return status;
}

// Runs `name` and whatever it hands over to; the status of the last one.
int run_programs(std::string name, const std::string& directory, std::vector<std::string> args = {}) {
    WebStarter starter(directory);
#if VELDOR_WEB_NODE
    NodePrinterNotes notes;
#endif
    for (;;) {
        try {
#if VELDOR_WEB_NODE
            HeadlessBackend backend(0, 1);
            std::string cause;
            const int status = run_one(body_of(name), args, name, backend, node_printer(&notes), starter, &cause);
            // As the native programs tell it, after the screen's last dump.
            std::fputs(end_of_run_lines(lower_case(name), status, cause, notes.left_running).c_str(), stderr);
            return status;
#else
            WebBackend backend;
            return run_one(body_of(name), args, name, backend, page_printer(backend), starter);
#endif
        } catch (const HandOver& h) {
            name = h.name;
            args = h.args;
        }
    }
}

}  // namespace

}  // namespace veldor::web

#if VELDOR_WEB_NODE
namespace veldor::web {
namespace {

// The build's look at VELDOR's first screen, for the page to draw before
// its module is ready: the screen the program first waits on, as a script.
class FirstScreen : public Backend {
public:
    int rows() const override { return 25; }
    void show(const Screen&, Moment) override {}
    Key next_key(const Screen& screen) override {
        std::fputs(first_screen_script(screen).c_str(), stdout);
        throw ProgramExit{0};
    }
    std::optional<Key> poll_key(const Screen& screen) override { return next_key(screen); }
    void pause() override {}
    void restore() override {}
    void resume(const Screen&) override {}
};

int write_first_screen() {
    FirstScreen backend;
    WebStarter starter({});
    NodePrinterNotes notes;
    return run_one(body_of("VELDOR"), {}, "VELDOR", backend, node_printer(&notes), starter);
}

}  // namespace
}  // namespace veldor::web
#endif

#if !VELDOR_WEB_NODE
// Called by the page (asynchronously: the program suspends while it waits).
extern "C" EMSCRIPTEN_KEEPALIVE int web_run(const char* name) {
    const std::string n = veldor::upper_case(name);
    if (veldor::web::body_of(n) == nullptr) return 2;
    return veldor::web::run_programs(n, {});
}

int main() { return 0; }  // the page starts the program itself

#else
// The wrapper's own options come first (--program NAME, --dir DIR,
// --closed 1 when it found its standard output closed), ended by "--"; the
// user's arguments after them.
int main(int argc, char** argv) {
    using namespace veldor;
    using namespace veldor::web;
    std::string program = "VELDOR";
    bool stdout_closed = false;
    std::string script = argc > 0 ? argv[0] : "";
    std::string directory = script.rfind('/') == std::string::npos ? "." : script.substr(0, script.rfind('/'));
    int i = 1;
    for (; i < argc; i += 2) {
        const std::string_view opt = argv[i];
        if (opt == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) break;
        if (opt == "--program")
            program = upper_case(argv[i + 1]);
        else if (opt == "--dir")
            directory = argv[i + 1];
        else if (opt == "--closed")
            stdout_closed = std::string_view(argv[i + 1]) == "1";
        else
            break;
    }
    if (i + 1 == argc && std::string_view(argv[i]) == "--first-screen") {
        const int status = write_first_screen();
        std::fflush(stdout);
        node_exit(status);
    }
    if (body_of(program) == nullptr) {
        std::fprintf(stderr, "no such program: %s\n", program.c_str());
        node_exit(2);
    }
    const std::string prog = lower_case(program);
    if (const int status = run_node_subcommand(prog.c_str(), program == "VELDOR" ? "calc" : "table", argc - i, argv + i,
                                               stdout_closed);
        status >= 0) {
        node_exit(status);
    }
    // MIRTAS takes the values of its input screen; VELDOR nothing.
    const std::vector<std::string> args(argv + i, argv + argc);
    ArgumentReader read;
    if (program == "MIRTAS")
        read = [](std::span<const std::string> a, std::string& why) { return MirtasStart().read(a, &why); };
    const Language language = message_language_from_environment();
    const ArgumentAnswer answer = answer_arguments(prog, args, read, VELDOR_VERSION, language);
    if (answer.status >= 0) {
        std::fwrite(answer.err.data(), 1, answer.err.size(), stderr);
        std::fflush(stderr);
        // Straight to the descriptor, so that a failed write is seen.
        const int e = stdout_closed ? EBADF : node_write(1, answer.out.data(), answer.out.size());
        if (e != 0 && !answer.out.empty()) {
            const std::string line = cli::standard_output_fault(prog, e);
            node_write(2, line.data(), line.size());
            node_exit(1);
        }
        node_exit(answer.status);
    }
    node_exit(run_programs(program, directory, args));
}
#endif
