/*
 * Draws a fixed credits panel on the console, holds it until a key is pressed and leaves the text
 * colour at 3. The text is a table of sixteen lines whose null entries are filled in by
 * setting_line from the credits constants, so the table and that function's switch must agree on
 * the positions.
 */
#include "conversions/about.h"

#include <string>

#include "console/padded.h"
#include "console/sjis.h"
#include "screen_kit/credits.h"

namespace veldor {

namespace {

// Applies only to the lines setting_line builds; the literals in kLines carry their own trailing
// spaces.
constexpr int kPanelWidth = 79;

// Lines 2 to 17 of the panel; nullptr marks the lines built from settings.
constexpr const char* kLines[16] = {
    "                                                                               ",
    "                                                                               ",
    "      ノルカミエラトスについて                                                 ",
    "                                                       Ｖｅｒ１．００          ",
    "                                                                               ",
    nullptr,  // author credit
    "        【作　成　日】  １９９３－１１－０３　　　　　　　　　　　　　　　　 　",
    "        【参考　文献】  水理公式集（土木学会）　　　　　　　　　　　　　   　　",
    "                        月刊「水道」（全国簡易水道協議会）1986　No.9､10        ",
    "                                                          1987  No.1           ",
    nullptr,  // development tool, first line
    nullptr,  // development tool, second line
    "                                                                               ",
    "                                                                               ",
    "         なにか、キーを押してください。                                        ",
    "                                                                               ",
};

std::string setting_line(int index) {
    switch (index) {
        case 5: return padded(std::string("        【作　成　者】　") + credits::kAboutAuthor, kPanelWidth);
        case 10: return padded(std::string("        ") + credits::kToolLine1, kPanelWidth);
        default: return padded(std::string("        ") + credits::kToolLine2, kPanelWidth);
    }
}

}  // namespace

void show_about(Console& con) {
    con.put_line("\f");
    con.set_colour(15);
    for (int i = 0; i < 16; ++i) con.put_line(kLines[i] != nullptr ? sjis::lit(kLines[i]) : setting_line(i));
    con.wait_for_key();
    con.set_colour(3);
}

}  // namespace veldor
