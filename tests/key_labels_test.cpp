// The label line read back: which key a column is and what each label
// shows, as the terminal's clicks and the page's taps and buttons use it.
#include <gtest/gtest.h>

#include "console/key_labels.h"
#include "console/sjis.h"

namespace veldor {
namespace {

std::string text_of(const std::vector<Cell>& cells) {
    std::string s;
    for (const Cell& c : cells) {
        if (c.kind == CellKind::WideRight) continue;
        s += static_cast<char>(c.b0);
        if (c.kind == CellKind::WideLeft) s += static_cast<char>(c.b1);
    }
    return s;
}

SoftKeys labelled() {
    SoftKeys keys;
    keys.shown = true;
    keys.strings[0] = sjis::from_utf8("計算\r");
    keys.strings[4] = sjis::from_utf8("一覧表を出す");  // 12 bytes: three characters fit
    keys.strings[6] = "ABCDEFGHI";
    keys.strings[8] = sjis::from_utf8("aあいう");  // the third character has one byte of room
    keys.strings[9] = sjis::from_utf8("終了\r");
    return keys;
}

TEST(KeyLabels, EveryColumnOfACellIsItsKey) {
    Screen screen;
    key_labels::draw(screen, labelled());
    const struct {
        int col, key;
    } cases[] = {{1, 1}, {8, 1}, {9, 2}, {40, 5}, {41, 6}, {72, 9}, {73, 10}, {80, 10}, {0, 0}, {81, 0}};
    for (const auto& c : cases) EXPECT_EQ(key_labels::key_at(screen, c.col), c.key) << "column " << c.col;
}

TEST(KeyLabels, AHiddenLineHasNoKeysAndNoTexts) {
    Screen screen;
    SoftKeys keys = labelled();
    key_labels::draw(screen, keys);
    keys.shown = false;
    key_labels::draw(screen, keys);
    for (int col = 1; col <= Screen::kColumns; ++col) EXPECT_EQ(key_labels::key_at(screen, col), 0) << col;
    for (int k = 1; k <= 10; ++k) EXPECT_TRUE(key_labels::label_cells(screen, k).empty()) << k;
}

TEST(KeyLabels, TextsAreWhatTheLineShows) {
    Screen screen;
    key_labels::draw(screen, labelled());
    EXPECT_EQ(text_of(key_labels::label_cells(screen, 1)), sjis::from_utf8("計算\r"));
    EXPECT_EQ(text_of(key_labels::label_cells(screen, 2)), "");
    EXPECT_EQ(text_of(key_labels::label_cells(screen, 5)), sjis::from_utf8("一覧表"));
    EXPECT_EQ(text_of(key_labels::label_cells(screen, 7)), "ABCDEF");
    // A full-width character without room for both halves is a blank, and
    // a trailing blank is not part of the text.
    EXPECT_EQ(text_of(key_labels::label_cells(screen, 9)), sjis::from_utf8("aあい"));
    // Key 10 has a number of two digits and one byte less.
    EXPECT_EQ(text_of(key_labels::label_cells(screen, 10)), sjis::from_utf8("終了\r"));
    // The carriage return is the screen's own symbol.
    EXPECT_EQ(key_labels::label_cells(screen, 1).back().kind, CellKind::Symbol);
}

// Drawn over the line of another set, whose full-width characters stand
// one column off or in other colours, the line is the one drawn on a blank
// line: no half of an old character is left, none of the new is blanked,
// and the screen counts it as changed even when it looks the same.
TEST(KeyLabels, ALineDrawnOverAnotherIsTheLineDrawnAfresh) {
    SoftKeys shifted = labelled();
    shifted.strings[0] = sjis::from_utf8("a計算\r");
    shifted.strings[4] = sjis::from_utf8("x一覧表を出す");
    shifted.strings[6] = sjis::from_utf8("東京都");
    shifted.strings[8] = sjis::from_utf8("あいう");
    SoftKeys hidden = labelled();
    hidden.shown = false;
    const struct {
        const char* what;
        SoftKeys before, after;
        int colour_before, colour_after;
    } cases[] = {
        {"characters one column to the right", labelled(), shifted, 7, 7},
        {"characters one column to the left", shifted, labelled(), 7, 7},
        {"the same keys in another colour", labelled(), labelled(), 7, 3},
        {"the same line again", shifted, shifted, 5, 5},
        {"a hidden line shown", hidden, shifted, 7, 6},
        {"a line hidden", shifted, hidden, 7, 6},
    };
    for (const auto& c : cases) {
        Screen fresh, over;
        over.set_colour(c.colour_before);
        key_labels::draw(over, c.before);
        over.set_colour(c.colour_after);
        const std::uint64_t version = over.version();
        key_labels::draw(over, c.after);
        fresh.set_colour(c.colour_after);
        key_labels::draw(fresh, c.after);
        EXPECT_NE(over.version(), version) << c.what;
        for (int col = 1; col <= Screen::kColumns; ++col)
            EXPECT_EQ(over.cell(25, col), fresh.cell(25, col)) << c.what << ", column " << col;
    }
}

}  // namespace
}  // namespace veldor
