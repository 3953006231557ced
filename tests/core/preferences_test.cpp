// VARNO_CD.CFG and the USER PREFERENCES window.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/preferences.h"
#include "ui/home_fixture.h"

using namespace hometest;

namespace {

constexpr uint16_t F(int n) { return key::f(n); }

// The lines are known by their position, and the ninth holds the text mode. The values differ from
// the defaults, and the lower-case d: lets a test see the letter raised to upper case.
const std::string kFullFile =
    "wind.textcolor = 7\r\nwind.bkcolor   = 0\r\nwind.fgborder  = 12\r\nwindo.errorcolor= 13\r\n"
    "output drive = d:\r\nCD-ROM drive = M:\r\nenable \r\nLASER PRINTER\r\n4350\r\n";

// A program at the HOME screen's start: the preferences as start-up loads
// them from the file written to C: beforehand (none when empty).
struct Prefs : Program {
    // Written in the constructor so that the file is on C: before a test first loads the
    // preferences. An empty string means no file at all, not an empty file.
    explicit Prefs(const std::string& file = "") {
        if (!file.empty()) write_c("VARNO_CD.CFG", file);
    }
    // Stays -99 when the dialog does not return, because the assignment in dialog() is then never
    // reached.
    int dialog_result = -99;
    // False means that the dialog was left without returning, either because the keys ran out or
    // because the program ended. Tests use the first case to look at a window while it is still
    // up.
    bool dialog() {
        return run([&] { dialog_result = tellux::preferences_dialog(t()); });
    }
};

TEST(LoadPreferences, NoFileGivesTheDefaults) {
    Prefs p;
    auto& t = p.t();
    // Both fields are set to the opposite of their defaults, so the load has to write them itself.
    t.printer_type = 1;
    t.startup_picture = 0;
    // -1 reports that there was no file; a file that was read gives 1, even a malformed one.
    EXPECT_EQ(tellux::load_preferences(t), -1);
    EXPECT_EQ(t.wind.textcolor, 10);
    EXPECT_EQ(t.wind.bkcolor, 1);
    EXPECT_EQ(t.wind.fgborder, 11);
    EXPECT_EQ(t.wind.errorcolor, 14);
    EXPECT_EQ(t.wind.bkborder, 1);
    EXPECT_EQ(t.wind.border, 1);
    EXPECT_EQ(t.sel.output_drive[0], 'C');
    EXPECT_EQ(t.sel.cdrom_drive[0], 'L');
    EXPECT_EQ(t.startup_picture, 1);
    EXPECT_EQ(t.printer_type, 0);
}

TEST(LoadPreferences, EveryLine) {
    Prefs p(kFullFile);
    auto& t = p.t();
    // Any value but 201 would do here. The load has to put back 201, the upper left corner of a
    // double-line frame.
    t.wind.ulchar = 213;
    EXPECT_EQ(tellux::load_preferences(t), 1);
    EXPECT_EQ(t.wind.textcolor, 7);
    EXPECT_EQ(t.wind.bkcolor, 0);
    // The border background has no line in the file and takes the value of wind.bkcolor.
    EXPECT_EQ(t.wind.bkborder, 0);
    EXPECT_EQ(t.wind.fgborder, 12);
    EXPECT_EQ(t.wind.errorcolor, 13);
    EXPECT_STREQ(t.sel.output_drive, "D:");
    EXPECT_EQ(t.sel.cdrom_drive[0], 'M');
    EXPECT_EQ(t.startup_picture, 1);
    EXPECT_EQ(t.printer_type, 1);
    EXPECT_EQ(t.text_mode, 4350);
    EXPECT_EQ(t.wind.ulchar, 201);
}

// Uses a bare Tellux instead of Prefs, so the fields still hold what its constructor gave them. A
// file that ends early leaves the later settings alone; the defaults C: and L: come only when
// there is no file.
TEST(LoadPreferences, FourLinesLeaveTheRest) {
    // As at start-up: nothing set before the file is read.
    pc::TestPc pc;
    std::ofstream(pc.dir('C') / "VARNO_CD.CFG", std::ios::binary)
        << "wind.textcolor = 3\nwind.bkcolor   = 4\nwind.fgborder  = 5\nwindo.errorcolor= 6\n";
    tellux::Tellux t(pc.machine());
    EXPECT_EQ(tellux::load_preferences(t), 1);
    EXPECT_EQ(t.wind.textcolor, 3);
    EXPECT_EQ(t.wind.bkcolor, 4);
    EXPECT_EQ(t.wind.bkborder, 4);
    EXPECT_EQ(t.wind.fgborder, 5);
    EXPECT_EQ(t.wind.errorcolor, 6);
    EXPECT_STREQ(t.sel.output_drive, "");
    EXPECT_STREQ(t.sel.cdrom_drive, "   ");
    EXPECT_EQ(t.startup_picture, 0);
    EXPECT_EQ(t.printer_type, 0);
}

TEST(LoadPreferences, SwitchLines) {
    struct {
        const char* line7;
        const char* line8;
        const char* line9;
        int picture_before, picture, printer, text_mode;
    } cases[] = {
        {"disable", "DOT_MATRIX PRINTER", "", 0, 0, 0, 0},
        {"disable", "LASER PRINTER", "25", 1, 1, 1, 25},
        {"enable ", "laser printer", "4350 lines", 0, 1, 0, 4350},
        {"Enable", "L", "435", 0, 0, 1, 25},
    };
    for (const auto& c : cases) {
        std::string file = "wind.textcolor = 10\nwind.bkcolor   = 1\nwind.fgborder  = 11\nwindo.errorcolor= 14\n"
                           "output drive = C:\nCD-ROM drive = L:\n";
        file += std::string(c.line7) + "\n" + c.line8;
        if (*c.line9) file += std::string("\n") + c.line9;
        Prefs p(file);
        auto& t = p.t();
        t.startup_picture = int16_t(c.picture_before);
        t.text_mode = 0;
        tellux::load_preferences(t);
        EXPECT_EQ(t.startup_picture, c.picture) << c.line7;
        EXPECT_EQ(t.printer_type, c.printer) << c.line8;
        EXPECT_EQ(t.text_mode, c.text_mode) << c.line9;
    }
}

TEST(LoadPreferences, MalformedFilesNeverOverrun) {
    const std::string long_line(300, '9');
    const char* files[] = {
        "",
        "\n\n\n\n\n\n\n\n\n\n\n",
        "x\ny\nz\nw\no\nC\n",
        "wind.textcolor = abc\nwind.bkcolor   =   12x\nwind.fgborder  = 99999999999\n",
        "output drive\n",
        "\x01\x02\xff\xfe binary \x00 junk\n\r\r\r",
    };
    for (std::string f : files) {
        // Prefs writes no file for an empty string and the load would return -1, so a single
        // newline stands in for the empty case.
        Prefs p(f.empty() ? std::string(1, '\n') : f);
        EXPECT_EQ(tellux::load_preferences(p.t()), 1);
        // A length below the array size shows that the terminating zero still lies inside the
        // field.
        EXPECT_LT(std::strlen(p.t().sel.output_drive), sizeof p.t().sel.output_drive);
        EXPECT_LT(std::strlen(p.t().sel.cdrom_drive), sizeof p.t().sel.cdrom_drive);
    }
    Prefs p(long_line + "\n" + long_line + "\n" + long_line);
    EXPECT_EQ(tellux::load_preferences(p.t()), 1);

    Prefs q("wind.textcolor = abc\nwind.bkcolor   =   12x\nwind.fgborder  = 99999999999\n");
    tellux::load_preferences(q.t());
    // Text without digits reads as 0, and "  12x" reads as 12: leading blanks are skipped and
    // reading stops at the x.
    EXPECT_EQ(q.t().wind.textcolor, 0);
    EXPECT_EQ(q.t().wind.bkcolor, 12);   // used unchanged, no range check
}

TEST(PreferencesDialog, Window) {
    Prefs p;
    // With no keys pressed the dialog stops at its first wait, so the complete window is on the
    // screen.
    EXPECT_FALSE(p.dialog());
    const int L = 48;
    EXPECT_EQ(p.text(L + 6, 2, 18), " USER PREFERENCES ");
    EXPECT_EQ(p.text(L + 1, 3, 26), "  TO CHANGE AN ITEM  PRESS");
    EXPECT_EQ(p.text(L + 1, 4, 26), "    TEXT COLOR         F3 ");
    EXPECT_EQ(p.text(L + 1, 6, 26), "    HIGHLIGHT COLOR    F5 ");
    // An attribute is the foreground plus 16 times the background: the highlight line shows in its
    // own colour, 11 on 1, which makes 27. The next row does the same with the error colour 14.
    EXPECT_EQ(p.attr(L + 5, 6), 11 + 16);
    EXPECT_EQ(p.attr(L + 5, 7), 14 + 16);
    EXPECT_EQ(p.text(L + 1, 8, 26), "    DOT MATRIX PRINTER F7 ");
    EXPECT_EQ(p.attr(L + 5, 8), kBody);
    EXPECT_EQ(p.text(L + 1, 9, 26), "    OUTPUT DRIVE = C:  F8 ");
    EXPECT_EQ(p.text(L + 1, 10, 26), "    CD-ROM DRIVE = L:  F9 ");
    EXPECT_EQ(p.text(L + 1, 11, 27), "    RESTORE PREFERENCES F10");
    EXPECT_EQ(p.text(L + 1, 13, 27), "  press ENTER when finished");
}

TEST(PreferencesDialog, BackgroundCyclesThroughEight) {
    // The background starts at 1 and each F4 adds one modulo 8, so six presses give 7, seven give
    // 0 and eight are back at 1.
    const int expected[] = {2, 3, 4, 5, 6, 7, 0, 1};
    for (int n = 1; n <= 8; ++n) {
        Prefs p;
        p.repeat(F(4), n);
        EXPECT_FALSE(p.dialog());
        EXPECT_EQ(p.t().wind.bkcolor, expected[n - 1]) << n;
        // The window is drawn in the new colours at once.
        EXPECT_EQ(p.attr(48 + 5, 4), 10 + 16 * expected[n - 1]);
    }
}

TEST(PreferencesDialog, EnterFirstReturnsWithoutTheSaveChoice) {
    Prefs p;
    p.press({key::kEnter});
    ASSERT_TRUE(p.dialog());
    EXPECT_EQ(p.dialog_result, 1);
    // The save choice appears only after a change; ENTER alone leaves with result 1 and writes
    // nothing.
    EXPECT_FALSE(p.shows(" PREFERENCE SAVE "));
    EXPECT_FALSE(std::filesystem::exists(p.c_file("VARNO_CD.CFG")));
}

TEST(PreferencesDialog, SaveChoiceDontSave) {
    Prefs p;
    p.press({F(3), key::kEnter});
    EXPECT_FALSE(p.dialog());
    EXPECT_TRUE(p.shows(" PREFERENCE SAVE "));
    EXPECT_EQ(p.text(49, 3, 20), "  Use / don't save  ");
    // 112 is black on light grey (7 * 16), the selection bar, which starts on the choice that does
    // not save.
    EXPECT_EQ(p.attr(49, 3), 112);
    EXPECT_EQ(p.text(49, 4, 20), "  Use / save        ");
    EXPECT_EQ(p.attr(49, 4), 11 + 16);   // body in the new text colour 11

    p.press({key::kEnter});
    ASSERT_TRUE(p.dialog());
    EXPECT_EQ(p.dialog_result, 1);
    EXPECT_EQ(p.t().wind.textcolor, 11);
    EXPECT_FALSE(std::filesystem::exists(p.c_file("VARNO_CD.CFG")));
}

TEST(PreferencesDialog, SaveWritesEightLines) {
    Prefs p(kFullFile);
    p.t();
    tellux::load_preferences(p.t());
    // F7 turns the laser printer from the file into dot matrix, and F5 raises the highlight colour
    // from 12 to 13.
    p.press({F(7), F(5), key::kEnter});
    // Three moves between two choices end on the second, "Use / save".
    p.press({key::kDown, key::kUp, key::kDown, key::kEnter});   // any key moves the bar
    ASSERT_TRUE(p.dialog());
    EXPECT_EQ(p.dialog_result, 1);
    // The ninth line of the loaded file, the text mode, is not written back, and the eighth ends
    // without CR LF.
    EXPECT_EQ(p.read_c("VARNO_CD.CFG"),
              "wind.textcolor = 7\r\nwind.bkcolor   = 0\r\nwind.fgborder  = 13\r\nwindo.errorcolor= 13\r\n"
              "output drive = D:\r\nCD-ROM drive = M:\r\nenable \r\nDOT_MATRIX PRINTER");
    // The old file was replaced, not joined by another.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.pc.dir('C')), std::filesystem::directory_iterator()), 1);

    // Read back as written.
    p.t().wind.fgborder = 0;
    // The highlight colour was zeroed just before, so 13 can only come from the file. This also
    // shows that the loader accepts the unterminated last line that the save writes.
    EXPECT_EQ(tellux::load_preferences(p.t()), 1);
    EXPECT_EQ(p.t().wind.fgborder, 13);
    EXPECT_EQ(p.t().printer_type, 0);
}

TEST(PreferencesDialog, PictureOffIsWrittenAsDisable) {
    Prefs p;
    p.t().startup_picture = 0;
    // F6 raises the error colour from 14 to 15. It also supplies the change without which ENTER
    // would not offer the save.
    p.press({F(6), key::kEnter, key::kDown, key::kEnter});
    ASSERT_TRUE(p.dialog());
    const std::string file = p.read_c("VARNO_CD.CFG");
    EXPECT_NE(file.find("windo.errorcolor= 15\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\ndisable\r\nDOT_MATRIX PRINTER"), std::string::npos);
}

TEST(PreferencesDialog, OutputDrivePrompt) {
    struct {
        char typed;
        char letter;
        bool message;
    } cases[] = {{'k', 'K', false}, {'a', 'A', false}, {'m', 'C', true}, {'1', 'C', true}};
    for (const auto& c : cases) {
        Prefs p;
        p.press({F(8), ch(c.typed)});
        EXPECT_FALSE(p.dialog());
        EXPECT_EQ(p.t().sel.output_drive[0], c.letter) << c.typed;
        EXPECT_EQ(p.pc.front.bells > 0, c.message);
        EXPECT_EQ(p.text(48 + 1, 9, 26), std::string("    OUTPUT DRIVE = ") + c.letter + ":  F8 ");
    }
    // The message while it pauses.
    Prefs p;
    // Without a letter after F8 the run stops at the prompt, which can then be read from the
    // screen.
    p.press({F(8)});
    EXPECT_FALSE(p.dialog());
    EXPECT_TRUE(p.shows(" OUTPUT DRIVE "));
    EXPECT_TRUE(p.shows(" Please enter a new output"));
    EXPECT_TRUE(p.shows(" drive letter >C:"));
}

TEST(PreferencesDialog, InputDrivePromptChecksTheVolume) {
    Prefs p;
    // The new drive needs a year directory, since the dialog lists the volume's years after the
    // letter is taken.
    std::filesystem::create_directories(p.pc.make_drive('Q') / "MAG1987");
    auto& t = p.t();
    // A selection made on the former volume. Changing the drive must drop it, as the new volume
    // holds only 1987: the year goes to 0, the start month to -1 and the observatory to an empty
    // string.
    t.sel.year = 1989;
    t.sel.start_month = 3;
    std::strcpy(t.sel.obs_id, "BOU");
    std::strcpy(t.home_year_text, "1989");
    p.press({F(9), ch('q')});
    EXPECT_FALSE(p.dialog());
    EXPECT_EQ(t.sel.cdrom_drive[0], 'Q');
    EXPECT_EQ(t.year_dir_count, 1);
    EXPECT_STREQ(t.year_dirs[0], "MAG1987");
    EXPECT_EQ(t.sel.year, 0);
    EXPECT_EQ(t.sel.start_month, -1);
    EXPECT_STREQ(t.sel.obs_id, "");
    EXPECT_EQ(p.text(48 + 1, 10, 26), "    CD-ROM DRIVE = Q:  F9 ");
}

TEST(PreferencesDialog, InputDriveOutOfRange) {
    Prefs p;
    // The refused letter leaves L: as the drive, so L: is given a year directory of its own.
    std::filesystem::create_directories(p.pc.make_drive('L') / "MAG1985");
    p.press({F(9), ch('t')});
    p.press({F(9)});   // stops at the prompt after the check
    EXPECT_FALSE(p.dialog());
    EXPECT_EQ(p.t().sel.cdrom_drive[0], 'L');
    EXPECT_GT(p.pc.front.bells, 0);
    EXPECT_TRUE(p.shows(" INPUT DRIVE "));
    EXPECT_TRUE(p.shows(" drive letter (normally L:)"));
}

TEST(PreferencesDialog, EscapeKeepsPrinterAndVolumeDrive) {
    Prefs p(kFullFile);
    auto& t = p.t();
    t.printer_type = 1;
    // The printer is toggled and the colours are changed before ESC, to show which of them the
    // dialog takes back.
    p.press({F(7), F(3), F(3), F(4), key::kEsc});
    ASSERT_TRUE(p.dialog());
    // ESC returns 0, where leaving with ENTER returns 1.
    EXPECT_EQ(p.dialog_result, 0);
    // The file names the laser printer, yet the value stays 0: ESC reloads the colours but not the
    // printer type.
    EXPECT_EQ(t.printer_type, 0);        // the toggle stays
    EXPECT_EQ(t.wind.textcolor, 7);      // the colours come from the file
    EXPECT_EQ(t.wind.bkcolor, 0);
    EXPECT_EQ(t.sel.cdrom_drive[0], 'M');
    EXPECT_FALSE(p.shows(" PREFERENCE SAVE "));
}

TEST(PreferencesDialog, RestoreThenEnterOffersTheSave) {
    Prefs p;
    // F10 brings the text colour back to 10, but the save is still offered: what counts is that
    // something was changed, not whether the values differ in the end.
    p.press({F(3), F(10), key::kEnter});
    EXPECT_FALSE(p.dialog());
    EXPECT_EQ(p.t().wind.textcolor, 10);
    EXPECT_TRUE(p.shows(" PREFERENCE SAVE "));
}

TEST(PreferencesDialog, AltE) {
    // Alt-E is tried at both places where the dialog waits, the preferences window and the save
    // choice.
    for (bool in_save : {false, true}) {
        Prefs p;
        if (in_save) p.press({F(3), key::kEnter});
        p.press({kAltE});
        EXPECT_FALSE(p.dialog());
        EXPECT_TRUE(p.exited());
        EXPECT_NE(p.machine().standard_output.find("USER SELECTED EXIT"), std::string::npos);
    }
}

} // namespace

namespace {

TEST(PreferencesDialog, HelpAndFlowDiagramAreNoChanges) {
    Prefs p;
    // Each ESC closes the screen opened by the key before it, and the last ENTER leaves the
    // dialog. Looking at help or the diagram must not count as a change, so no save choice
    // appears.
    p.press({key::kF1, key::kEsc, kF2, key::kEsc, key::kEnter});
    ASSERT_TRUE(p.dialog());
    EXPECT_EQ(p.dialog_result, 1);
    EXPECT_FALSE(p.shows(" PREFERENCE SAVE "));
    // The screen must be back at 25 rows after both screens are closed.
    EXPECT_EQ(p.machine().text.rows(), 25);

    Prefs q;
    q.press({key::kF1});
    EXPECT_FALSE(q.dialog());
    EXPECT_TRUE(q.shows(" HELP:  PREFERENCES "));
}

} // namespace

namespace {

// A settings file that cannot be written in full ends the program rather
// than leaving a file that loads other settings than the user saved.
TEST(PreferencesDialog, SaveThatCannotBeWrittenEndsTheProgram) {
    // Two ways for the write to fail: a medium that takes no writes at all, and a disk of 60 bytes
    // that is too small for the 149 bytes of the new file.
    for (bool read_only : {true, false}) {
        Prefs p;
        if (read_only)
            p.pc.config.drives['C'].media = pc::Media::cdrom;
        else
            p.pc.config.drives['C'].size_bytes = 60;
        p.press({F(3), key::kEnter, key::kDown, key::kEnter});
        EXPECT_FALSE(p.dialog());
        EXPECT_TRUE(p.exited());
        EXPECT_NE(p.stdout_text().find("File creation error during write of parameter file"), std::string::npos)
            << read_only;
    }
}

// A disk too full for the new settings keeps the old ones: saving ends the
// program as before, and the next start finds VARNO_CD.CFG as it was.
TEST(PreferencesDialog, FullDiskKeepsTheOldFile) {
    const std::string old_file = "wind.textcolor = 7\r\nwind.bkcolor   = 0\r\n";
    Prefs p(old_file);
    // The disk shrinks only after the constructor has written the old file. Its 40 bytes plus 80
    // make 120, too few for the new file even if the old one were deleted first.
    p.pc.config.drives['C'].size_bytes = int64_t(old_file.size()) + 80;   // the new file needs ~150
    p.press({F(3), key::kEnter, key::kDown, key::kEnter});
    EXPECT_FALSE(p.dialog());
    EXPECT_TRUE(p.exited());
    EXPECT_NE(p.stdout_text().find("File creation error during write of parameter file"), std::string::npos);
    EXPECT_EQ(p.read_c("VARNO_CD.CFG"), old_file);
    // The single entry shows that no partly written file is left beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.pc.dir('C')), std::filesystem::directory_iterator()), 1);
}

} // namespace
