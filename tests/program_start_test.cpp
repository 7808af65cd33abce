// The start of a program: closed standard descriptors, and where the other
// program is looked for when the system does not say where we are.
#include "posix/program_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "program_kit/program_names.h"

using veldor::e2e::fkey;
using veldor::e2e::Options;
using veldor::e2e::run;
using veldor::e2e::scratch_dir;

namespace {

namespace fs = std::filesystem;

// ===== Closed standard descriptors =====

// A directory holding a `veldor` that starts the built one with some of its
// standard descriptors closed.
std::string veldor_with(const std::string& redirections) {
    const std::string dir = scratch_dir();
    const std::string script = dir + "/veldor";
    std::ofstream(script) << "#!/bin/sh\nexec '" << VELDOR_BIN_DIR << "/veldor' " << redirections << "\n";
    ::chmod(script.c_str(), 0755);
    return dir;
}

// The flow screen printed once, then the end of the input.
const std::string kFlowPrinted = "1\n" + fkey(9);

TEST(ClosedStandardDescriptors, TakeNoFileAndBreakNothing) {
    const auto reference = run("veldor", kFlowPrinted);
    ASSERT_EQ(reference.status, 0);
    ASSERT_FALSE(reference.printed.empty());
    ASSERT_FALSE(reference.dumps.empty());
    const auto no_input = run("veldor", "");
    ASSERT_EQ(no_input.status, 0);

    const struct {
        const char* redirections;
        bool input;  // whether the keys reach the program
        bool dumps;  // whether the dumps reach the test
    } cases[] = {
        {">&-", true, false},           {"2>&-", true, true},      {"<&-", false, true},
        {"<&- >&- 2>&-", false, false}, {">&- 2>&-", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redirections);
        Options o;
        o.bin_dir = veldor_with(c.redirections);
        const auto r = run("veldor", kFlowPrinted, o);
        EXPECT_EQ(r.status, 0);
        // Only the printed bytes in the printout: no dump, no message.
        EXPECT_EQ(r.printed, c.input ? reference.printed : std::string());
        if (!c.dumps)
            EXPECT_TRUE(r.dumps.empty());
        else
            EXPECT_EQ(r.dumps, c.input ? reference.dumps : no_input.dumps);
    }
}

// ===== Where the other program is =====

// A scratch directory with an executable file `name` in it; its real path.
std::string dir_with_file(const std::string& name) {
    const std::string dir = fs::canonical(scratch_dir()).string();
    std::ofstream(dir + "/" + name) << "#!/bin/sh\n";
    ::chmod((dir + "/" + name).c_str(), 0755);
    return dir;
}

TEST(ProgramDirectory, FromTheOwnExecutableElseFromAPathInArgv0) {
    const std::string real = dir_with_file("veldor");
    const std::string other = fs::canonical(scratch_dir()).string();
    fs::create_symlink(real + "/veldor", other + "/link");
    const std::string relative = fs::relative(real + "/veldor", fs::current_path()).string();
    const std::string missing_link = other + "/no-such-link";

    const struct {
        const char* what;
        std::string self_exe;
        const char* argv0;
        std::string expected;
    } cases[] = {
        {"the link names the executable", other + "/link", "/somewhere/else/veldor", real},
        {"the link wins over argv[0]", other + "/link", "veldor", real},
        {"no link, no argv[0]", missing_link, nullptr, ""},
        {"no link, an empty argv[0]", missing_link, "", ""},
        {"no link, argv[0] without a slash", missing_link, "veldor", ""},
        {"no link, argv[0] names no file", missing_link, "/no/such/dir/veldor", ""},
        {"no link, argv[0] names a directory", missing_link, "/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(veldor::program_directory(c.self_exe.c_str(), c.argv0), c.expected) << c.what;

    // argv[0] as a path: absolute, relative to the working directory, and
    // through a link, which is followed to the file as the system's own
    // link is.
    for (const std::string& argv0 : {real + "/veldor", relative, "./" + relative, other + "/link"})
        EXPECT_EQ(veldor::program_directory(missing_link.c_str(), argv0.c_str()), real) << argv0;
    EXPECT_EQ(veldor::program_directory(nullptr, (real + "/veldor").c_str()), real);
    EXPECT_EQ(veldor::program_directory(nullptr, nullptr), "");
}

TEST(ProgramDirectory, TheRunningTestIsFoundThroughTheSystem) {
    if (!fs::exists("/proc/self/exe")) GTEST_SKIP() << "no /proc here";
    EXPECT_EQ(veldor::program_directory("/proc/self/exe", "no-slash"),
              fs::canonical("/proc/self/exe").parent_path().string());
}

TEST(ExecStarter, WithoutADirectoryEveryStartIsAMissingFile) {
    veldor::ExecStarter starter{std::string()};
    for (const char* name : {"MIRTAS", "VELDOR"}) {
        try {
            starter.check(name);
            ADD_FAILURE() << name << " passed the check";
        } catch (const veldor::Error& e) {
            EXPECT_EQ(e.code, veldor::err::kFileNotFound) << name;
        }
        EXPECT_EQ(starter.replace(name, {}), veldor::err::kFileNotFound) << name;
    }
}

TEST(ExecStarter, LooksOnlyInItsDirectory) {
    const std::string programs = dir_with_file("mirtas");
    veldor::ExecStarter starter(programs);
    EXPECT_EQ(starter.path_of("MIRTAS"), programs + "/mirtas");
    EXPECT_NO_THROW(starter.check("MIRTAS"));
    try {
        starter.check("VELDOR");
        ADD_FAILURE() << "VELDOR passed the check in a directory without it";
    } catch (const veldor::Error& e) {
        EXPECT_EQ(e.code, veldor::err::kFileNotFound);
    }
}

// ===== The programs' names =====

TEST(ProgramNames, PlainNamesAndCases) {
    // A started name never reaches a path, and stays within 64 bytes.
    for (const char* ok : {"MIRTAS", "veldor", "a", "x-y_9"}) EXPECT_TRUE(veldor::plain_name(ok)) << ok;
    for (const char* bad : {"", "../mirtas", "/bin/sh", "a b", "mirtas.sh", "\x83\x7e"})
        EXPECT_FALSE(veldor::plain_name(bad)) << bad;
    EXPECT_TRUE(veldor::plain_name(std::string(64, 'a')));
    EXPECT_FALSE(veldor::plain_name(std::string(65, 'a')));
    // ASCII letters only, under any locale: bytes above 0x7f go through unchanged.
    EXPECT_EQ(veldor::lower_case("VELDOR-2_x\x82\xa0"), "veldor-2_x\x82\xa0");
    EXPECT_EQ(veldor::upper_case("mirtas-2_X\x82\xa0"), "MIRTAS-2_X\x82\xa0");
}

TEST(ProgramNames, EndOfRunLines) {
    const std::vector<std::string> none;
    const std::vector<std::string> running = {"printer command \"lp\" still running", "another"};
    // The cause only after an error report (status 1); the printer's notes always.
    EXPECT_EQ(veldor::end_of_run_lines("veldor", 1, "E053 file not found", none), "veldor: E053 file not found\n");
    EXPECT_EQ(veldor::end_of_run_lines("veldor", 0, "E053 file not found", none), "");
    EXPECT_EQ(veldor::end_of_run_lines("veldor", 130, "E053 file not found", none), "");
    EXPECT_EQ(veldor::end_of_run_lines("mirtas", 1, "", none), "");
    EXPECT_EQ(veldor::end_of_run_lines("mirtas", 1, "why", running),
              "mirtas: why\nmirtas: printer command \"lp\" still running\nmirtas: another\n");
    EXPECT_EQ(veldor::end_of_run_lines("mirtas", 0, "", running),
              "mirtas: printer command \"lp\" still running\nmirtas: another\n");
}

}  // namespace
