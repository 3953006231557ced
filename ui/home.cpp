// The HOME screen: the five-item menu, the column of current choices, the
// hot keys, and the checks before a mode is handed to the main loop.
#include "ui/home.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "core/fatal_exit.h"
#include "core/preferences.h"
#include "plots/plots.h"
#include "ui/date_range.h"
#include "ui/flow_diagram.h"
#include "ui/help.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

// Runs the opening menu as one loop: home_screen draws the page, reads a key, lets a menu change a
// selection and writes the new choice beside its item. It returns 0 once EXECUTE finds the
// selections complete, or 1 after the preferences or the map have replaced the page. The
// selections, the last item used and the choice texts live in Tellux, so a later call resumes from
// them. Printing is relative to the current console window, so the window is set first, and one
// ScreenSave buffer holds the page while a menu covers it.
constexpr const char* kItem[5] = {
    " YEAR         ", " DATE RANGE   ", " OBSERVATORY  ", " MODE-OUTPUT  ", " EXECUTE      "};
// Also the last index of kItem, where the arrow keys wrap around.
constexpr int kExecute = 4;

// Interior of the box between the divider and the right edge: the choices
// are padded to it, so a shorter text does not leave the tail of a longer one.
constexpr int kChoiceWidth = 27;

// Runs of box characters: {character, count} ...
std::string box_line(std::initializer_list<std::pair<int, int>> runs) {
    std::string s;
    // One byte for each repeat: {205, 6} appends six bytes of 0xCD.
    for (auto [ch, n] : runs) s.append(size_t(n), char(ch));
    return s;
}

// Makes item c line c + 1 of the window, which is screen row 3 + c. The window is 16 columns wide,
// so the 14-character items do not wrap.
void menu_window(Tellux& t) {
    t.pc.console.set_window(4, 3, 19, 8);
    t.pc.console.set_attribute(text_attr(t));
}

void highlight(Tellux& t, int c) {
    menu_window(t);
    t.pc.console.move_to(1, c + 1);
    print_hot(t, kItem[c], 1, t.wind.fgborder, 112, 1);
}

// Has to be called with the old index before c changes, or two items would appear highlighted.
void unhighlight(Tellux& t, int c) {
    menu_window(t);
    t.pc.console.move_to(1, c + 1);
    print_hot(t, kItem[c], 1, t.wind.fgborder, text_attr(t), 1);
    t.pc.console.print("\r");
}

void draw_key_bar(Tellux& t) {
    auto& con = t.pc.console;
    const int row = t.screen_rows;
    con.set_window(24, row, 80, row);
    con.set_attribute(112);
    // The gaps are filled by the hot keys below: P at column 12 completes "references", which
    // starts at 13. The text is 56 characters long in a one-row window of 57 columns, so a longer
    // one could wrap and scroll.
    con.print("   - Help   references   iew map     Flow Diagram   bout");
    con.print("\r");
    con.set_attribute(t.wind.errorcolor + 16 * 7);
    const struct {
        int column;
        const char* key;
    } hot[] = {{1, "F1"}, {12, "P"}, {25, "V"}, {35, "F2"}, {52, "A"}};
    for (const auto& h : hot) {
        con.move_to(h.column, 1);
        con.print(h.key);
    }
}

void draw_screen(Tellux& t) {
    auto& con = t.pc.console;
    title_screen(t, 0);
    draw_key_bar(t);

    clear_body(t);
    // The three kinds of line must agree in width. Here the divider is character 18 (1 + 1 + 6 + 6
    // + 3 = 17 before it) and the corner is 46 after 8 + 12 + 7 = 27 more; the item rows and the
    // bottom line put theirs at the same places.
    const std::string top = " " + box_line({{201, 1}, {205, 6}}) + " HOME " +
                            box_line({{205, 3}, {209, 1}, {205, 8}}) + " SELECTIONS " +
                            box_line({{205, 7}, {187, 1}});
    con.print(top + "\r\n");
    for (const char* item : kItem) {
        std::string line = " \xBA ";
        line += item;
        line += '\xB3';
        line.append(size_t(kChoiceWidth), ' ');
        line += '\xBA';
        con.print(line + "\r\n");
    }
    char arrows[40];
    std::snprintf(arrows, sizeof arrows, " %c / %c - ENTER to select ", 24, 25);
    const std::string bottom =
        " " + box_line({{200, 1}, {205, 15}, {207, 1}, {205, 1}}) + arrows + box_line({{205, 1}, {188, 1}});
    con.print(bottom);
    // Recolours the key letters. The items start at screen column 4, so their second character is
    // in column 5.
    for (int i = 0; i < 5; ++i)
        write_cells(t, 5, 3 + i, uint8_t(kItem[i][1]), uint8_t(t.wind.fgborder + 16 * t.wind.bkcolor), 1, 0);

    // Prints the stored choices again after a redraw, from column 19, just right of the divider.
    if (t.ui.show_choices) {
        con.set_window(19, 3, 48, 8);
        con.set_attribute(text_attr(t));
        con.set_foreground(t.wind.fgborder);
        con.move_to(1, 1);
        if (holds_year(t.home_year_text))
            con.printf(" YEAR %s", t.home_year_text);
        else
            con.print("           ");
        con.move_to(1, 2);
        con.print(t.home_range_text);
        con.move_to(1, 3);
        con.print(t.home_obs_text);
        con.move_to(1, 4);
        con.print(t.home_mode_text);
    }
    menu_window(t);
}

// The choice just made, in the highlight colour beside its item.
void show_choice(Tellux& t, int row, const char* text) {
    // Column 16 of a window starting at column 4 is screen column 19, where draw_screen also
    // starts the choices.
    auto& con = t.pc.console;
    con.set_window(4, 3, 49, 9);
    con.set_attribute(text_attr(t));
    con.set_foreground(t.wind.fgborder);
    con.move_to(16, row + 1);
    // The width pads and the precision cuts, so exactly 27 characters are printed: " YEAR 1985" is
    // followed by 17 blanks.
    con.printf("%-*.*s", kChoiceWidth, kChoiceWidth, text);
}

// A warning box of the EXECUTE checks; waits for any key.
void execute_warning(Tellux& t, const char* title, int width, int height, const char* text) {
    drop_shadow(t, 20, 10, width - 1, height, 0, 0);
    frame_window(t, title, " press \"ENTER \"to continue", 20, 10, width, height);
    t.pc.console.print(text);
    if (read_key(t) == keys::ALT_E) fatal_exit(t, 1);
    // This clears the menu as well as the box, so the caller has to redraw the page.
    clear_body(t);
}

void put_text_cells(Tellux& t, int column, int row, const char* text, uint8_t attr) {
    for (int i = 0; text[i]; ++i) write_cells(t, column + i, row, uint8_t(text[i]), attr, 1, 0);
}

} // namespace

int home_screen(Tellux& t, int& mode) {
    auto& con = t.pc.console;
    UiState& ui = t.ui;
    t.pc.dos.set_break_checking(true);
    mode = ui.home_mode;
    std::unique_ptr<ScreenSave> save(new (std::nothrow) ScreenSave);
    if (!save) fatal_exit(t, 102);

    draw_screen(t);
    int c = ui.home_item;
    bool redraw = false;
    for (;;) {
        // The bar returns to home_item, which EXECUTE does not change: after a warning it stands
        // on the last menu used.
        if (redraw) {
            draw_screen(t);
            c = ui.home_item;
            redraw = false;
        }
        highlight(t, c);
        const uint16_t key = read_key(t);

        if (key == keys::F1 || key == keys::F2) {
            save_screen(t, *save);
            if (key == keys::F1)
                home_help(t);
            else
                flow_diagram(t, 2);
            // The text mode and the clearing come before the restore, or the saved page would be
            // wiped again.
            text_mode_back(t);
            con.clear();
            flush_keys(t);
            restore_screen(t, *save);
            continue;
        }
        if (key == keys::ALT_E) fatal_exit(t, 1);
        if (key == keys::UP || key == keys::DOWN) {
            unhighlight(t, c);
            // From YEAR, UP goes to 4; from EXECUTE, DOWN goes to 0.
            c = key == keys::UP ? (c == 0 ? kExecute : c - 1) : (c == kExecute ? 0 : c + 1);
            continue;
        }

        // ENTER acts as the key letter of the current item: with c = 3 it becomes 'M'. For other
        // keys the low byte counts.
        int letter = key == keys::ENTER ? kItem[c][1] : (key & 0xFF);
        if (letter >= 'a' && letter <= 'z') letter -= 32;
        if (letter < 'A' || letter > 'Z') continue;

        t.wind.left = 48;
        t.wind.top = 2;
        // A letter may jump to another item, so the old one is reset while c still points to it.
        unhighlight(t, c);
        switch (letter) {
        case 'Y':
            c = 0;
            highlight(t, c);
            // Saved after the bar has moved, so the restored page shows it on the new item.
            save_screen(t, *save);
            year_menu(t, t.home_year_text);
            restore_screen(t, *save);
            ui.home_item = 0;
            // A new year also changes the range text, which is why both rows are printed below.
            rebase_range_year(t, t.home_range_text);
            break;
        case 'D':
            c = 1;
            highlight(t, c);
            // choose_date_range gets the same buffer that is restored afterwards, so what it
            // leaves there is what reappears.
            save_screen(t, *save);
            choose_date_range(t, *save);
            restore_screen(t, *save);
            ui.home_item = 1;
            break;
        case 'O':
            c = 2;
            highlight(t, c);
            // Saved before "INFO" covers "Help" in the key bar (columns 29 to 32), so the restore
            // brings "Help" back.
            save_screen(t, *save);
            // F1 in this menu shows the observatory's information.
            put_text_cells(t, 29, t.screen_rows, "INFO", 112);
            observatory_menu(t, t.home_obs_text);
            restore_screen(t, *save);
            ui.home_item = 2;
            break;
        case 'M':
            c = 3;
            highlight(t, c);
            save_screen(t, *save);
            mode = mode_menu(t, t.home_mode_text);
            ui.home_mode = int16_t(mode);
            // Modes 1 and 2 need graphics. Without it the choice becomes mode 4, in number and
            // text alike, and the page is redrawn because the message replaced it.
            if ((mode == 1 || mode == 2) && !t.graphics_available) {
                clear_body(t);
                show_graphics_missing(t);
                ui.show_choices = 1;
                redraw = true;
                mode = 4;
                ui.home_mode = 4;
                std::snprintf(t.home_mode_text, sizeof t.home_mode_text, "%s", " ONE MINUTE VALUES - TEXT ");
            }
            restore_screen(t, *save);
            ui.home_item = 3;
            break;
        case 'E': {
            c = kExecute;
            highlight(t, c);
            bool fired = false;
            // Tested before completeness, so this pair gets its own message even when other items
            // are still open.
            if (t.sel.year == 1985 && std::strcmp(t.sel.obs_id, "BSL") == 0) {
                execute_warning(t, " MISSING DATABASE ", 40, 4,
                                " BSL (Bay St. Louis) was not installed\r\n"
                                " until 1986. Please select a different\r\n"
                                " Observatory or a different year.");
                fired = true;
            } else if (t.sel.year == 0 || t.sel.start_month < 0 || t.sel.obs_id[0] == '\0' || mode == -1) {
                execute_warning(t, " INCOMPLETE ENTRY ", 34, 5,
                                " One of  the  four  main  items:\r\n"
                                " YEAR,  DATE RANGE,  OBSERVATORY\r\n"
                                " MODE-OUTPUT was not completed.\r\n"
                                " Please check your entries.");
                fired = true;
            }
            // Separate from the tests above, so this message can follow one of their warnings.
            if ((mode == 1 || mode == 2) && !t.graphics_available) {
                clear_body(t);
                show_graphics_missing(t);
                mode = 4;
                fired = true;
            }
            ui.show_choices = 1;
            // Any message keeps the user on this screen, even when mode has just been switched to
            // 4.
            if (!fired) return 0;
            redraw = true;
            break;
        }
        case 'A':
            con.set_window(1, 1, 80, t.screen_rows);
            save_screen(t, *save);
            title_screen(t, 1);
            flush_keys(t);
            restore_screen(t, *save);
            highlight(t, c);
            body_window(t);
            break;
        case 'P':
            preferences_dialog(t);
            // Setting the mode wipes the page, so the function returns instead of going on with
            // the loop; show_choices makes the next call print the selections.
            con.set_text_mode(pc::kModeText80);
            ui.show_choices = 1;
            return 1;
        case 'V':
            view_map(t, t.graphics_available);
            con.set_text_mode(pc::kModeText80);
            cursor_visible(t, 0);
            ui.show_choices = 1;
            return 1;
        default:
            break;
        }

        // Runs after the restore, which has put back the page with the previous choice; printing
        // earlier would be undone.
        switch (letter) {
        case 'Y':
            if (holds_year(t.home_year_text)) {
                char line[90];
                std::snprintf(line, sizeof line, " YEAR %s", t.home_year_text);
                show_choice(t, 0, line);
                show_choice(t, 1, t.home_range_text);
            } else {
                show_choice(t, 0, t.home_year_text);
            }
            break;
        case 'D': show_choice(t, 1, t.home_range_text); break;
        case 'O': show_choice(t, 2, t.home_obs_text); break;
        case 'M': show_choice(t, 3, t.home_mode_text); break;
        // Padding turns this into 27 blanks, which clear the column beside EXECUTE.
        case 'E': show_choice(t, kExecute, "        "); break;
        default: break;
        }
    }
}

} // namespace tellux
