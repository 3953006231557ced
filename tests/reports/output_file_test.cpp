// Output file names, the name dialogs, the file error dialogs and the
// free-space test.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/output_file.h"
#include "tellux_test.h"

namespace {

using namespace tellux;
using telluxtest::ch;
using telluxtest::Session;
namespace key = pc::key;
namespace fs = std::filesystem;

// BOU, March 1986: names C:\BOU8603?.ext on the output drive C.
struct Save {
    Session run;
    // A value that no test expects, so a select that did not return cannot pass for one that did.
    int result = -1234;

    // Drive C is there from the start; the other two are made only on request, because their
    // presence changes what a name on them leads to.
    explicit Save(bool removable_a = false, bool cdrom_l = false) {
        if (removable_a) run.pc.make_drive('A', pc::Media::removable);
        if (cdrom_l) run.pc.make_drive('L', pc::Media::cdrom);
        auto& t = run.t();
        std::strcpy(t.sel.obs_id, "BOU");
        t.sel.year = 1986;
        // Months count from 0, so 2 is March and gives the 03 in BOU8603.
        t.sel.start_month = 2;
        // Something to recognise: a select that ends without a name must leave this text in place.
        std::strcpy(t.sel.out_file, "PREVIOUS");
        t.wind.left = 14;
        t.wind.top = 8;
    }
    Tellux& t() { return run.t(); }
    // True when select_output_file returned; false when it still waits for
    // a key (the script is used up) and its dialog is on the screen.
    bool select(int kind) {
        return run.call([&] { result = select_output_file(run.t(), kind, 20, 8); });
    }
    void keys(std::initializer_list<uint16_t> k) { run.press(k); }
    void type(const std::string& s) { run.type(s); }
    bool has(char drive, const std::string& name) { return fs::exists(run.file(drive, name)); }
    // The content "old" tells an untouched file from one that was truncated or made anew, which
    // would be empty.
    void make(const std::string& name, const std::string& bytes = "old") { run.write_file('C', name, bytes); }
};

std::string letter_name(char letter, const char* ext = ".oma") { return std::string("BOU8603") + letter + ext; }

TEST(SelectOutputFile, ProposesTheFirstFreeLetter) {
    struct Case {
        std::string present;
        // The search takes the first gap and not the letter after the last file: with only B
        // present it proposes A.
        char proposed;
    } cases[] = {{"", 'A'}, {"ABC", 'D'}, {"B", 'A'}};
    for (const Case& c : cases) {
        Save s;
        for (char l : c.present) s.make(letter_name(l));
        s.keys({key::kEnter});
        ASSERT_TRUE(s.select(4));
        // DOS keeps handles 0 to 4 for the standard devices, so a file that was really opened has
        // a higher one. Smaller results such as 0, 1 or -1 have other meanings.
        EXPECT_GT(s.result, 4) << c.present;
        EXPECT_STREQ(s.t().sel.out_file, ("C:\\" + letter_name(c.proposed)).c_str());
        EXPECT_TRUE(s.has('C', letter_name(c.proposed)));
        EXPECT_EQ(s.t().reports.out_stream, nullptr);   // kind 4 writes through the handle
        // Looking for a free letter must not truncate the files it finds.
        for (char l : c.present) EXPECT_EQ(s.run.read_file('C', letter_name(l)), "old");
    }
}

TEST(SelectOutputFile, ConfirmationShowsTheNameAndReservesIt) {
    Save s;
    bool reserved = false;
    // Looks at the disk while the question is on the screen. Afterwards the file could be there
    // for another reason.
    s.run.pc.front.on_present = [&](const pc::Machine&) { reserved = reserved || s.has('C', letter_name('A')); };
    // No key is given, so the call ends at the question and its text can be read from the screen.
    ASSERT_FALSE(s.select(4));   // waits at the confirmation
    EXPECT_EQ(s.run.text(22, 9, 17), " C:\\BOU8603A.oma ");
    EXPECT_EQ(s.run.text(22, 10, 38), " Is the   computer generated   output ");
    EXPECT_EQ(s.run.text(22, 11, 38), " filename. Is this acceptable ? [y]/n ");
    EXPECT_TRUE(reserved);
}

TEST(SelectOutputFile, EveryWayOutOfTheConfirmationRemovesTheReservedFile) {
    volatile std::sig_atomic_t signal_flag = 0;
    struct Case {
        const char* way;
        std::vector<uint16_t> keys;
        bool signal;
        pc::ProgramEnd::Why why;
    } cases[] = {
        {"ALT-E", {telluxtest::kAltE}, false, pc::ProgramEnd::Why::exit},
        {"Ctrl-C", {key::kCtrlBreak}, false, pc::ProgramEnd::Why::break_key},
        {"SIGTERM", {}, true, pc::ProgramEnd::Why::signal},
        {"the end of the script", {}, false, pc::ProgramEnd::Why::script_done},
    };
    for (const Case& c : cases) {
        Save s;
        for (uint16_t k : c.keys) s.run.press(k);
        // The flag outlives the single case. Left at 1 by the signal case, it would end a later
        // case before its question appears.
        signal_flag = 0;
        bool reserved = false;
        s.run.pc.front.end_signal = &signal_flag;
        s.run.pc.front.on_present = [&](const pc::Machine&) {
            if (s.run.shows("Is this acceptable ?")) {
                reserved = reserved || s.has('C', letter_name('A'));
                // Set only once the question is up and the file reserved. An earlier signal would
                // end the program with nothing to remove, and the test would prove nothing.
                if (c.signal) signal_flag = 1;   // the signal comes while the question is up
            }
        };
        ASSERT_FALSE(s.select(4)) << c.way;
        EXPECT_EQ(s.run.why, c.why) << c.way;
        // Without this the two checks below could pass simply because no file was ever made.
        EXPECT_TRUE(reserved) << c.way;
        EXPECT_FALSE(s.has('C', letter_name('A'))) << c.way;
        // An empty folder also rules out a file left under some other name.
        EXPECT_TRUE(fs::is_empty(s.run.pc.dir('C'))) << c.way;
    }
}

TEST(SelectOutputFile, ConfirmationKeys) {
    {   // "y" and the stream of kind 5
        Save s;
        s.keys({ch('y')});
        ASSERT_TRUE(s.select(5));
        EXPECT_GT(s.result, 4);
        ASSERT_NE(s.t().reports.out_stream, nullptr);
        // The stream is laid over the same handle that select returns and out_handle holds, so the
        // three must agree. Kind 4 leaves the stream null.
        EXPECT_EQ(s.t().reports.out_stream->handle(), s.result);
        EXPECT_EQ(s.t().reports.out_handle, s.result);
    }
    {   // ESC: no file, not even the reserved one
        Save s;
        s.keys({key::kEsc});
        ASSERT_TRUE(s.select(4));
        EXPECT_EQ(s.result, -1);
        EXPECT_FALSE(s.has('C', letter_name('A')));
    }
    {   // any other key: the name entry
        Save s;
        s.keys({ch('n')});
        ASSERT_FALSE(s.select(4));
        EXPECT_EQ(s.run.text(25, 9, 32), " Please enter a complete output ");
        // The reserved file goes as soon as the proposal is refused, before another name has been
        // entered.
        EXPECT_FALSE(s.has('C', letter_name('A')));
    }
}

TEST(SelectOutputFile, AllLettersTakenNeverTriesZ) {
    for (int kind : {7, 4}) {
        for (uint16_t answer : {ch('y'), key::kEsc}) {
            Save s;
            const char* ext = kind == 7 ? ".pcx" : ".oma";
            for (char l = 'A'; l <= 'Y'; ++l) s.make(letter_name(l, ext));
            // Kind 7 shows no dialog, so it gets no key; the break below ends its round after one
            // answer, as the other would repeat it.
            if (kind == 4) s.keys({answer});
            ASSERT_TRUE(s.select(kind));
            if (kind == 7) {
                EXPECT_EQ(s.result, 0);
                // With no name found, the earlier output name stays. A caller must look at the
                // result before it uses the name.
                EXPECT_STREQ(s.t().sel.out_file, "PREVIOUS");
            } else {
                // ESC comes back as 0x4700, the value HOME gives in the test of unreachable
                // drives, so a caller cannot tell the two apart. "y" gives 0, as there is no
                // letter left to overwrite.
                EXPECT_EQ(s.result, answer == key::kEsc ? 0x4700 : 0);
            }
            // The letters end at Y: with A to Y taken the search gives up although Z is free.
            EXPECT_FALSE(s.has('C', letter_name('Z', ext)));
            if (kind == 7) break;
        }
    }
    Save s;   // the dialog is the exists one
    for (char l = 'A'; l <= 'Y'; ++l) s.make(letter_name(l));
    ASSERT_FALSE(s.select(4));
    EXPECT_TRUE(s.run.shows(" The selected filename already EXISTS! ")) << s.run.dump();
}

TEST(SelectOutputFile, ImageKindReservesTheNameWithoutDialog) {
    Save s;
    s.make(letter_name('A', ".pcx"));
    ASSERT_TRUE(s.select(7));
    // Success is 1 here and not a handle: the file is left on the disk with 0 bytes to hold the
    // name.
    EXPECT_EQ(s.result, 1);
    EXPECT_STREQ(s.t().sel.out_file, "C:\\BOU8603B.pcx");
    EXPECT_EQ(fs::file_size(s.run.file('C', "BOU8603B.pcx")), 0u);
}

TEST(SelectOutputFile, TypedNameIsUpperCasedAndItsDriveBecomesTheOutputDrive) {
    Save s(true);
    s.keys({ch('n')});
    s.type("a:data.txt\r");
    ASSERT_TRUE(s.select(5));
    EXPECT_GT(s.result, 4);
    // The letters are turned to capitals and the name is otherwise kept as typed. No backslash is
    // put after the drive, unlike in the generated names.
    EXPECT_STREQ(s.t().sel.out_file, "A:DATA.TXT");
    EXPECT_TRUE(s.has('A', "DATA.TXT"));
    EXPECT_STREQ(s.t().sel.output_drive, "A:");
    // The reserved file lay on C, the output drive before the change, and must be gone from there
    // even though the new file is on A.
    EXPECT_FALSE(s.has('C', letter_name('A')));
    ASSERT_NE(s.t().reports.out_stream, nullptr);
}

TEST(SelectOutputFile, NameEntryKeys) {
    {   // backspace on nothing does nothing; it erases the last character typed
        Save s;
        s.keys({ch('n'), key::kBackspace});
        s.type("ab\b");
        ASSERT_FALSE(s.select(4));
        // Two letters typed and one erased leave "A", and the blank after it shows that the B is
        // gone from the screen as well.
        EXPECT_EQ(s.run.text(25, 11, 5), "  >A ");
    }
    {
        Save s;
        s.keys({ch('n'), key::kBackspace});
        s.type("ab\bc\r");
        ASSERT_TRUE(s.select(4));
        // No drive and no extension are added to a typed name; without a drive the file is made on
        // C.
        EXPECT_STREQ(s.t().sel.out_file, "AC");
        EXPECT_TRUE(s.has('C', "AC"));
    }
    {   // at most 79 characters
        Save s;
        s.keys({ch('n')});
        s.type(std::string(85, 'x') + "\r");
        ASSERT_TRUE(s.select(4));
        // Of 85 letters the last 6 are dropped, and the Enter after them still ends the entry.
        EXPECT_EQ(std::string(s.t().sel.out_file), std::string(79, 'X'));
    }
    {   // ESC leaves without a file
        Save s;
        s.keys({ch('n')});
        s.type("abc");
        s.keys({key::kEsc});
        ASSERT_TRUE(s.select(4));
        EXPECT_EQ(s.result, -1);
        EXPECT_FALSE(s.has('C', "ABC"));
        EXPECT_FALSE(s.has('C', letter_name('A')));
    }
}

TEST(SelectOutputFile, TypedNameThatExists) {
    {   // "y" truncates and reuses it
        Save s;
        s.make("MY.TXT");
        s.keys({ch('n')});
        // The carriage return ends the name, and the "y" after it answers the question about the
        // existing file.
        s.type("c:my.txt\ry");
        ASSERT_TRUE(s.select(4));
        EXPECT_GT(s.result, 4);
        EXPECT_STREQ(s.t().sel.out_file, "C:MY.TXT");
        EXPECT_EQ(s.run.read_file('C', "MY.TXT"), "");
    }
    {   // "r" goes back to the generated names with the next letter
        Save s;
        s.make("MY.TXT");
        s.keys({ch('n')});
        s.type("c:my.txt\rr");
        ASSERT_FALSE(s.select(4));
        // The letter moves on to B although the file reserved for A was removed when it was
        // refused, so the user is not offered the same name again.
        EXPECT_EQ(s.run.text(22, 9, 17), " C:\\BOU8603B.oma ") << s.run.dump();
        EXPECT_EQ(s.run.read_file('C', "MY.TXT"), "old");
    }
    {   // the dialog, then ESC
        Save s;
        s.make("MY.TXT");
        s.keys({ch('n')});
        s.type("c:my.txt\r");
        ASSERT_FALSE(s.select(4));
        EXPECT_TRUE(s.run.shows(" [Yes]/Redo/exit to DOS ? ([y]/r/ALT E)")) << s.run.dump();
        // A second run for the answer: the first one ended while it waited in the dialog and
        // cannot be given more keys.
        Save e;
        e.make("MY.TXT");
        e.keys({ch('n')});
        e.type("c:my.txt\r");
        e.keys({key::kEsc});
        ASSERT_TRUE(e.select(4));
        EXPECT_EQ(e.result, -1);
        EXPECT_EQ(e.run.read_file('C', "MY.TXT"), "old");
    }
}

TEST(SelectOutputFile, UnreachableDrives) {
    {   // generated names on an output drive that does not exist
        for (uint16_t answer : {key::kEnter, key::kHome}) {
            Save s;
            std::strcpy(s.t().sel.output_drive, "Q:");
            s.keys({answer});
            ASSERT_TRUE(s.select(4));
            // Enter gives 0 and HOME its own key value, so that a caller can tell going on from
            // leaving for the HOME screen.
            EXPECT_EQ(s.result, answer == key::kHome ? 0x4700 : 0);
        }
        Save s;
        std::strcpy(s.t().sel.output_drive, "Q:");
        ASSERT_FALSE(s.select(4));
        EXPECT_TRUE(s.run.shows(" This program was unable to ACCESS the   ")) << s.run.dump();
    }
    {   // a typed name on such a drive is explained and changes nothing
        Save s;
        s.keys({ch('n')});
        s.type("q:x.txt\r");
        ASSERT_FALSE(s.select(4));
        EXPECT_TRUE(s.run.shows(" user selected output drive. This will   ")) << s.run.dump();
        Save e;
        e.keys({ch('n')});
        // The first carriage return ends the name, the second answers the dialog.
        e.type("q:x.txt\r\r");
        ASSERT_TRUE(e.select(4));
        EXPECT_EQ(e.result, -1);
        // The output drive follows a typed name only when the file could be made. Otherwise later
        // proposals would go to a drive that does not exist.
        EXPECT_STREQ(e.t().sel.output_drive, "C:");
    }
}

TEST(SelectOutputFile, RefusedGeneratedNamesLeadToTheNameEntry) {
    // An output drive that takes no file (the CD-ROM): "y" in the dialog
    // asks for a typed name, which is then created.
    Save s(false, true);
    std::strcpy(s.t().sel.output_drive, "L:");
    ASSERT_FALSE(s.select(4));
    EXPECT_TRUE(s.run.shows(" UNIQUE filename. Would you like to enter")) << s.run.dump();
    Save e(false, true);
    std::strcpy(e.t().sel.output_drive, "L:");
    e.keys({ch('y')});
    e.type("c:x.txt\r");
    ASSERT_TRUE(e.select(4));
    EXPECT_GT(e.result, 4);
    EXPECT_TRUE(e.has('C', "X.TXT"));
    // The drive of the typed name replaces the one that refused, so the next generated name is on
    // C as well.
    EXPECT_STREQ(e.t().sel.output_drive, "C:");
}

TEST(SelectOutputFile, TypedNamesTheDriveRefuses) {
    // Names that leave the drive, a device, and a name on the read-only CD-ROM
    // (also one that is there): each is explained; "y" where the dialog offers
    // another name leads back to the name entry; nothing is made anywhere and
    // the output drive stays.
    struct Case {
        std::string name;
        std::string shown;
        uint16_t answer;
    } cases[] = {
        {"..\\escape.txt", " user selected output drive. This will   ", key::kEnter},
        {"c:\\..\\escape.txt", " user selected output drive. This will   ", key::kEnter},
        {"con", " The  USER  selected filename  was not   ", ch('y')},
        {"l:new.txt", " The  USER  selected filename  was not   ", ch('y')},
        {"l:there.txt", " The  USER  selected filename  was not   ", ch('y')},
    };
    for (const Case& c : cases) {
        Save s(false, true);
        // Put there from outside the program, as the program itself cannot write to this drive.
        // Its content shows at the end whether anything tried to overwrite it.
        s.run.write_file('L', "THERE.TXT", "cd");
        s.keys({ch('n')});
        s.type(c.name + "\r");
        ASSERT_FALSE(s.select(4)) << c.name;
        EXPECT_TRUE(s.run.shows(c.shown)) << c.name << "\n" << s.run.dump();
        Save e(false, true);
        e.run.write_file('L', "THERE.TXT", "cd");
        e.keys({ch('n')});
        e.type(c.name + "\r");
        e.keys({c.answer});
        const bool returned = e.select(4);
        // Names that leave the drive end the selection with -1 after Enter. The refused names go
        // back to the name entry, so there the call does not return.
        if (c.answer == key::kEnter) {
            ASSERT_TRUE(returned) << c.name;
            EXPECT_EQ(e.result, -1);
        } else {
            ASSERT_FALSE(returned) << c.name;
            EXPECT_TRUE(e.run.shows(" Please enter a complete output ")) << c.name << "\n" << e.run.dump();
        }
        EXPECT_STREQ(e.t().sel.output_drive, "C:") << c.name;
        // The folder above that of drive C is where "..\" would lead. Both spellings are looked
        // for, as typed names are turned to capitals and the host may tell them apart.
        EXPECT_FALSE(fs::exists(e.run.pc.dir('C').parent_path() / "escape.txt"));
        EXPECT_FALSE(fs::exists(e.run.pc.dir('C').parent_path() / "ESCAPE.TXT"));
        EXPECT_EQ(e.run.read_file('L', "THERE.TXT"), "cd");
        EXPECT_FALSE(e.has('L', "NEW.TXT"));
    }
}

TEST(FileErrorDialog, ClassesTextsAndAnswers) {
    struct Case {
        CreateClass cls;
        int user_named;
        uint16_t key;
        int result;
        std::string shown;   // a line of the dialog
    } cases[] = {
        {CreateClass::created, 0, 0, 2, ""},
        {CreateClass::exists, 1, ch('Y'), -99, " The selected filename already EXISTS! "},
        {CreateClass::exists, 1, ch('n'), ch('n'), "         OVERWRITE THIS FILE           "},
        {CreateClass::access_denied, 0, ch('y'), ch('y'), " UNIQUE filename. Would you like to enter"},
        {CreateClass::access_denied, 1, key::kEnter, key::kEnter, " UNIQUE. Would you like to enter a new   "},
        {CreateClass::other, 0, key::kHome, key::kHome, " requested). >31"},
    };
    for (const Case& c : cases) {
        Session run;
        auto& t = run.t();
        t.wind.left = 14;
        t.wind.top = 8;
        t.reports.create_class = c.cls;
        t.reports.create_error = 31;
        if (!c.shown.empty()) {
            // First without a key: the dialog stays up, so its text and the single bell can be
            // checked.
            ASSERT_FALSE(run.call([&] { file_error_dialog(t, c.user_named); }));
            EXPECT_TRUE(run.shows(c.shown)) << run.dump();
            EXPECT_EQ(run.pc.front.bells, 1);
            run.press(c.key);
        }
        int result = 0;
        // A fresh Session for the answer, with the window and the report state copied, so that the
        // dialog starts from the same error class and number.
        Session again;
        again.t().wind = t.wind;
        again.t().reports = t.reports;
        if (c.key) again.press(c.key);
        ASSERT_TRUE(again.call([&] { result = file_error_dialog(again.t(), c.user_named); }));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(again.t().wind.width, 50);
    }
}

TEST(FileErrorDialog, AccessDeniedNameContinuesOneRowDown) {
    Session run;
    run.t().wind.left = 14;
    run.t().wind.top = 8;
    run.t().reports.create_class = CreateClass::access_denied;
    ASSERT_FALSE(run.call([&] { file_error_dialog(run.t(), 0); }));
    // " a path" then a line feed: "ame" stands below, in the column after "path".
    EXPECT_EQ(run.text(15, 11, 7), " a path");
    // " a path" fills columns 15-21, so the text goes on in column 22, one row lower.
    EXPECT_EQ(run.text(22, 12, 3), "ame");
}

TEST(FileErrorDialog, DialogLeftFarRightByAMenuStaysOnTheScreen) {
    Session run;
    run.t().wind.left = 48;   // where the HOME screen's menus leave it
    run.t().wind.top = 8;
    run.t().reports.create_class = CreateClass::exists;
    ASSERT_FALSE(run.call([&] { file_error_dialog(run.t(), 1); }));
    // A frame of 42 columns that began at 48 would end at 89. It is moved left to fill 39-80, and
    // its two upper corners are checked there. The cast is needed because a char may be signed and
    // these codes are above 127.
    EXPECT_EQ(uint8_t(run.text(39, 8, 1)[0]), 201);
    EXPECT_EQ(uint8_t(run.text(80, 8, 1)[0]), 187);
    EXPECT_TRUE(run.shows(" The selected filename already EXISTS! ")) << run.dump();
}

// A file of the output drive with unsaved bytes in its stream.
struct Full {
    Session run;
    int handle = -1;
    int result = 0;
    // Opens the file, then lays the stream over the same handle. The four bytes stay in the buffer
    // of the stream, so they reach the disk only if the stream is flushed or closed in the right
    // way.
    Full(pc::Media media, int64_t size) {
        run.pc.make_drive('E', media, size);
        auto& t = run.t();
        std::strcpy(t.sel.output_drive, "E:");
        std::strcpy(t.sel.obs_id, "BOU");
        t.sel.year = 1986;
        t.sel.start_month = 2;
        handle = t.pc.dos.open("E:\\BOU8603A.mva", pc::open_flag::write | pc::open_flag::create);
        t.reports.out_handle = handle;
        t.reports.out_stream = t.pc.dos.fdopen(handle, "w");
        t.reports.out_stream->puts("kept");
    }
    bool check(uint32_t needed) {
        // The handle is passed so that the check can change it: -1 after it closed the file, a new
        // one after it opened the next. The text is longer than the dialog has room for.
        return run.call([&] { result = check_disk_space(run.t(), needed, handle, 5, "JANUARY 05, 1989 and more"); });
    }
};

TEST(CheckDiskSpace, GoesOnOnlyWithMoreThanNeededPlus1000) {
    {
        // The limit is 5000 + 1000 = 6000 and must be exceeded: 6001 free bytes go on, 6000 do
        // not.
        Full f(pc::Media::fixed, 6001);
        ASSERT_TRUE(f.check(5000));
        EXPECT_EQ(f.result, 1);
        EXPECT_NE(f.handle, -1);
    }
    {
        Full f(pc::Media::fixed, 6000);
        ASSERT_FALSE(f.check(5000));
        EXPECT_TRUE(f.run.shows("  The Hard Drive that you are using for  ")) << f.run.dump();
        // The text is cut to 19 characters: 16 for the date and " an" of what follows.
        EXPECT_TRUE(f.run.shows("  (through JANUARY 05, 1989 an).         "));
    }
}

TEST(CheckDiskSpace, FullFixedDiskClosesTheFileAndStops) {
    Full f(pc::Media::fixed, 100);
    f.run.press(key::kEnter);
    // 10 bytes would fit into 100, but not with the 1000 kept in reserve.
    ASSERT_TRUE(f.check(10));
    EXPECT_EQ(f.result, -1);
    EXPECT_EQ(f.handle, -1);
    // Handle and stream are cleared together. A stream left behind would point to a file that is
    // closed.
    EXPECT_EQ(f.run.t().reports.out_stream, nullptr);
    EXPECT_EQ(f.run.read_file('E', "BOU8603A.mva"), "kept");   // nothing buffered was lost
    // On a fixed disk no other file is begun, as it would meet the same lack of space.
    EXPECT_FALSE(fs::exists(f.run.file('E', "BOU8603B.mva")));
}

TEST(CheckDiskSpace, FullRemovableDiskGoesOnInANewFile) {
    Full f(pc::Media::removable, 100);
    ASSERT_FALSE(f.check(10));
    EXPECT_TRUE(f.run.shows(" drive E:   Then press    \"ENTER\"    to ")) << f.run.dump();

    Full g(pc::Media::removable, 100);
    // The disk in this test is not really changed, so A is still taken and the next letter, B, is
    // proposed on the same drive.
    g.run.press({key::kEnter, key::kEnter});   // the dialog, then the proposed name
    ASSERT_TRUE(g.check(10));
    EXPECT_EQ(g.result, 1);
    EXPECT_GT(g.handle, 4);
    EXPECT_TRUE(fs::exists(g.run.file('E', "BOU8603B.mva")));
    // The first file is closed with its buffered bytes before the new one is opened, and the
    // stream then belongs to the new file.
    EXPECT_EQ(g.run.read_file('E', "BOU8603A.mva"), "kept");
    EXPECT_STREQ(g.run.t().sel.out_file, "E:\\BOU8603B.mva");
    ASSERT_NE(g.run.t().reports.out_stream, nullptr);
    EXPECT_EQ(g.run.t().wind.top, 2);

    // ESC at the dialog ends the save as on a fixed disk, and the bytes written so far stay.
    Full e(pc::Media::removable, 100);
    e.run.press(key::kEsc);
    ASSERT_TRUE(e.check(10));
    EXPECT_EQ(e.result, -1);
    EXPECT_EQ(e.run.read_file('E', "BOU8603A.mva"), "kept");
}

} // namespace
