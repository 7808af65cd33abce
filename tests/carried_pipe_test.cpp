// The pipe handed from the Manning and Kutter screens to MIRTAS, MIRTAS's
// own NAME=value arguments, and the options both programs answer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "screen_kit/handed_values.h"

namespace veldor {
namespace {

using e2e::dump_with;
using e2e::fkey;
using e2e::Options;
using e2e::run;

const std::string kMirtasTitle = "     Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式より管の流速Ｖ・流量Ｑを求める。";
const std::string kRowD = "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）　　    ";
const std::string kRowI0 = "              [Ｆ・３]  Ｉ：最初の勾配（ｈ／Ｌ）";
const std::string kRowK = "              [Ｆ・４]  ｋ：勾配の個数          ";
const std::string kRowP = "              [Ｆ・５]  ｐ：勾配のピッチ        ";
const std::string kRowN = "              [Ｆ・６]  ｎ：粗度係数            ";

// Rows 8 to 12 of MIRTAS's input screen in dump `index`.
std::vector<std::string> inputs(const e2e::Run& r, int index) {
    std::vector<std::string> out;
    for (int row = 8; row <= 12; ++row) out.push_back(r.line(index, row));
    return out;
}

// ===== The values themselves =====

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(HandedValues, EveryValueArrivesExactly) {
    std::vector<float> values = {
        0.0f,           0.2f,         0.013f,      1.0f / 3.0f, 0.0005f, 1e-45f, 1.17549435e-38f,
        3.40282347e38f, -123456.789f, 16777216.0f, 1e-7f};
    // and a spread of bit patterns over the finite floats
    std::uint32_t bits = 12345;
    for (int i = 0; i < 20000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f) && f != 0.0f) values.push_back(f);
    }
    for (float f : values) {
        const std::string arg = handed_value("D", f);
        ASSERT_EQ(arg.rfind("D=", 0), 0u);
        const std::optional<Single> back = read_handed_value(arg.substr(2));
        ASSERT_TRUE(back.has_value()) << arg;
        EXPECT_TRUE(same_bits(back->value(), f)) << arg << " read back as " << back->value();
    }
    EXPECT_EQ(handed_value("n", 0.013f), "n=0.013");
    // -0 reads as 0, as the number prompt reads a typed "-0"; no screen
    // holds a -0 to hand on.
    EXPECT_EQ(read_handed_value(handed_value("D", -0.0f).substr(2))->value(), 0.0f);
}

// ===== The hand-over =====

TEST(CarriedPipe, ManningAndKutterHandTheirPipeToMirtas) {
    for (const std::string menu : {"8", "9"}) {
        SCOPED_TRACE(menu);
        const auto r = run("veldor", menu + "\n1\n0.35\n3\n0.004\n6\n0.013\n" + fkey(5));
        const int at = dump_with(r, kMirtasTitle);
        ASSERT_GE(at, 0);
        // D and n of the screen; I0, k and p at their start values
        EXPECT_EQ(inputs(r, at), (std::vector<std::string>{kRowD + "   0.3500", kRowI0 + "   0.0000", kRowK + "  10",
                                                           kRowP + "   0.0005", kRowN + "   0.0130"}));
    }
}

// What arrives is the value itself, not its four shown decimals: the table
// after the hand-over is the one of the same values typed into MIRTAS.
TEST(CarriedPipe, TheTableIsThatOfTheValuesTyped) {
    const std::string table = "3\n0.001\n7\nMANN\n";
    const auto handed = run("veldor", "8\n1\n0.123456789\n6\n0.0131313\n" + fkey(5) + table);
    const auto typed = run("mirtas", "1\n0.123456789\n6\n0.0131313\n" + table);
    const int h = dump_with(handed, "Ｍａｎｎｉｎｇの公式");
    const int t = dump_with(typed, "Ｍａｎｎｉｎｇの公式");
    ASSERT_GE(h, 0);
    ASSERT_GE(t, 0);
    EXPECT_EQ(handed.dumps[static_cast<std::size_t>(h)], typed.dumps[static_cast<std::size_t>(t)]);
}

// ===== MIRTAS's command line =====

TEST(MirtasArguments, ValuesForTheInputScreen) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{"D=0.2", "n=0.013"},
         {kRowD + "   0.2000", kRowI0 + "   0.0000", kRowK + "  10", kRowP + "   0.0005", kRowN + "   0.0130"}},
        {{"I0=0.001", "k=3", "p=0.002", "D=0.5", "n=0.02"},
         {kRowD + "   0.5000", kRowI0 + "   0.0010", kRowK + "   3", kRowP + "   0.0020", kRowN + "   0.0200"}},
        // read as the number prompt reads: full-width digits, blanks, an
        // exponent
        {{"D=０．２５", "k= 2 0", "p=5E-4", "n=0"},
         {kRowD + "   0.2500", kRowI0 + "   0.0000", kRowK + "  20", kRowP + "   0.0005", kRowN + "   0.0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto r = run("mirtas", "", Options{.env = {}, .dir = {}, .args = c.args});
        EXPECT_EQ(r.status, 0) << r.errors;
        ASSERT_FALSE(r.dumps.empty());
        EXPECT_EQ(inputs(r, 0), c.rows);
    }
}

TEST(MirtasArguments, ABadOneIsTheUsageAndStatusTwo) {
    // Read whole or refused: no value without a digit (the prompt's empty
    // line is 0, an argument's is a mistake), no byte dropped unseen.
    for (const std::string bad :
         {"D=abc", "D=1,5", "D=1e39", "x=1", "d=0.2", "D", "--d=0.2", "N=0.013", "n=", "D=-", "D=.", "D=e5",
          "D=\xff\xfe", "D=0\xF0\x9F\x98\x80.3", "D=300\x82\x8d\x82\x8d", "D=\xC0\xB0.3"}) {
        SCOPED_TRACE(bad);
        const auto r = run("mirtas", "", Options{.env = {}, .dir = {}, .args = {"D=0.2", bad}});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.dumps.empty());
        // (The browser edition's runner gets its arguments as JavaScript
        // strings, invalid bytes already replaced: the text up to them.)
        std::size_t high = 0;
        while (high < bad.size() && (static_cast<unsigned char>(bad[high]) & 0x80) == 0) ++high;
        if (high == bad.size()) {
            EXPECT_EQ(r.errors.rfind("mirtas: unknown argument \"" + bad + "\"\nUsage: mirtas", 0), 0u) << r.errors;
        } else {
            EXPECT_EQ(r.errors.rfind("mirtas: unknown argument \"" + bad.substr(0, high), 0), 0u) << r.errors;
            EXPECT_NE(r.errors.find("\nUsage: mirtas"), std::string::npos) << r.errors;
        }
    }
    // a name given twice: which was meant?
    for (const std::string again : {"D=0.3", "D=0.2"}) {
        const auto r = run("mirtas", "", Options{.env = {}, .dir = {}, .args = {"D=0.2", "n=0.013", again}});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.dumps.empty());
        EXPECT_EQ(r.errors.rfind("mirtas: D given twice\nUsage: mirtas", 0), 0u) << r.errors;
    }
    // a terminal's commands in an argument are shown, not sent
    const auto esc = run("mirtas", "", Options{.env = {}, .dir = {}, .args = {"D=\x1b]0;TITLE\a\xc2\x9b"}});
    EXPECT_EQ(esc.errors.rfind("mirtas: unknown argument \"D=\\x1b]0;TITLE\\x07\\u009b\"\n", 0), 0u) << esc.errors;
    // VELDOR takes no values at all
    const auto v = run("veldor", "", Options{.env = {}, .dir = {}, .args = {"D=0.2"}});
    EXPECT_EQ(v.status, 2);
    EXPECT_TRUE(v.dumps.empty());
}

// ===== Options =====

TEST(ProgramOptions, ShortFormsAnswerAsTheLongOnes) {
    for (const std::string program : {"veldor", "mirtas"}) {
        for (const auto& [short_form, long_form] : {std::pair{"-h", "--help"}, std::pair{"-V", "--version"}}) {
            SCOPED_TRACE(program + " " + short_form);
            const auto s = run(program, "", Options{.env = {}, .dir = {}, .args = {short_form}});
            const auto l = run(program, "", Options{.env = {}, .dir = {}, .args = {long_form}});
            EXPECT_EQ(s.status, 0);
            EXPECT_TRUE(s.dumps.empty());
            EXPECT_EQ(s.errors, "");
            EXPECT_EQ(s.status, l.status);
            EXPECT_EQ(s.dumps, l.dumps);
            EXPECT_EQ(s.errors, l.errors);
        }
        const auto help = run(program, "", Options{.env = {}, .dir = {}, .args = {"-h"}});
        EXPECT_EQ(help.status, 0);
    }
}

}  // namespace
}  // namespace veldor
