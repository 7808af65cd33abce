// Every condition key of every screen: pressed, it opens its own prompt on
// the line under the selection line. Each prompt is compared whole, every
// blank included, as the user sees it (the question mark after it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

using veldor::e2e::fkey;
using veldor::e2e::lines_of;
using veldor::e2e::run_here;

namespace {

// One expected keypress: number goes to fkey, and the two strings are compared exactly with
// adjacent screen rows. For {4, "Ｃ", kCoefficient}, F4 must leave "Ｃ" after the selection prompt
// and open the coefficient prompt below it.
struct Key {
    int number;
    const char* typed;   // what the key types, as echoed after the selection prompt
    const char* prompt;  // its prompt, without the "?"
};

// The rows of screens() fill these fields by position, so a new or moved field means editing every
// row.
struct Screen {
    const char* name;
    const char* program;
    // Empty for the gradient table, where mirtas needs no key to reach its screen.
    std::string open;       // keys from the program's start to the screen
    const char* selection;  // the screen's selection prompt, without the "?"
    // Numbers may have gaps: HW(Q) lists 1, 3 and 4, with no entry for the flow.
    std::vector<Key> keys;
};

// The prompts shared by several screens.
const char* const kPipe = "        管内径（ｍ）を入力  ";
const char* const kFlow = "        流量Ｑ（ｍ3／sec）を入力  ";
// The two gradient prompts are not interchangeable: the Hazen-Williams screens show this wording,
// while Manning, Kutter and the gradient table show the shorter one.
const char* const kGradientHw = "        勾配（Ｉ＝ｈ／Ｌ）を小数で入力  ";
const char* const kGradient = "        勾配（ｈ／Ｌ）を小数で入力  ";
const char* const kCoefficient = "        流速係数Ｃを入力  ";
const char* const kLength = "        延長（ｍ）を入力  ";
const char* const kRoughness = "        粗度係数（ｎ）を入力  ";
const char* const kD1 = "        管径ｄ1（ｍ）を入力  ";
const char* const kCount = "        本数ｎ（本）を入力  ";

// The selection prompts differ in wording and also in their closing blanks: two half-width here,
// two full-width for Kutter, and a single full-width one in kSelectAndShort. Merging any of them
// would break the exact match.
const char* const kSelect = "        10キー・ファンクションキーより選択  ";
const char* const kSelectKutter = "        10キー・ファンクションキーより選択　　";
const char* const kSelectOr = "        番号または、ファンクションキーを選択　　";
const char* const kSelectAnd = "        番号及びファンクションキーを選択　　";
const char* const kSelectAndShort = "        番号及びファンクションキーを選択　";

// Conversion k from the main menu: keys 1-3 of the conversion menu type
// the number, 4-10 are typed.
std::string conversion(int k) { return "N\n" + (k <= 3 ? fkey(k) : std::to_string(k) + "\n"); }

const std::vector<Screen>& screens() {
    // Built on the first call, so fkey and conversion run inside the test and not during static
    // initialization. A prompt that differs from a shared constant, even by one blank, is written
    // out in its row: HW(C) key 1 ends in three blanks where kPipe has two.
    static const std::vector<Screen> all = {
        {"HW(Q)",
         "veldor",
         fkey(1),
         kSelect,
         {{1, "管径", "        管径Ｄ（ｍ）を入力  "}, {3, "勾配", kGradientHw}, {4, "Ｃ", kCoefficient}}},
        {"HW(D)", "veldor", fkey(2), kSelect, {{2, "流量", kFlow}, {3, "勾配", kGradientHw}, {4, "Ｃ", kCoefficient}}},
        {"HW(I)",
         "veldor",
         fkey(3),
         kSelect,
         {{1, "管径", kPipe}, {2, "流量", kFlow}, {4, "Ｃ", kCoefficient}, {5, "延長", kLength}}},
        {"HW(C)",
         "veldor",
         fkey(4),
         kSelect,
         {{1, "管径", "        管内径（ｍ）を入力   "}, {2, "流量", kFlow}, {3, "勾配", kGradientHw}}},
        {"HW(V)", "veldor", fkey(5), kSelect, {{1, "管径", kPipe}, {3, "勾配", kGradientHw}, {4, "Ｃ", kCoefficient}}},
        {"Weston", "veldor", fkey(6), kSelect, {{1, "管径", kPipe}, {2, "流量", kFlow}, {5, "延長", kLength}}},
        {"Tokyo",
         "veldor",
         fkey(7),
         kSelect,
         {{1, "管径", "        管内径（cｍ）を入力  "},
          {2, "流量", "        流量Ｑ（cｍ3／sec）を入力  "},
          {5, "延長", kLength}}},
        {"Manning", "veldor", fkey(8), kSelect, {{1, "管径", kPipe}, {3, "勾配", kGradient}, {6, "Ｎ", kRoughness}}},
        {"Kutter",
         "veldor",
         fkey(9),
         kSelectKutter,
         {{1, "管径", kPipe}, {3, "勾配", kGradient}, {6, "Ｎ", kRoughness}}},
        {"conversion 1", "veldor", conversion(1), kSelectOr, {{1, "1", kD1}, {2, "2", kCount}}},
        {"conversion 2", "veldor", conversion(2), kSelectAnd, {{1, "1", kD1}, {2, "2", kCount}}},
        {"conversion 3",
         "veldor",
         conversion(3),
         kSelectAnd,
         {{1, "1", kD1}, {2, "2", "        分解する管径ｄ2（ｍ）を入力   "}}},
        {"conversion 4",
         "veldor",
         conversion(4),
         kSelectAndShort,
         {{1, "1", kD1}, {2, "2", "        管径ｄ2（ｍ）を入力  "}}},
        {"conversion 5",
         "veldor",
         conversion(5),
         kSelectAnd,
         {{1, "1", "        延長Ｌ1（ｍ）を入力  "}, {2, "2", kD1}, {3, "3", "        管径ｄ2（ｍ）を入力  "}}},
        {"conversion 6",
         "veldor",
         conversion(6),
         kSelectAnd,
         {{1, "1", kD1}, {2, "2", "        延長Ｌ1（ｍ）を入力  "}, {3, "3", "        延長Ｌ2（ｍ）を入力    "}}},
        {"conversion 7",
         "veldor",
         conversion(7),
         kSelectAnd,
         {{1, "1", "        損失水頭ｈ1（ｍ）を入力  "},
          {2, "2", "        口径ｄ1（ｍ）を入力  "},
          {3, "3", "        口径ｄ2（ｍ）を入力   "}}},
        {"conversion 8",
         "veldor",
         conversion(8),
         kSelectAnd,
         {{1, "1", "        口径ｄ1（ｍ）を入力   "},
          {2, "2", "        損失水頭ｈ1（ｍ）を入力  "},
          {3, "3", "        損失水頭ｈ2（ｍ）を入力  "}}},
        {"conversion 9",
         "veldor",
         conversion(9),
         kSelectAnd,
         {{1, "1", "        流量Ｑ1（ｍ3／sec）を入力  "},
          {2, "2", "        口径ｄ1（ｍ）を入力   "},
          {3, "3", "        口径ｄ2（ｍ）を入力    "}}},
        {"conversion 10",
         "veldor",
         conversion(10),
         kSelectAnd,
         {{1, "1", "        口径ｄ1（ｍ）を入力   "},
          {2, "2", "        流量Ｑ1（ｍ3／sec）を入力  "},
          {3, "3", "        流量Ｑ2（ｍ3／sec）を入力  "}}},
        {"gradient table",
         "mirtas",
         "",
         kSelect,
         {{1, "管径", kPipe},
          {3, "勾配", kGradient},
          {4, "個数", "        勾配の個数（ｋ）を入力し  "},
          {5, "間隔", "        勾配の間隔（ｐ）を入力  "},
          {6, "Ｎ", kRoughness}}},
    };
    return all;
}

TEST(EveryPrompt, EachConditionKeyOpensItsPrompt) {
    // Every key gets its own run from the program's start, so nothing entered for one key can
    // affect the next.
    for (const Screen& s : screens()) {
        for (const Key& k : s.keys) {
            SCOPED_TRACE(std::string(s.name) + ", key " + std::to_string(k.number));
            // The input ends at the prompt: the last screen is the one that waits there.
            const auto r = run_here(s.program, s.open + fkey(k.number));
            // A fatal check, since r.last() below needs a dump to read. It also ends the whole
            // test, leaving later keys untried.
            ASSERT_FALSE(r.dumps.empty());
            const std::vector<std::string> lines = lines_of(r.last());
            // The whole row is rebuilt, so a wrong echo counts as no selection line at all.
            const std::string selected = std::string(s.selection) + "? " + k.typed;
            // The row is searched for from the top, which spares the table a position for each
            // screen.
            std::size_t row = 0;
            while (row < lines.size() && lines[row] != selected) ++row;
            // One bound covers two failures. With 25 lines, a missing selection line leaves row at
            // 25, and one found on the last line gives 24; both fail, so lines[row + 1] is never
            // read past the end.
            ASSERT_LT(row + 1, lines.size()) << "no selection line \"" << selected << "\" in:\n" << r.last();
            // A mismatch here is not fatal, and the remaining keys still run. The message counts
            // rows from 1: a selection line at index 20 puts the prompt at index 21, reported as
            // row 22.
            EXPECT_EQ(lines[row + 1], std::string(k.prompt) + "?") << "row " << row + 2;
        }
    }
}

}  // namespace
