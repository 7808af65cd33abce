/*
 * Runs a menu page in a loop, matching typed lines through names_key, until act returns false.
 */
#include "screen_kit/menu.h"

#include <string>

#include "console/sjis.h"
#include "screen_kit/block.h"

namespace veldor {

void enter_menu(Console& con, const Menu& m) {
    for (;;) {
        m.start(con);
        con.set_place({m.id, 0});
        // Needed on every pass: a calculator screen run by act can leave its own key strings and
        // hidden labels.
        define_label_keys(con, m.keys);
        con.show_key_labels(true);
        m.draw_page(con);
        con.set_colour(6);
        const std::string selection = con.read_line(sjis::lit(m.prompt));
        con.set_colour(3);
        for (const MenuChoice& c : m.choices) {
            if (!names_key(selection, c.label, c.number)) continue;
            if (!m.act(con, c.action)) return;
            // Leaves the search, not the menu.
            break;
        }
    }
}

}  // namespace veldor
