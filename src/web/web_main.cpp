// The browser edition's entry: both programs in one WebAssembly module.
//
// In a page, the worker the page runs the module in calls web_run("VELDOR")
// and gets the exit status when the program ends. Under Node, main runs the
// program named by --program (VELDOR by default) headless on standard input
// and output, as the native programs do when their input is not a terminal.
//
// The hand-over starts the other program's body in the same module, with a
// new console, as the exec of the native programs starts it afresh. Under
// Node the other program must still be there as a runnable file in the
// program directory (--dir, else the directory of this script), as beside a
// native executable, so that a missing or unusable one gives the same error.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "gradient_table/mirtas.h"
#include "posix/headless_backend.h"
#include "shell/main_menu.h"
#include "web/host.h"
#include "web/web_backend.h"
#include "web/web_printer.h"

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
    if (name == "VELDOR") return [](Console& con, std::span<const std::string>) { MainMenu::run(con); };
    if (name == "MIRTAS") {
        return [](Console& con, std::span<const std::string> args) {
            MirtasStart start;
            if (!start.read(args)) start = {};
            Mirtas::run(con, start);
        };
    }
    return nullptr;
}

bool plain_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

std::string lower(std::string_view name) {
    std::string s;
    for (char c : name) s += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return s;
}

std::string upper(std::string_view name) {
    std::string s;
    for (char c : name) s += static_cast<char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
    return s;
}

class WebStarter : public ProgramStarter {
public:
    // directory: where the program files are (Node); empty in a page.
    explicit WebStarter(std::string directory) : directory_(std::move(directory)) {}

    void check(std::string_view name) override {
        if (!plain_name(name)) throw Error{err::kBadFileName};
        if (under_node()) {
            const std::string path = directory_ + "/" + lower(name);
            if (const int e = node_check_program(path.c_str())) throw Error{e};
        } else if (body_of(upper(name)) == nullptr) {
            throw Error{err::kFileNotFound};
        }
    }

    int replace(std::string_view name, std::span<const std::string> args) override {
        if (body_of(upper(name)) == nullptr) return err::kFileNotFound;
        throw HandOver{upper(name), {args.begin(), args.end()}};
    }

private:
    std::string directory_;
};

int run_one(Body body, std::span<const std::string> args, const std::string& name, Backend& backend,
            Printer::Opener printer, ProgramStarter& starter) {
    Console con(backend, std::move(printer), starter, name);
    return con.run_program([body, args](Console& c) { body(c, args); });
}

// Runs `name` and whatever it hands over to; the status of the last one.
int run_programs(std::string name, const std::string& directory, std::vector<std::string> args = {}) {
    WebStarter starter(directory);
    for (;;) {
        try {
            if (under_node()) {
                HeadlessBackend backend(0, 1);
                return run_one(body_of(name), args, name, backend, node_printer(), starter);
            }
            WebBackend backend;
            return run_one(body_of(name), args, name, backend, page_printer(backend), starter);
        } catch (const HandOver& h) {
            name = h.name;
            args = h.args;
        }
    }
}

}  // namespace

}  // namespace veldor::web

// Called by the page (asynchronously: the program suspends while it waits).
extern "C" EMSCRIPTEN_KEEPALIVE int web_run(const char* name) {
    const std::string n = veldor::web::upper(name);
    if (veldor::web::body_of(n) == nullptr) return 2;
    return veldor::web::run_programs(n, {});
}

int main(int argc, char** argv) {
    using namespace veldor::web;
    if (!under_node()) return 0;  // the page starts the program itself
    std::string program = "VELDOR";
    std::string script = argc > 0 ? argv[0] : "";
    std::string directory = script.rfind('/') == std::string::npos ? "." : script.substr(0, script.rfind('/'));
    std::vector<std::string> args;  // the program's own, as natively
    for (int i = 1; i < argc; ++i) {
        const std::string_view opt = argv[i];
        if (opt == "--program" && i + 1 < argc) program = upper(argv[++i]);
        else if (opt == "--dir" && i + 1 < argc) directory = argv[++i];
        else args.emplace_back(opt);
    }
    if (body_of(program) == nullptr) {
        std::fprintf(stderr, "no such program: %s\n", program.c_str());
        node_exit(2);
    }
    // MIRTAS takes the values of its input screen; VELDOR nothing.
    std::string bad = args.empty() ? "" : args.front();
    if (!args.empty() && (program != "MIRTAS" || !veldor::MirtasStart().read(args, &bad))) {
        const std::string prog = lower(program);
        std::fprintf(stderr, "%s: unknown argument \"%s\"\nUsage: %s%s\n", prog.c_str(), bad.c_str(), prog.c_str(),
                     program == "MIRTAS" ? " [NAME=VALUE...]" : "");
        node_exit(2);
    }
    node_exit(run_programs(program, directory, std::move(args)));
}
