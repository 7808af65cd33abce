// The values kept for the number prompts: what is kept (one of each value
// per condition, bounded), the file's text, and the file itself: written
// whole through a rename, by two writers at once without a loss, and never
// required.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/history.h"
#include "console/sjis.h"
#include "e2e_support.h"
#include "posix/history_file.h"

using veldor::FileHistoryStore;
using veldor::Remembered;
using veldor::e2e::read_file;
using veldor::e2e::scratch_dir;

namespace {

std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        ::closedir(d);
    }
    return names;
}

// prefix and number ("c12"), built by appending: GCC 12 warns wrongly of
// an overlap in prefix + std::to_string(i).
std::string numbered(std::string prefix, int i) {
    prefix += std::to_string(i);
    return prefix;
}

// ===== What is kept =====

TEST(History, OneOfEachValuePerConditionTheNewestLast) {
    std::vector<Remembered> kept;
    for (const char* t : {"0.1", "0.2", "0.1", "0.3"}) veldor::remember(kept, {"0031.F1", t});
    veldor::remember(kept, {"0031.F3", "0.1"});
    veldor::remember(kept, {"0031.F1", ""});  // an empty line is no value
    veldor::remember(kept, {"", "0.5"});
    veldor::remember(kept, {"0031.F1", "0.\t5"});  // not one line of the file
    veldor::remember(kept, {"0031 F1", "0.5"});
    EXPECT_EQ(veldor::recalled(kept, "0031.F1"), (std::vector<std::string>{"0.3", "0.1", "0.2"}));
    EXPECT_EQ(veldor::recalled(kept, "0031.F3"), (std::vector<std::string>{"0.1"}));
    EXPECT_TRUE(veldor::recalled(kept, "0032.F1").empty());
}

TEST(History, BoundedPerConditionAndInAll) {
    std::vector<Remembered> kept;
    for (int i = 0; i < 30; ++i) veldor::remember(kept, {"A", std::to_string(i)});
    const auto a = veldor::recalled(kept, "A");
    ASSERT_EQ(a.size(), veldor::kRememberedPerCondition);
    EXPECT_EQ(a.front(), "29");
    EXPECT_EQ(a.back(), "10");
    for (int i = 0; i < 2000; ++i) veldor::remember(kept, {numbered("c", i % 150), std::to_string(i)});
    EXPECT_EQ(kept.size(), veldor::kRememberedMost);
    EXPECT_EQ(kept.back().text, "1999");
    EXPECT_TRUE(veldor::recalled(kept, "A").empty()) << "the oldest went first";
}

TEST(History, FileTextBackAndDamagedLinesLeftOut) {
    std::vector<Remembered> kept;
    veldor::remember(kept, {"0031.F1", "0.05"});
    veldor::remember(kept, {"0037.F2", veldor::sjis::from_utf8("５００００")});
    const std::string text = veldor::history_text(kept);
    EXPECT_EQ(text, "0031.F1\t0.05\n0037.F2\t５００００\n");
    EXPECT_EQ(veldor::parse_history(text), kept);
    // No tab, an empty condition or text, a blank in the condition, a
    // control character, a character outside the screen's set, invalid
    // UTF-8, and a last line cut short: each left out.
    const std::string damaged =
        "garbage\n\t0.1\nA\t\nA B\t0.1\nA\t0\x01"
        "1\nA\t0😀\nA\t\xff\n" +
        text + "A\t0.9";
    EXPECT_EQ(veldor::parse_history(damaged), kept);
}

// ===== The file =====

TEST(HistoryFile, WrittenWholeThroughARenameAndReadByTheNextRun) {
    const std::string dir = scratch_dir();
    const std::string path = dir + "/history";
    {
        FileHistoryStore store(path);
        EXPECT_TRUE(store.load().empty());
        store.add({"0031.F1", "0.05"});
        store.add({"0031.F1", "0.3"});
    }
    FileHistoryStore next(path);
    EXPECT_EQ(veldor::recalled(next.load(), "0031.F1"), (std::vector<std::string>{"0.3", "0.05"}));
    EXPECT_EQ(read_file(path), "0031.F1\t0.05\n0031.F1\t0.3\n");
    // Nothing left beside it but the lock file; private to its owner.
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"history", "history.lock"}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(HistoryFile, BoundedOnDiskAndADamagedFileMended) {
    const std::string dir = scratch_dir();
    const std::string path = dir + "/history";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        static constexpr char kJunk[] = "\x00\xff junk\nX\t1\npartial";
        const std::string junk(kJunk, sizeof kJunk - 1);
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    FileHistoryStore store(path);
    for (int i = 0; i < 1200; ++i) store.add({numbered("c", i % 80), std::to_string(i)});
    const std::vector<Remembered> back = veldor::parse_history(read_file(path));
    EXPECT_EQ(back.size(), veldor::kRememberedMost);
    EXPECT_EQ(back.back(), (Remembered{"c79", "1199"}));
    EXPECT_EQ(veldor::history_text(back), read_file(path)) << "nothing but whole lines";
}

// Two programs at once: each value of either is in the file at the end.
TEST(HistoryFile, TwoWritersLoseNothing) {
    const std::string path = scratch_dir() + "/history";
    constexpr int kEach = 200;
    auto writer = [&path](const std::string& who) {
        FileHistoryStore store(path);
        for (int i = 0; i < kEach; ++i) store.add({numbered(who, i % 10), std::to_string(i)});
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();
    const std::vector<Remembered> kept = veldor::parse_history(read_file(path));
    // 20 conditions, each with its last kRememberedPerCondition values.
    EXPECT_EQ(kept.size(), 2 * 10 * veldor::kRememberedPerCondition);
    for (const char* who : {"a", "b"}) {
        for (int c = 0; c < 10; ++c) {
            const auto values = veldor::recalled(kept, numbered(who, c));
            ASSERT_EQ(values.size(), veldor::kRememberedPerCondition);
            EXPECT_EQ(values.front(), std::to_string(kEach - 10 + c));
        }
    }
}

TEST(HistoryFile, NeverRequired) {
    // Its folder a file: nothing can be written; the run keeps its values.
    const std::string dir = scratch_dir();
    std::fclose(std::fopen((dir + "/folder").c_str(), "w"));
    FileHistoryStore store(dir + "/folder/history");
    store.add({"0031.F1", "0.05"});
    store.add({"0031.F1", "0.3"});
    EXPECT_EQ(veldor::recalled(store.load(), "0031.F1"), (std::vector<std::string>{"0.3", "0.05"}));
}

// A program stopped while it holds the lock: the value waits, this run
// keeps it, and the first write after the lock is free writes it too.
TEST(HistoryFile, ALockHeldForGoodDelaysTheValueOnly) {
    const std::string path = scratch_dir() + "/history";
    const int held = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    FileHistoryStore store(path);
    store.add({"0031.F1", "0.05"});
    EXPECT_EQ(read_file(path), "");
    EXPECT_EQ(veldor::recalled(store.load(), "0031.F1"), (std::vector<std::string>{"0.05"}));
    ::close(held);
    store.add({"0031.F1", "0.3"});
    EXPECT_EQ(read_file(path), "0031.F1\t0.05\n0031.F1\t0.3\n");
}

TEST(HistoryFile, WhereTheEnvironmentPutsIt) {
    const std::string dir = scratch_dir();
    std::fclose(std::fopen((dir + "/plain-file").c_str(), "w"));
    struct Case {
        const char* what;
        const char* history;  // nullptr: unset
        std::string xdg;
        std::string home;
        bool headless;
        std::string path;  // "": for the run only
    };
    const Case cases[] = {
        {"named", "/x/h", "", dir, false, "/x/h"},
        {"named, headless", "/x/h", "", dir, true, "/x/h"},
        {"named empty", "", dir, dir, false, ""},
        {"the state folder", nullptr, dir + "/state", dir, false, dir + "/state/veldor/history"},
        {"a relative state folder is not one", nullptr, "state", dir, false, dir + "/.local/state/veldor/history"},
        {"under the home", nullptr, "", dir, false, dir + "/.local/state/veldor/history"},
        {"headless, not named", nullptr, dir + "/state", dir, true, ""},
        {"a home that cannot hold one", nullptr, "", dir + "/plain-file", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.history != nullptr)
            ::setenv("VELDOR_HISTORY", c.history, 1);
        else
            ::unsetenv("VELDOR_HISTORY");
        if (c.xdg.empty())
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", c.xdg.c_str(), 1);
        ::setenv("HOME", c.home.c_str(), 1);
        const auto store = veldor::history_store_from_environment(c.headless);
        const auto* file = dynamic_cast<const FileHistoryStore*>(store.get());
        EXPECT_EQ(file != nullptr ? file->path() : std::string(), c.path);
    }
    ::unsetenv("VELDOR_HISTORY");
}

}  // namespace
