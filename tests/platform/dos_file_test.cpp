// DOS file services: creation rules, text-mode line ends, capacity, search
// and the error classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

#include "dos_test_util.h"
#include "pc/headless.h"

namespace pc {
namespace {

using test::read_host_file;
using test::write_host_file;

// The tests work from both sides: they reach files through dos and look at the same files in c,
// the host directory behind drive C. pc is declared first because the other two members are taken
// from it.
class DosFileTest : public ::testing::Test {
protected:
    TestPc pc;
    Dos& dos = pc.machine().dos;
    std::filesystem::path c = pc.dir('C');
};

TEST_F(DosFileTest, ExclusiveCreateFailsOnAnyCaseVariant) {
    write_host_file(c / "bou8603a.oma", "old");
    dos.clear_error();
    // The host file is in lower case. On a host that tells case apart, a plain exclusive create of
    // the upper case name would succeed, so the clash has to be found by a search that ignores
    // case.
    EXPECT_EQ(dos.open("C:\\BOU8603A.OMA", open_flag::write | open_flag::create | open_flag::exclusive), -1);
    EXPECT_EQ(dos.last_error(), DosError::exists);
    // 80 is the DOS error number for a file that already exists.
    EXPECT_EQ(dos_error_code(dos.last_error()), 80);
    // A truncating create reuses the existing entry instead of adding a twin.
    int h = dos.open("C:\\BOU8603A.OMA", open_flag::write | open_flag::create | open_flag::truncate);
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos.write(h, "new", 3), 3);
    EXPECT_EQ(dos.close(h), 0);
    EXPECT_EQ(read_host_file(c / "bou8603a.oma"), "new");
    // Checked on the host side, where a second file differing in case could otherwise exist beside
    // the first.
    EXPECT_FALSE(std::filesystem::exists(c / "BOU8603A.OMA"));
    // A longer name is the same DOS name.
    EXPECT_EQ(dos.open("C:\\BOU8603ALONG.OMA", open_flag::write | open_flag::create | open_flag::exclusive), -1);
    // Cut to eight characters, BOU8603ALONG is BOU8603A, which is taken.
    EXPECT_EQ(dos.last_error(), DosError::exists);
    // A fresh name is made as spelled.
    h = dos.open("C:\\BOU8603B.OMA", open_flag::write | open_flag::create | open_flag::exclusive);
    EXPECT_GE(h, 5);
    EXPECT_TRUE(std::filesystem::exists(c / "BOU8603B.OMA"));
}

// Handles 0 to 4 are the standard DOS devices, so files begin at 5. Closing 5 while 6 stays open
// makes 5 the lowest free number again. The bare name is looked up in the current directory of
// drive C.
TEST_F(DosFileTest, HandlesStartAtFiveAndReuseTheLowestFree) {
    write_host_file(c / "A.TXT", "a");
    int a = dos.open("A.TXT", open_flag::read), b = dos.open("A.TXT", open_flag::read);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    dos.close(a);
    EXPECT_EQ(dos.open("A.TXT", open_flag::read), 5);
}

TEST_F(DosFileTest, TextStreamsTranslateLineEndsBothWays) {
    File* out = dos.fopen("C:\\REPORT.MVA", "w");
    ASSERT_NE(out, nullptr);
    out->printf("line %d\n", 1);
    // puts adds no line end of its own. The two "\n" become "\r\n" each and the lone "\r" is
    // written as it is.
    out->puts("a\rb\n\n");
    EXPECT_EQ(dos.fclose(out), 0);
    // The file is compared after fclose, which writes out what the stream still holds.
    EXPECT_EQ(read_host_file(c / "REPORT.MVA"), "line 1\r\na\rb\r\n\r\n");

    // The literal is split after \x1A because the "a" and "f" of "after" are hex digits and would
    // be read as part of the escape.
    write_host_file(c / "K.DKA", "one\r\ntwo\rthree\r\n\x1A" "after");
    File* in = dos.fopen("C:\\k.dka", "r");
    ASSERT_NE(in, nullptr);
    char line[32];
    ASSERT_NE(in->gets(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "one\n");
    ASSERT_NE(in->gets(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "two\rthree\n"); // a lone "\r" passes
    EXPECT_EQ(in->gets(line, sizeof line), nullptr); // Ctrl-Z ends the text
    EXPECT_TRUE(in->eof());
    dos.fclose(in);

    // The same file in binary mode keeps its "\r". Five bytes are read into a zeroed array of six,
    // so the last byte ends the string for the comparison.
    File* bin = dos.fopen("C:\\K.DKA", "rb");
    char raw[6] = {};
    EXPECT_EQ(bin->read(raw, 1, 5), 5u);
    EXPECT_STREQ(raw, "one\r\n");
    dos.fclose(bin);
}

TEST_F(DosFileTest, TextHandlesTranslateToo) {
    int h = dos.open("C:\\T.TXT", open_flag::write | open_flag::create | open_flag::text);
    // The result counts the caller's bytes: 4 are reported although 6 reach the disk.
    EXPECT_EQ(dos.write(h, "a\nb\n", 4), 4);
    dos.close(h);
    EXPECT_EQ(read_host_file(c / "T.TXT"), "a\r\nb\r\n");
    h = dos.open("C:\\T.TXT", open_flag::read | open_flag::text);
    char buf[16] = {};
    // Reading counts the same way, after translation: the 6 bytes on disk come back as 4.
    EXPECT_EQ(dos.read(h, buf, 15), 4);
    EXPECT_STREQ(buf, "a\nb\n");
    dos.close(h);
}

TEST_F(DosFileTest, FdopenGivesATextStreamOnAHandle) {
    // The handle is opened without the text flag, so the "\r\n" found at the end comes from the
    // stream's "wt" mode.
    int h = dos.open("C:\\OUT.OMA", open_flag::write | open_flag::create | open_flag::exclusive);
    File* f = dos.fdopen(h, "wt");
    ASSERT_NE(f, nullptr);
    f->printf("%s\n", "page");
    EXPECT_EQ(dos.fclose(f), 0); // closes the handle as well
    // The handle went with the stream, so closing it again is an error, not a second success.
    EXPECT_EQ(dos.close(h), -1);
    EXPECT_EQ(dos.last_error(), DosError::invalid_handle);
    EXPECT_EQ(read_host_file(c / "OUT.OMA"), "page\r\n");
}

TEST_F(DosFileTest, BinaryStreamsReadSeekAndTell) {
    std::string bytes;
    // 7 is odd, so i * 7 cut to a byte runs through all 256 values. The data therefore includes
    // "\r", "\n" and Ctrl-Z, which a binary stream has to pass unchanged.
    for (int i = 0; i < 10000; ++i) bytes += char(i * 7);
    write_host_file(c / "DAY.BIN", bytes);
    File* f = dos.fopen("C:\\day.bin", "rb");
    ASSERT_NE(f, nullptr);
    std::vector<char> buf(6000);
    EXPECT_EQ(f->read(buf.data(), 1, 10), 10u);
    EXPECT_EQ(f->tell(), 10);
    EXPECT_EQ(f->seek(5000, SEEK_SET), 0);
    // From 5000 there are 5000 bytes left. Six items of 1000 are asked for, five are returned, and
    // running into the end sets eof.
    EXPECT_EQ(f->read(buf.data(), 1000, 6), 5u); // only five whole items remain
    EXPECT_EQ(std::string(buf.data(), 5000), bytes.substr(5000));
    EXPECT_TRUE(f->eof());
    // Seeking clears the end mark. 10000 - 3 is 9997, getc moves to 9998, and going back 2 gives
    // 9996.
    EXPECT_EQ(f->seek(-3, SEEK_END), 0);
    EXPECT_FALSE(f->eof());
    // getc returns 0 to 255, so the expected char is made unsigned first; a negative char would
    // not compare equal.
    EXPECT_EQ(f->getc(), uint8_t(bytes[9997]));
    EXPECT_EQ(f->seek(-2, SEEK_CUR), 0);
    EXPECT_EQ(f->tell(), 9996);
    dos.fclose(f);
}

// Where a handle stands after each kind of call (reads short at the end,
// writes, a cut, a seek past the end, a short write on a capped drive), and
// the bytes written there.
TEST(DosPosition, EveryCallLeavesTheHandleWhereTheHostHasIt) {
    TestPc pc;
    auto a = pc.make_drive('A', Media::removable, 100);
    Dos& dos = pc.machine().dos;
    write_host_file(a / "F.DAT", std::string(40, 'f'));
    File* f = dos.fopen("A:\\F.DAT", "r+b");
    ASSERT_NE(f, nullptr);
    const int h = f->handle();
    char buf[64];
    struct Step {
        const char* what;
        std::function<void()> call;
        long at;   // where the handle stands afterwards
    };
    const Step steps[] = {
        {"read 10", [&] { dos.read(h, buf, 10); }, 10},
        {"read past the end", [&] { dos.read(h, buf, 64); }, 40},
        {"seek back", [&] { dos.seek(h, -15, SEEK_CUR); }, 25},
        {"write 5", [&] { dos.write(h, "wwwww", 5); }, 30},
        {"cut here", [&] { dos.write(h, "", 0); }, 30},
        {"seek past the end", [&] { dos.seek(h, 50, SEEK_SET); }, 50},
        {"extend to here", [&] { dos.write(h, "", 0); }, 50},
        {"short write at the cap", [&] { dos.write(h, std::string(80, 'x').data(), 80); }, 100},
        {"seek from the end", [&] { dos.seek(h, -1, SEEK_END); }, 99},
    };
    for (const Step& step : steps) {
        step.call();
        EXPECT_EQ(dos.seek(h, 0, SEEK_CUR), step.at) << step.what;
        EXPECT_EQ(f->tell(), step.at) << step.what;
    }
    dos.fclose(f);
    // The bytes went where the handle stood.
    EXPECT_EQ(read_host_file(a / "F.DAT"),
              std::string(25, 'f') + "wwwww" + std::string(20, '\0') + std::string(50, 'x'));
    // A handle opened to append writes at the end, wherever it stood.
    write_host_file(pc.dir('C') / "LOG.TXT", "0123456789");
    File* log = dos.fopen("C:\\LOG.TXT", "ab");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->seek(2, SEEK_SET), 0);
    EXPECT_EQ(log->write("abc", 1, 3), 3u);
    EXPECT_EQ(log->flush(), 0);
    EXPECT_EQ(dos.seek(log->handle(), 0, SEEK_CUR), 13);
    dos.fclose(log);
    EXPECT_EQ(read_host_file(pc.dir('C') / "LOG.TXT"), "0123456789abc");
}

TEST_F(DosFileTest, ClosedStreamsFailSafelyAndFcloseallCounts) {
    File* a = dos.fopen("C:\\A", "w");
    File* b = dos.fopen("C:\\B", "w");
    // A second stream may open the file for reading while the first still has it open for writing.
    File* r = dos.fopen("C:\\A", "r");
    ASSERT_TRUE(a && b && r);
    EXPECT_EQ(dos.fclose(b), 0);
    // b is already closed, so two streams are left to count, and the next call finds none.
    EXPECT_EQ(dos.fcloseall(), 2);
    // The File objects must outlive their closing: the calls below still go through a and r and
    // expect EOF.
    EXPECT_FALSE(a->is_open());
    EXPECT_EQ(a->putc('x'), EOF);
    EXPECT_EQ(r->getc(), EOF);
    EXPECT_EQ(dos.fclose(a), EOF);
    EXPECT_EQ(dos.fcloseall(), 0);
    EXPECT_TRUE(dos.stdprn()->is_open()); // PRN is never closed
}

TEST_F(DosFileTest, ClosingTheHandleUnderAStreamKeepsItsBytesAndRetiresIt) {
    int h = dos.open("C:\\OUT.MVA", open_flag::write | open_flag::create);
    File* f = dos.fdopen(h, "w");
    f->puts("held\n");
    // Closing the handle first writes out the text the stream was holding, translated, and then
    // cuts the stream off from the handle number.
    EXPECT_EQ(dos.close(h), 0);
    EXPECT_EQ(read_host_file(c / "OUT.MVA"), "held\r\n");
    int reused = dos.open("C:\\OUT.MVA", open_flag::read);
    EXPECT_EQ(reused, h);
    // f was made on the same number that the new file now has. If f still acted on that number,
    // this call would close the new file and the read below would fail.
    EXPECT_EQ(dos.fclose(f), EOF); // the stale stream leaves the new file alone
    char b = 0;
    EXPECT_EQ(dos.read(reused, &b, 1), 1);
}

TEST_F(DosFileTest, PrinterStreamPassesEveryByteAtOnce) {
    File* prn = dos.stdprn();
    const char bytes[] = "\x1B@\n\r\x1A\0end";
    // sizeof - 1 leaves out the closing zero of the literal but keeps the zero in the middle, so
    // nine bytes are sent.
    EXPECT_EQ(prn->write(bytes, 1, sizeof bytes - 1), sizeof bytes - 1);
    // This byte goes straight to the port between two stream writes. It lands in the right place
    // because the stream holds nothing back.
    pc.machine().printer.port_send(0x0C);
    prn->putc('\n');
    // The length is given because the text contains a zero byte. Unlike a stream opened on "PRN",
    // this one leaves "\n" alone.
    EXPECT_EQ(pc.printer_text(), std::string(bytes, sizeof bytes - 1) + "\x0C\n");
    // Bit 7 of the printer status means not busy.
    EXPECT_EQ(pc.machine().printer.port_status() & 0x80, 0x80);
}

// A device name typed as an output file reaches the device, on any drive
// and with any extension; it never becomes a host file.
TEST(DosDevices, DeviceNamesReachTheirDevicesNotTheDisk) {
    TestPc pc;
    // A CD-ROM drive refuses new files, so "L:PRN" can succeed below only as a device.
    pc.make_drive('L', Media::cdrom);
    Dos& dos = pc.machine().dos;
    const std::filesystem::path c = pc.dir('C');
    const int create = open_flag::write | open_flag::create | open_flag::truncate;
    // The list covers a bare name, an extension, a directory that does not exist, a trailing colon
    // and a read-only drive.
    for (const char* name : {"PRN", "prn.txt", "C:\\SUB\\LPT1", "PRN:", "L:PRN"}) {
        const size_t before = pc.printer.bytes.size();
        // A device does not count as an existing file, and the exclusive create that follows is
        // not refused.
        EXPECT_FALSE(dos.exists(name)) << name;
        int h = dos.open(name, create | open_flag::exclusive);
        ASSERT_GE(h, 5) << name;
        EXPECT_EQ(dos.write(h, "ab", 2), 2) << name;
        EXPECT_EQ(dos.read(h, nullptr, 0), -1) << name; // opened for writing only
        EXPECT_EQ(dos.close(h), 0);
        // The size is compared with the one before the open, since the bytes of the earlier names
        // are still in the printer.
        EXPECT_EQ(pc.printer.bytes.size(), before + 2) << name;
    }
    File* text = dos.fopen("PRN", "w");
    ASSERT_NE(text, nullptr);
    text->puts("x\n");
    EXPECT_EQ(dos.fclose(text), 0);
    // Five names wrote "ab" each. The text stream then added "x" and turned "\n" into "\r\n".
    EXPECT_EQ(pc.printer_text(), "ababababab" "x\r\n");

    int nul = dos.open("C:\\NUL.OUT", open_flag::read_write | open_flag::create);
    ASSERT_GE(nul, 5);
    char buf[4];
    // NUL reports the full count for a write but keeps nothing, so a read is at the end of the
    // file at once.
    EXPECT_EQ(dos.write(nul, "lost", 4), 4);
    EXPECT_EQ(dos.read(nul, buf, 4), 0);
    dos.close(nul);

    // These names are known as devices but cannot be opened here. They are refused and not turned
    // into files of that name.
    for (const char* name : {"CON", "aux.txt", "COM1", "CLOCK$"}) {
        dos.clear_error();
        EXPECT_EQ(dos.open(name, create), -1) << name;
        EXPECT_EQ(dos.last_error(), DosError::access_denied) << name;
    }
    EXPECT_EQ(dos.remove("PRN"), -1);
    EXPECT_EQ(dos.last_error(), DosError::access_denied);
    // A drive that does not exist is an error even when a device name follows it.
    EXPECT_EQ(dos.open("Q:PRN", create), -1);
    EXPECT_EQ(dos.last_error(), DosError::invalid_drive);
    EXPECT_TRUE(std::filesystem::is_empty(c)) << "a device name made a host file";
    EXPECT_TRUE(std::filesystem::is_empty(pc.dir('L')));
}

TEST(DosErrors, EachFailureHasItsClass) {
    TestPc pc;
    pc.make_drive('L', Media::cdrom);
    write_host_file(pc.dir('L') / "MAG1989" / "X.BIN", "x");
    std::filesystem::create_directory(pc.dir('C') / "SUB");
    const int create = open_flag::write | open_flag::create | open_flag::truncate;
    // A missing file in a directory that exists differs from a missing directory, which gives
    // path_not_found for reading and creating alike. Opening a directory, or writing to a CD, is
    // access_denied.
    const struct { const char* path; int flags; DosError why; } cases[] = {
        {"C:\\NONE.TXT", open_flag::read, DosError::file_not_found},
        {"C:\\NODIR\\NONE.TXT", open_flag::read, DosError::path_not_found},
        {"C:\\NODIR\\NEW.TXT", create, DosError::path_not_found},
        {"C:\\SUB", open_flag::read, DosError::access_denied},
        {"L:\\MAG1989\\X.BIN", open_flag::read_write, DosError::access_denied},
        {"L:\\NEW.TXT", create, DosError::access_denied},
        {"Q:\\X", open_flag::read, DosError::invalid_drive},
    };
    Machine& m = pc.machine();
    for (const auto& k : cases) {
        // Cleared for each case, so that an error left by the one before cannot pass for this one.
        m.dos.clear_error();
        EXPECT_EQ(m.dos.open(k.path, k.flags), -1) << k.path;
        EXPECT_EQ(m.dos.last_error(), k.why) << k.path;
    }
    EXPECT_GE(m.dos.open("L:\\mag1989\\x.bin", open_flag::read), 5); // a CD reads fine
    EXPECT_EQ(m.dos.remove("L:\\MAG1989\\X.BIN"), -1);
    EXPECT_EQ(m.dos.last_error(), DosError::access_denied);
    EXPECT_EQ(m.dos.remove("C:\\NONE.TXT"), -1);
    EXPECT_EQ(m.dos.last_error(), DosError::file_not_found);
    // Handle 42 was never opened. The zero length does not hide that: the handle is checked even
    // when there is nothing to read.
    EXPECT_EQ(m.dos.read(42, nullptr, 0), -1);
    EXPECT_EQ(m.dos.last_error(), DosError::invalid_handle);
    // 3, 5 and 15 are the DOS numbers for these errors.
    EXPECT_EQ(dos_error_code(DosError::path_not_found), 3);
    EXPECT_EQ(dos_error_code(DosError::access_denied), 5);
    EXPECT_EQ(dos_error_code(DosError::invalid_drive), 15);
}

TEST_F(DosFileTest, TooManyOpenFiles) {
    write_host_file(c / "A", "a");
    int last = 0;
    // Fifteen opens take handles 5 to 19. With the five standard ones that makes 20, and the next
    // open fails.
    for (int i = 0; i < 15; ++i) last = dos.open("A", open_flag::read);
    EXPECT_EQ(last, 19);
    EXPECT_EQ(dos.open("A", open_flag::read), -1);
    EXPECT_EQ(dos.last_error(), DosError::too_many_open);
}

TEST_F(DosFileTest, HostPermissionIsAccessDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "root passes every permission check";
    write_host_file(c / "RO.TXT", "r");
    // Only the owner's read bit is left, so the host itself refuses the open for writing.
    std::filesystem::permissions(c / "RO.TXT", std::filesystem::perms::owner_read);
    EXPECT_EQ(dos.open("C:\\RO.TXT", open_flag::write), -1);
    EXPECT_EQ(dos.last_error(), DosError::access_denied);
}

TEST_F(DosFileTest, DeleteRemovesTheFileOfAnyCase) {
    write_host_file(c / "Old.Txt", "x");
    // The upper case DOS name has to find the host's "Old.Txt" and delete it under its own
    // spelling.
    EXPECT_EQ(dos.remove("C:\\OLD.TXT"), 0);
    EXPECT_FALSE(std::filesystem::exists(c / "Old.Txt"));
}

TEST(DosCapacity, WritesStopAtTheCapAndFreeSpaceFollowsIt) {
    TestPc pc;
    auto a = pc.make_drive('A', Media::removable, 1000);
    // The 300 bytes lie in a subdirectory and still count against the cap of 1000, which leaves
    // 700.
    write_host_file(a / "SUB" / "OLD.DAT", std::string(300, 'o'));
    Dos& dos = pc.machine().dos;
    DiskFree df;
    // Drive 1 is A and 2 is B, while 0 stands for the current drive.
    ASSERT_EQ(dos.disk_free(1, df), 0);
    // The cast makes the multiplication 64 bits wide.
    EXPECT_EQ(uint64_t(df.bytes_per_sector) * df.sectors_per_cluster * df.free_clusters, 700u);
    EXPECT_EQ(df.total_clusters, 1000u);

    int h = dos.open("A:\\OUT.WDC", open_flag::write | open_flag::create);
    EXPECT_EQ(dos.write(h, std::string(600, 'x').data(), 600), 600);
    dos.clear_error();
    // 600 of the 700 free bytes are used, so 100 of these 200 fit. The short count is returned and
    // the error is set as well.
    EXPECT_EQ(dos.write(h, std::string(200, 'y').data(), 200), 100); // short: the disk is full
    EXPECT_EQ(dos.last_error(), DosError::disk_full);
    ASSERT_EQ(dos.disk_free(1, df), 0);
    EXPECT_EQ(df.free_clusters, 0u);
    // Overwriting takes no room.
    EXPECT_EQ(dos.seek(h, 0, SEEK_SET), 0);
    // The two bytes fall inside the 700 already there, so the file does not grow and the full disk
    // does not matter.
    EXPECT_EQ(dos.write(h, "zz", 2), 2);
    dos.close(h);
    EXPECT_EQ(std::filesystem::file_size(a / "OUT.WDC"), 700u);

    // A buffered stream reports the lost bytes when it is flushed.
    dos.remove("A:\\OUT.WDC");
    File* f = dos.fopen("A:\\T.TXT", "w");
    // In text mode 400 line ends become 800 bytes, 100 more than the 700 freed by the delete. The
    // results of putc are not checked, because a buffered byte may not have met the disk yet.
    for (int i = 0; i < 400; ++i) f->putc('\n');
    EXPECT_EQ(f->flush(), EOF);
    EXPECT_TRUE(f->error());
    dos.fclose(f);
    // What did fit stays in the file, up to the cap.
    EXPECT_EQ(std::filesystem::file_size(a / "T.TXT"), 700u);

    EXPECT_EQ(dos.disk_free(2, df), -1);
    EXPECT_EQ(dos.last_error(), DosError::invalid_drive);
}

TEST(DosCapacity, UncappedDriveReportsTheHostsFreeSpace) {
    TestPc pc;
    DiskFree df;
    ASSERT_EQ(pc.machine().dos.disk_free(0, df), 0);
    // The host's free space is not known in advance, so the test can ask for no more than a value
    // above zero.
    EXPECT_GT(df.free_clusters, 0u);
}

// The fixture builds a CD drive L with its own host directory. The constructor body can already
// use lroot, because members are initialized before the body runs, and pc comes before lroot
// because lroot's initializer needs it.
class DosFindTest : public ::testing::Test {
protected:
    DosFindTest() {
        for (const char* d : {"MAG1986", "MAG1985", "mag1987", "MAG2001"})
            std::filesystem::create_directories(lroot / d);
        write_host_file(lroot / "MAG1999.TXT", "file");
        // A plain file named like the directories around it, to show what the directory attribute
        // changes in a search.
        write_host_file(lroot / "MAG1988", "a file without extension");
        write_host_file(lroot / "MAG1986" / "BOU" / "BOU86JAN.BIN", "j");
        write_host_file(lroot / "MAG1986" / "BOU" / "BOU86FEB.BIN", "ff");
        write_host_file(lroot / "MAG1986" / "BOU" / "BOU86.DKA", "k");
    }
    // Runs a search to its end and marks directories with "/". fd carries the search from
    // find_first to find_next, so one object serves the whole loop. A search that fails at the
    // start gives an empty list, with the reason left in last_error.
    std::vector<std::string> names(const std::string& pattern, uint8_t attributes) {
        std::vector<std::string> out;
        FindData fd;
        for (int r = dos.find_first(pattern, attributes, fd); r == 0; r = dos.find_next(fd))
            out.push_back(fd.name + ((fd.attributes & attr::directory) ? "/" : ""));
        return out;
    }
    // Sorting goes by character code, which puts upper case before lower case: "mag1987/" comes
    // after "MAG1988".
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    TestPc pc;
    // The directory is made beside that of drive C, so files on the CD do not show up on C.
    std::filesystem::path lroot = [this] {
        DriveConfig cfg;
        cfg.host_dir = (pc.dir('C').parent_path() / "CD").string();
        cfg.media = Media::cdrom;
        cfg.label = "VOROVI1";
        std::filesystem::create_directories(cfg.host_dir);
        pc.add_drive('L', cfg);
        return std::filesystem::path(cfg.host_dir);
    }();
    Dos& dos = pc.machine().dos;
};

// Entries come in creation order only where the host's birth times tell them
// apart: several made in one clock tick on a busy host may come in any order,
// so the directory search is compared as a set here.
TEST_F(DosFindTest, PatternsMatchNamesWithoutRegardToCase) {
    using V = std::vector<std::string>;
    // The directory attribute adds directories to the plain files and does not replace them, so
    // the file MAG1988 is listed too. MAG1999.TXT is not, since the pattern has no extension.
    EXPECT_EQ(sorted(names("L:\\MAG1*", attr::directory)), (V{"MAG1985/", "MAG1986/", "MAG1988", "mag1987/"}));
    EXPECT_EQ(names("l:\\mag2*", attr::directory), (V{"MAG2001/"}));
    EXPECT_EQ(names("L:\\MAG1*", 0), (V{"MAG1988"})); // no directories without the attribute
    // With ".*" a name matches whether or not it has an extension.
    EXPECT_EQ(sorted(names("L:\\MAG1*.*", 0)), (V{"MAG1988", "MAG1999.TXT"}));
    EXPECT_EQ(sorted(names("L:\\MAG1986\\BOU\\BOU86???.bin", 0)), (V{"BOU86FEB.BIN", "BOU86JAN.BIN"}));
    EXPECT_EQ(names("L:\\MAG1986\\BOU\\*.DKA", 0), (V{"BOU86.DKA"}));
    EXPECT_EQ(names("L:\\MAG3*", attr::directory), V{});
    EXPECT_EQ(names("L:\\NODIR\\*.*", 0), V{});
    // The empty list alone looks like a search without matches; the error tells a missing
    // directory from that.
    EXPECT_EQ(dos.last_error(), DosError::path_not_found);
    EXPECT_EQ(names("M:\\*.*", 0), V{});
    EXPECT_EQ(dos.last_error(), DosError::invalid_drive);
}

// A host name DOS could not hold is matched by plain wildcards; a pattern
// of many stars is answered at once, matching or not.
TEST_F(DosFindTest, LongHostNamesTakePlainWildcards) {
    write_host_file(lroot / "longer-than-eight.name", "x");
    // A matcher that tried each way of sharing the name among 40 stars would take far too long on
    // the patterns that fail.
    const std::string stars(40, '*');
    struct Case {
        std::string pattern;
        bool found;
    } cases[] = {
        {"LONG*", true},          {"*EIGHT.NAME", true}, {"*-*-*.NAM?", true}, {"L*R-T?AN*E", true},
        {"*EIGHT.NAM", false},    {"LONG?", false},      {stars + "E", true},  {stars + "X", false},
        {stars + "-" + stars + "-" + stars + "Q", false},
    };
    // The dot is an ordinary character here: "LONG*" matches past it. The extension is not cut to
    // three letters, so "*EIGHT.NAM" fails, and "?" stands for one character, so "LONG?" is too
    // short.
    for (const Case& c : cases) {
        const std::vector<std::string> found = names("L:\\" + c.pattern, 0);
        const bool has = std::find(found.begin(), found.end(), "longer-than-eight.name") != found.end();
        EXPECT_EQ(has, c.found) << c.pattern;
    }
}

TEST_F(DosFindTest, FoundEntriesCarrySizeAndAttributes) {
    FindData fd;
    // A search attribute of 0 still finds the file, although its entry comes back marked
    // read-only. The size 2 is that of the "ff" written by the fixture.
    ASSERT_EQ(dos.find_first("L:\\MAG1986\\BOU\\BOU86FEB.BIN", 0, fd), 0);
    EXPECT_EQ(fd.size, 2);
    EXPECT_TRUE(fd.attributes & attr::read_only); // on a CD
    // An exact name matches once. The end of the search is reported as no_more_files, not as a
    // missing file.
    EXPECT_EQ(dos.find_next(fd), -1);
    EXPECT_EQ(dos.last_error(), DosError::no_more_files);
}

TEST_F(DosFindTest, VolumeLabelSearchLooksOnlyAtTheLabel) {
    FindData fd;
    ASSERT_EQ(dos.find_first("L:\\VOROVI1", attr::volume_label, fd), 0);
    EXPECT_EQ(fd.name, "VOROVI1");
    // The whole attribute byte is compared, so the label must not carry the read-only bit that
    // files on the CD have.
    EXPECT_EQ(fd.attributes, attr::volume_label);
    EXPECT_EQ(dos.find_first("L:\\*.*", attr::volume_label, fd), 0);
    // MAG1986 exists as a directory but is not the label, so this search must fail.
    EXPECT_EQ(dos.find_first("L:\\MAG1986", attr::volume_label, fd), -1);
    EXPECT_EQ(dos.find_first("C:\\VOROVI1", attr::volume_label, fd), -1); // C: has no label
}

} // namespace
} // namespace pc
