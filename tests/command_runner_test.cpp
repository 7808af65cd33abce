// The one runner of `veldor calc` / `mirtas table` that the native programs
// and the Node wrappers share: what it writes on standard error and the
// status it ends with, for each way a run can end.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_runner.h"

namespace {

namespace cli = veldor::cli;

struct Ended {
    int status = -1;
    std::string out;
    std::vector<std::string> errors;  // each call of FrontEnd::error
};

// out_fails: the write of standard output fails with that error number
// (the front end stops the run, as both do); by_signal: what the front
// end's signal_status answers (-1: no signal came), none: it has none (Node).
Ended run(const char* command, std::vector<std::string> args, int out_fails = 0,
          std::optional<int> by_signal = std::nullopt) {
    Ended e;
    int failed = 0;
    cli::FrontEnd front;
    front.out = [&](std::string_view bytes) {
        if (out_fails != 0) {
            failed = out_fails;
            throw cli::Stopped{};
        }
        e.out += bytes;
    };
    front.error = [&](std::string_view bytes) { e.errors.emplace_back(bytes); };
    front.open_input = [](std::string_view, std::string& why) -> cli::InputReader {
        why = "no such file";
        return {};
    };
    front.output_error = [&] { return failed; };
    if (by_signal) front.signal_status = [s = *by_signal] { return s; };
    e.status = cli::run_command(std::string_view(command) == "calc" ? "veldor" : "mirtas", command, args, front);
    return e;
}

const std::vector<std::string> kFlow = {"hw-flow", "D=0.3", "I=0.005", "C=120", "--format", "csv"};

TEST(CommandRunner, AFaultIsOneWholeLineNamedByProgramAndCommand) {
    const Ended calc = run("calc", {"no-such-screen"});
    EXPECT_EQ(calc.status, 2);
    EXPECT_TRUE(calc.out.empty());
    ASSERT_EQ(calc.errors.size(), 1u);
    EXPECT_EQ(calc.errors[0].rfind("veldor calc: ", 0), 0u) << calc.errors[0];
    EXPECT_EQ(calc.errors[0].find('\n'), calc.errors[0].size() - 1) << calc.errors[0];

    const Ended table = run("table", {"manning", "n=0.013"});
    EXPECT_EQ(table.status, 2);
    ASSERT_EQ(table.errors.size(), 1u);
    EXPECT_EQ(table.errors[0].rfind("mirtas table: ", 0), 0u) << table.errors[0];
}

TEST(CommandRunner, HowTheRunEnds) {
    const Ended ok = run("calc", kFlow);
    EXPECT_EQ(ok.status, 0);
    EXPECT_NE(ok.out.find('\n'), std::string::npos);
    EXPECT_TRUE(ok.errors.empty());

    // A failed write ends the run with status 1 and says why, once.
    const Ended full = run("calc", kFlow, ENOSPC);
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.out.empty());
    EXPECT_EQ(full.errors,
              std::vector<std::string>{"veldor calc: standard output: " + std::string(std::strerror(ENOSPC)) + "\n"});

    // A signal's status wins, and the write it cut short is not a fault.
    const Ended signalled = run("calc", kFlow, EPIPE, 130);
    EXPECT_EQ(signalled.status, 130);
    EXPECT_TRUE(signalled.errors.empty());

    // No signal came: the write's fault as without the hook.
    const Ended unsignalled = run("table", {"manning", "D=0.3", "n=0.013"}, EPIPE, -1);
    EXPECT_EQ(unsignalled.status, 1);
    EXPECT_EQ(unsignalled.errors,
              std::vector<std::string>{"mirtas table: standard output: " + std::string(std::strerror(EPIPE)) + "\n"});
}

}  // namespace
