// The texts of TELLUX's help screens. Each text is written one screen line
// to a source line; lines end with "\r\n" except the last, so that no text
// scrolls its window.
#include "ui/help_texts.h"

#include <cstdio>

namespace tellux {

// Supplies the wording and frame geometry that the help screens draw, and picks the piece that
// fits a request. For a topic, help_screen hands a type and kind to find_help_topic and gets back
// a row of the constant table kTopics, from which draw_topic takes position, shadow, title and
// text. The hot-key page differs by module, so hotkey_text assembles it in the caller's buffer,
// while context_help builds its menu from kContextEntries and writes the module name into the
// first entry. The data is constant, so the functions can be called in any order and the pointers
// they return stay valid without being freed.
const char* const kHelpCaption = " press ESC to continue ";
// Goes on the frame of the context menu, which is 31 columns wide and closes on the letter F as
// well as on ESC.
const char* const kContextCaption = " ESC to continue ";

namespace {

// F1 in the USER PREFERENCES window.
const char* const kPreferencesText =
    " F3 - F6  Control most of  the  screen  color  combinations  for the text\r\n"
    " screens.  The same colors are used for the menu bars of the graphics\r\n"
    " screens; the colors of the plots themselves are fixed.\r\n"
    "\r\n"
    " F7 will toggle the printer settings between an EPSON  dot-matrix printer\r\n"
    " and an HP LASERJET III laser printer.  Graphics screens are printed in\r\n"
    " landscape orientation on either printer.\r\n"
    "\r\n"
    " F8 Allows the user to select a default output device.  This program will\r\n"
    " generate the names of its output files (text, WDC and PCX files) for the\r\n"
    " drive selected here.\r\n"
    "\r\n"
    " F9 In general, CD-ROM readers are configured as device L:  (see your CD-\r\n"
    " ROM documentation).  The data may also be read from a hard disk, when it\r\n"
    " is copied there with the same directory structure as on the CD-ROM.\r\n"
    " Please read the documentation before you try this.\r\n"
    "\r\n"
    " F10 Will restore  the PREFERENCE values  to  those  found  in  the file\r\n"
    " VARNO_CD.CFG, or to the program's internal default values when there is\r\n"
    " no such file.";

// F1 in the YEAR menu.
const char* const kYearText =
    " The year(s) displayed by the  YEAR MENU  represent  the\r\n"
    " year databases found on the input device (the CD-ROM).\r\n"
    "\r\n"
    " Move the highlight bar to the year wanted with the\r\n"
    " arrow keys and press ENTER.  ESC leaves the menu as it\r\n"
    " was.";

// F1 in the date-range boxes; D in the context help.
const char* const kDateRangeText =
    "  The maximum date range that may be selected at one time\r\n"
    " is two months:  a begin day in one month and an end day\r\n"
    " in the same or in the following month of the year.\r\n"
    "\r\n"
    " First choose the MONTH with the arrow keys (or its\r\n"
    " letter) and press ENTER.  Then set the BEGIN day with\r\n"
    " the arrow keys and press ENTER, then the END day in the\r\n"
    " same way.  Moving the END day past the last day of the\r\n"
    " month rolls it over into the next month.  ESC leaves\r\n"
    " the boxes without a change.";

// O in the context help.
const char* const kObservatoryMenuText =
    " The OBSERVATORY menu  displays  a list of the currently\r\n"
    " available observatories.  Move the highlight bar to the\r\n"
    " observatory wanted with the arrow keys and press ENTER\r\n"
    " to select it; ESC leaves the menu without a change.\r\n"
    "\r\n"
    " Press F1 while an observatory is highlighted to see its\r\n"
    " INFORMATION screen:  station id, location, co-latitude,\r\n"
    " longitude, elevation, instrument and orientation.\r\n"
    "\r\n"
    " Press ESC to return to the menu.";

// P in the context help.
const char* const kPrinterText =
    "   WARNING - sending a SCREEN PLOT graphic image to\r\n"
    " the wrong type of printer will eject many pages of\r\n"
    " unusable text.  Check the printer type first!\r\n"
    "\r\n"
    " TEXT MODE printing:  P sends every day of the\r\n"
    " selected date range to the printer, page by page,\r\n"
    " each page with its heading and date.  ESC stops the\r\n"
    " printout.\r\n"
    "\r\n"
    " GRAPHICS printing:  P prints the screen as it is\r\n"
    " shown, as a picture.\r\n"
    "\r\n"
    " The printer type (EPSON dot-matrix or HP LASERJET\r\n"
    " III) is set with F7 in the USER PREFERENCES window,\r\n"
    " which \"P\" opens on the HOME screen.";

// S in the context help of a text module.
const char* const kSaveTextText =
    " SAVE to DISK- This will send the currently selected\r\n"
    " days to a disk file on the output drive.  The file is\r\n"
    " plain ASCII text without any screen codes, ready for\r\n"
    " a word processor or your own programs.\r\n"
    "\r\n"
    " A file name made from the observatory, the year and\r\n"
    " the first month is proposed.  Answer \"NO\" to type a\r\n"
    " name of your own instead.\r\n"
    "\r\n"
    " The output drive is set with F8 in the USER\r\n"
    " PREFERENCES window.";

// S in the context help of a plot module.
const char* const kSavePlotText =
    " SAVE screen. This will save the currently displayed\r\n"
    " graphics screen to a disk file in the PCX picture\r\n"
    " format (640 x 350 pixels, 16 colors), which most\r\n"
    " paint and desktop publishing programs can read.\r\n"
    "\r\n"
    " The file is written to the output drive under a name\r\n"
    " made from the observatory, the year and the month;\r\n"
    " a letter at its end keeps each picture apart.\r\n"
    "\r\n"
    " The output drive is set with F8 in the USER\r\n"
    " PREFERENCES window.";

// C in the context help: the list, then the paragraph; the key letters and
// " ALL" are printed over it afterwards (kComponentKeyLetters).
const char* const kComponentText =
    "        H    Horizontal Intensity in 0.1 nT \r\n"
    "        D    Decilation in 0.1 minutes          \r\n"
    "        Z    Vertical Intensity in 0.1 nT       \r\n"
    "        F    Total Field Intensity in 0.1 nT    \r\n"
    "        A    ALL:    H,D,Z,F \r\n"
    "\r\n"
    "     Selection of any of the above will  isolate the\r\n"
    " chosen component:  it alone is shown, printed and\r\n"
    " saved for the rest of this module, and the single\r\n"
    " trace plots are drawn expanded.  Choosing\r\n"
    " ALL  resets the module to all four components.";

// R in the context help of a plot module.
const char* const kRescaleText =
    " The default plot scaling  AUTO computes the best   \r\n"
    " scale for the data shown, so that the largest trace\r\n"
    " fills its box.  All boxes share one scale.\r\n"
    "\r\n"
    " R lets you choose a scale of your own:  each press\r\n"
    " of the up arrow key makes the scale coarser, each\r\n"
    " press of the down arrow key finer; the full height\r\n"
    " of a box is shown in the menu bar as you go.  Any\r\n"
    " other key redraws the plot with the new scale.\r\n"
    "\r\n"
    " The menu bar reads \"USER\" while your scale is used;\r\n"
    " \"OVERRIDE\" means that a trace did not fit in it and\r\n"
    " the plot was scaled automatically instead.\r\n"
    " Stepping the scale down to the bottom gives AUTO.";

// F1 in the MODE-OUTPUT menu, one for each mode; V in the context help.
const char* const kModeOneMinutePlotText =
    "  Presents a graphic visualization of one-minute values \r\n"
    " for the 4 components, one day at a time.  A single\r\n"
    " component may be selected and is then drawn expanded,\r\n"
    " together with the day's K-indices.  A trace box without\r\n"
    " data shows a message instead of a trace.\r\n"
    "\r\n"
    " Use the arrow keys to step through the days of the\r\n"
    " range.  P prints the screen on the printer, S saves it\r\n"
    " as a PCX picture on the output drive.";

// Shown for type 15, kind 1, which context_help asks for when V is pressed in module 4. In kTopics
// each text has fewer lines than its frame's height: here 7 lines for a height of 10, and at the
// tightest 20 lines for 21 in the preferences topic. After adding a line, check that height and
// the shadow height beside it.
const char* const kModeOneMinuteTextText =
    " Displays the one-minute values for the 4 components of \r\n"
    " the field in 3-hour blocks, each with its hourly means.\r\n"
    " All 24 hours of H are shown first, then D, Z and F.\r\n"
    " Missing values read 999999 and stand out in another\r\n"
    " color.  A single component may be selected.  The\r\n"
    " values may be printed on the printer or saved as a\r\n"
    " text file on disk.";

// Kind 2, opened by V in module 13. Its 8 lines, counting the empty one, go with a height of 11.
// The frame does not grow with the text, since draw_topic takes the height from the table row
// alone.
const char* const kModeHourlyPlotText =
    " Presents a graphic  visualization  of  the  mean hourly\r\n"
    " values of the selected date range for the 4 components.\r\n"
    " A trace box of a component without data is marked as\r\n"
    " empty.  A single component may be selected and is then\r\n"
    " drawn expanded, together with the daily Ak values.\r\n"
    "\r\n"
    " P prints the screen on the printer, S saves it as a\r\n"
    " PCX picture on the output drive.";

// Kind 3, opened by V in module 5, with 7 lines for a height of 10. The 999999 is plain wording;
// nothing in this text is filled in at run time.
const char* const kModeHourlyTextText =
    " Displays the mean hourly values for the 4 components of\r\n"
    " the field, one day at a time:  the 24 hourly means of\r\n"
    " H, then of D, Z and F, each with the daily mean.\r\n"
    " Missing values read 999999.\r\n"
    "\r\n"
    " The values may be printed on the printer or saved as a\r\n"
    " text file on disk.";

// Kind 4, opened by V in module 3, with 6 lines for a height of 9. Modules and kinds do not run in
// step: modules 3, 4, 5, 12 and 13 lead to kinds 4, 1, 3, 0 and 2, so renumbering the kinds in
// kTopics means changing the switch in context_help too.
const char* const kModeKindexText =
    " Displays the K - INDEX value for each three-hour block,\r\n"
    " with the sum Sk and the daily amplitude Ak of each day.\r\n"
    " Missing values read 99.9 and 999.\r\n"
    "\r\n"
    " The table may be printed on the printer or saved as a\r\n"
    " text file on disk.";

// Kind 5, the one topic of type 15 that V does not open, because context_help has no module
// leading to it. It has 4 lines for a height of 6.
const char* const kModeConversionText =
    " This utility converts the CD-ROM data of the selected\r\n"
    " range from the VARNO data format to the World Data\r\n"
    " Center (WDC) ASCII text format and saves them in a\r\n"
    " disk file on the output drive.";

// clang-format off
const HelpTopic kTopics[] = {
//   type kind title                                  left top width height  base  shadow w   h  c  r  text
    {1,    0, " HELP:  PREFERENCES ",                  3,  0, 75, 21, true,   74, 21, 0, 0, kPreferencesText},
    {2,    0, " HELP:  YEAR SELECTION ",              12, 13, 58,  7, false,  57,  7, 0, 0, kYearText},
    {2,    1, " HELP:  DATE RANGE SELECTION ",        10,  8, 59, 12, true,   58, 12, 2, 1, kDateRangeText},
    {2,    2, " HELP:  OBSERVATORY MENU ",            13,  5, 58, 11, false,  57, 11, 2, 1, kObservatoryMenuText},
    {2,    9, " HELP:  PRINTER ",                     13,  5, 54, 17, false,  53, 17, 2, 1, kPrinterText},
    {2,   10, " HELP:  SAVE to Disk ",                13,  5, 56, 13, false,  55, 13, 2, 1, kSaveTextText},
    {2,   17, " HELP:  SAVE to Disk ",                13,  5, 56, 15, false,  55, 14, 2, 1, kSavePlotText},
    {2,   16, " HELP:  COMPONENT SELECTION ",         13,  3, 56, 16, true,   55, 16, 2, 1, kComponentText},
    {2,   18, " HELP:  RESCALE ",                     13,  5, 54, 17, false,  53, 17, 2, 1, kRescaleText},
    {15,   0, " HELP: ONE-MINUTE VALUES - PLOTS ",    11, 10, 58, 11, false,  57, 11, 0, 0, kModeOneMinutePlotText},
    {15,   1, " HELP: ONE-MINUTE VALUES - TEXT ",     11, 10, 58, 10, false,  57, 10, 0, 0, kModeOneMinuteTextText},
    {15,   2, " HELP: MEAN HOURLY VALUES - PLOT ",    11, 10, 58, 11, false,  57, 11, 0, 0, kModeHourlyPlotText},
    {15,   3, " HELP: MEAN HOURLY VALUES - TEXT ",    11, 10, 58, 10, false,  57, 10, 0, 0, kModeHourlyTextText},
    {15,   4, " HELP: K-INDEX VALUES - TEXT ",        11, 10, 58,  9, false,  57,  9, 0, 0, kModeKindexText},
    {15,   5, " HELP: VARNO to WDC CONVERSION -DISK ",11, 10, 58,  6, false,  57,  6, 0, 0, kModeConversionText},
    {0x3C00, 0, " HELP - FLOW DIAGRAM ",              19, 20, 42,  8, false,  41,  8, 3, 2,
        "\r\n"
        " The FLOW DIAGRAM is presented as a tool\r\n"
        " designed to give the  user an  overview\r\n"
        " of the system.    The  highlighted  box\r\n"
        " indicates  the  user's  current program\r\n"
        " location.\r\n"},
};
// clang-format on

} // namespace

// Retraces the list in kComponentText by cursor movement alone. draw_topic starts at column 7, row
// 1; two spaces lead to column 9, where H stands. Each \n goes down a row and \b steps back over
// the letter just printed, so D, Z, F and A fall in column 9 of rows 2 to 5. Then \r and six \n
// reach row 11, where " ALL" covers the start of the last line. Moving a line or changing the
// indent in kComponentText puts these letters in the wrong place.
const char* const kComponentKeyLetters = "  H\n\bD\n\bZ\n\bF\n\bA\r\n\n\n\n\n\n ALL\r\n\n\n";
// Title of the text form only. The graphic form has the same words built into the top line of its
// box, so new wording has to go in both places.
const char* const kObservatoryInfoTitle = " OBSERVATORY INFORMATION ";

// The count comes from the size of the array, so a row added to kTopics is included without
// another change. The caller gets the table itself, not a copy.
const HelpTopic* help_topics(int& count) {
    count = int(sizeof kTopics / sizeof kTopics[0]);
    return kTopics;
}

// Rewrites the shared types first and then compares the pair with the rows. The C entry of
// context_help, for example, asks for (16, 16), which becomes (2, 16) and finds the component
// topic.
const HelpTopic* find_help_topic(int type, int kind) {
    // A row entered in kTopics under type 8 or 16 would not be found, because the type is replaced
    // before the search. Topics for these types belong under type 2.
    if (type == 8 || type == 16) type = 2;
    // The table holds both topics under kind 0, so without this line a request such as (1, 3)
    // would find nothing.
    if (type == 1 || type == 0x3C00) kind = 0;   // one topic each, whatever the kind
    // The first match wins, so a second row with the same type and kind would be out of reach.
    // Each pair occurs once at present, and the order of the rows does not affect the result.
    for (const HelpTopic& topic : kTopics)
        if (topic.type == type && topic.kind == kind) return &topic;
    // help_screen expects this result: for type 7 with a valid observatory number it draws the
    // information screen, and otherwise it returns before it has saved or changed the screen.
    return nullptr;
}

// home_help shows the pages in turn and begins again after the third. The pages ask for ENTER, but
// any key other than ESC and ALT E moves on. Page 1 has 8 lines for its height of 9. Pages 2 and 3
// have 14 lines each for a height of 15, and the third is printed into the frame drawn for the
// second, so a longer page needs that frame changed.
const char* const kHomeHelpTitle = " HELP - HOME SCREEN ";

// Page 1 in the frame (14, 7, 58, 9), pages 2 and 3 in (14, 7, 58, 15).
const char* const kHomeHelpPage[3] = {
    "\r\n"
    "  To select a YEAR, DATE-RANGE, OBSERVATORY,  or OUTPUT-\r\n"
    "  MODE, move the highlight bar with the \x18 and \x19 keys and\r\n"
    "  press ENTER.  A second menu opens beside the first;\r\n"
    "  choose in it the same way, with \x18 \x19 and ENTER.\r\n"
    "  ESC leaves a menu without a change.\r\n"
    "\r\n"
    "         < press \"ENTER\" for additional HELP >      ",

    "                  HOME MENU SELECTIONS\r\n"
    "\r\n"
    " YEAR         the year of the data, e.g. 1985\r\n"
    " DATE-RANGE   up to two months of that year,\r\n"
    "              e.g. JANUARY 05 - FEBRUARY 24\r\n"
    " OBSERVATORY  the observatory, e.g. BRW BARROW\r\n"
    " MODE-OUTPUT  one-minute data as text or plots,\r\n"
    "              hourly means as text or plots,\r\n"
    "              K-index values as text only,\r\n"
    "              VARNO to WDC-A conversion to disk only\r\n"
    " EXECUTE      carries out the selections made above\r\n"
    "\r\n"
    "\r\n"
    "             < press \"ENTER\" for additional HELP >      ",

    "           HOME SCREEN  HOT-KEY  SELECTIONS\r\n"
    "\r\n"
    " F1     HELP screens, here and throughout the program\r\n"
    " F2     FLOW diagram of the program\r\n"
    " V      VIEW the map of the QUENDRA geomagnetic\r\n"
    "        observatories\r\n"
    " P      PREFERENCES:  text color, page color, printer\r\n"
    "        type and drives\r\n"
    " ALT E  EXIT to DOS:  hold down ALT and press E\r\n"
    " A      ABOUT:  how to contact the VARNO staff\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "        < press \"ENTER\" to repeat HELP Home-Screen >",
};

const char* const kHotkeyTitle = " HOT KEY SELECTION ";

// Builds the page in order: the common head, the module's arrow keys, the B line where it applies
// and the HOME line, each appended at out + n. A buffer that is too small gives a shortened text
// without any error. The 2000 bytes of hotkey_help leave ample room, since the longest page has 14
// lines of fewer than 60 characters.
void hotkey_text(int module, char* out, int size) {
    // snprintf returns the length the full text would need, not the length stored. So n >= size
    // means that the head was cut off, and a negative n means that formatting failed; the later
    // steps test for both. The second %s gives module 13 an empty line under the heading.
    int n = std::snprintf(out, size_t(size), "%s%s%s%s",
                          "     Hot Keys - keys that cause an immediate action     \r\n",
                          module == 13 ? "\r\n" : "",
                          " F1 -   Provides HELP-screens throughout the program.   \r\n"
                          " F2 -   FLOW-diagram showing the  program layout and the\r\n"
                          "        current location within the program.            \r\n",
                          " ALT E  Exit to DOS - hold down the ALT key and press\r\n"
                          "        the E key to leave the program at any time.\r\n"
                          " V      View map - shows the map of the QUENDRA\r\n"
                          "        geomagnetic observatories.\r\n");
    // The tail for the modules whose arrow keys step through days. Module 13 toggles between two
    // months instead and goes without it.
    const char* const b_line = " B      Beginning day -  Reset  to the  first day of the\r\n"
                               "        selected date range.                            \r\n";
    // Each fmt must hold exactly two %c, because a and b are the only values passed to it. The
    // numbers given are arrows of code page 437: 26 points right, 27 points left.
    auto add = [&](const char* fmt, int a, int b, const char* tail) {
        // Has to come before size - n is converted to size_t. With n beyond size the negative
        // difference would turn into a huge count, and snprintf would write past the buffer.
        if (n < 0 || n >= size) return;
        // out + n is the zero byte that ended the previous part; writing over it joins the parts
        // into one string.
        n += std::snprintf(out + n, size_t(size - n), fmt, a, b);
        // n has grown by the first part, so the room is tested again before the tail is added.
        // nullptr stands for no tail.
        if (n < size && tail) n += std::snprintf(out + n, size_t(size - n), "%s", tail);
    };
    // The head takes 8 lines, or 9 for module 13. Module 4 adds 3 lines, the B line's 2 and the
    // HOME line, 14 in all; module 13 ends at 12 and the others at 13. The extra line of module 4
    // is why hotkey_help makes its frame 16 high instead of 15.
    if (module == 4)
        add(" %c/%c    \361 3 Hours.    Decrements or increments the time-\r\n"
            "        block and when appropriate, the component.      \r\n"
            " PgDn/PgUp Decrements / increments the day being viewed.\r\n",
            26, 27, b_line);
    else if (module == 13)
        add(" %c      Toggle to the other month if appropriate.      \r\n"
            " %c      Toggle to the other month if appropriate.      \r\n",
            27, 26, nullptr);
    else
        add(" %c      Move to the previous day of the selected range.\r\n"
            " %c      Move to the next day of the selected range.\r\n",
            27, 26, b_line);
    // n is not advanced here because nothing is appended afterwards. When an earlier part was cut
    // off, this line is left out.
    if (n >= 0 && n < size)
        std::snprintf(out + n, size_t(size - n), "%s",
                      " HOME   Press the \"HOME\" key to return to the HOME menu.");
}

// The order of the menu comes from the letters string in context_help, which looks up each letter
// here, so the rows may be rearranged. Each letter in that string needs a row, or its menu entry
// would be left unset. The texts are copied into buffers of 40 bytes, which cut anything longer.
const ContextEntry kContextEntries[8] = {
    {'V', " Values:                 "},
    {'O', " OBSERVATORY MENU        "},
    {'D', " DATE SELECTION MENU     "},
    {'P', " PRINT / PRINTER         "},
    {'S', " SAVE                    "},
    {'R', " RESCALE                 "},
    {'C', " COMPONENT MENU          "},
    {'H', " HOT KEY SELECTIONS      "},
};

// context_help formats this into 40 bytes. With the arrows 24 and 25 filled in it is 29 characters
// long, which also fits the frame's width of 31.
const char* const kContextTitleFormat = " HELP: %c/%c - ENTER to select ";

// context_help writes the name at index 9 of the V entry, right after the nine characters "
// Values: ", so module 3 reads " Values: K-INDEX Text". The names are padded with blanks to 17
// characters.
const char* context_module_name(int module) {
    switch (module) {
    case 12: return "One-Minute Plot  ";
    case 13: return "Hourly Means Plot";
    case 3: return "K-INDEX Text     ";
    case 4: return "One Minute Text  ";
    case 5: return "Hourly Means Text";
    // Leaves the entry at " Values: " alone. V then does nothing, as context_help has no topic for
    // such a module.
    default: return "                 ";
    }
}

} // namespace tellux
