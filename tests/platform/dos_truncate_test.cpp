// A write of no bytes on a handle sets the end of the file where the handle
// stands, as DOS did: files are cut back (or extended) that way.
#include <gtest/gtest.h>

#include <cstdio>

#include "dos_test_util.h"
#include "pc/headless.h"

namespace pc {
namespace {

using test::read_host_file;
using test::write_host_file;

uint64_t free_bytes(Dos& dos, int drive) {
    DiskFree df;
    EXPECT_EQ(dos.disk_free(drive, df), 0);
    return uint64_t(df.bytes_per_sector) * df.sectors_per_cluster * df.free_clusters;
}

TEST(DosZeroWrite, CutsTheFileWhereTheHandleStands) {
    const struct {
        const char* name;
        int flags;
        long seek_to;
        std::string left;
    } cases[] = {
        {"binary, in the middle", open_flag::write, 4, "0123"},
        {"binary, at the end", open_flag::write, 10, "0123456789"},
        {"binary, at the start", open_flag::write, 0, ""},
        {"text handle, in the middle", open_flag::write | open_flag::text, 7, "0123456"},
        {"read and write, in the middle", open_flag::read_write, 5, "01234"},
    };
    for (const auto& k : cases) {
        TestPc pc;
        Dos& dos = pc.machine().dos;
        write_host_file(pc.dir('C') / "DAYS.DAT", "0123456789");
        const int h = dos.open("C:\\DAYS.DAT", k.flags);
        ASSERT_GE(h, 5) << k.name;
        EXPECT_EQ(dos.seek(h, k.seek_to, SEEK_SET), k.seek_to) << k.name;
        EXPECT_EQ(dos.write(h, "", 0), 0) << k.name;
        EXPECT_EQ(read_host_file(pc.dir('C') / "DAYS.DAT"), k.left) << k.name;
        // The handle stays where it was; the next write follows the cut.
        EXPECT_EQ(dos.write(h, "ab", 2), 2) << k.name;
        dos.close(h);
        EXPECT_EQ(read_host_file(pc.dir('C') / "DAYS.DAT"), k.left + "ab") << k.name;
    }
}

TEST(DosZeroWrite, ExtendsAFileWithZerosPastItsEnd) {
    TestPc pc;
    Dos& dos = pc.machine().dos;
    const int h = dos.open("C:\\GROW.DAT", open_flag::write | open_flag::create);
    EXPECT_EQ(dos.write(h, "xy", 2), 2);
    EXPECT_EQ(dos.seek(h, 6, SEEK_SET), 6);
    EXPECT_EQ(dos.write(h, nullptr, 0), 0);
    dos.close(h);
    EXPECT_EQ(read_host_file(pc.dir('C') / "GROW.DAT"), std::string("xy\0\0\0\0", 6));
}

TEST(DosZeroWrite, OnACappedDriveTheCutBytesAreFreeAgain) {
    TestPc pc;
    pc.make_drive('A', Media::removable, 1000);
    Dos& dos = pc.machine().dos;
    const int h = dos.open("A:\\OUT.WDC", open_flag::write | open_flag::create);
    EXPECT_EQ(dos.write(h, std::string(600, 'd').data(), 600), 600);
    dos.clear_error();
    EXPECT_EQ(dos.write(h, std::string(600, 'e').data(), 600), 400);   // the disk filled
    EXPECT_EQ(dos.last_error(), DosError::disk_full);
    EXPECT_EQ(free_bytes(dos, 1), 0u);

    // Back to the end of the whole part and cut there.
    EXPECT_EQ(dos.seek(h, 600, SEEK_SET), 600);
    EXPECT_EQ(dos.write(h, "", 0), 0);
    EXPECT_EQ(free_bytes(dos, 1), 400u);
    // Growing past the cap by a seek and a cut is refused as a full disk.
    EXPECT_EQ(dos.seek(h, 1200, SEEK_SET), 1200);
    dos.clear_error();
    EXPECT_EQ(dos.write(h, "", 0), -1);
    EXPECT_EQ(dos.last_error(), DosError::disk_full);
    dos.close(h);
    EXPECT_EQ(read_host_file(pc.dir('A') / "OUT.WDC"), std::string(600, 'd'));
}

TEST(DosZeroWrite, DevicesAndReadOnlyHandlesAreLeftAlone) {
    TestPc pc;
    const auto l = pc.make_drive('L', Media::cdrom);
    write_host_file(l / "DATA.BIN", "volume");
    write_host_file(pc.dir('C') / "KEEP.TXT", "keep");
    Dos& dos = pc.machine().dos;

    const int cd = dos.open("L:\\DATA.BIN", open_flag::read);
    ASSERT_GE(cd, 5);
    EXPECT_EQ(dos.write(cd, "", 0), -1);
    EXPECT_EQ(dos.last_error(), DosError::access_denied);
    const int ro = dos.open("C:\\KEEP.TXT", open_flag::read);
    EXPECT_EQ(dos.write(ro, "", 0), -1);
    EXPECT_EQ(dos.last_error(), DosError::access_denied);
    EXPECT_EQ(read_host_file(l / "DATA.BIN"), "volume");
    EXPECT_EQ(read_host_file(pc.dir('C') / "KEEP.TXT"), "keep");

    const int nul = dos.open("C:\\NUL", open_flag::write);
    EXPECT_EQ(dos.write(nul, "", 0), 0);
    EXPECT_EQ(dos.write(4, "", 0), 0);   // PRN
    EXPECT_TRUE(pc.printer.bytes.empty());
}

// A stream that failed to write gives up what it holds, and the file is cut
// back on its handle to the last whole part.
TEST(DosZeroWrite, AStreamDiscardsItsBufferBeforeTheCut) {
    TestPc pc;
    pc.make_drive('A', Media::removable, 700);
    Dos& dos = pc.machine().dos;
    File* f = dos.fopen("A:\\T.TXT", "w");
    ASSERT_NE(f, nullptr);
    f->puts("day one\n");
    ASSERT_EQ(f->flush(), 0);
    const long whole = dos.seek(f->handle(), 0, SEEK_CUR);
    EXPECT_EQ(whole, 9);
    for (int i = 0; i < 400; ++i) f->putc('\n');
    EXPECT_EQ(f->flush(), EOF);
    f->putc('x');   // still held by the stream
    f->discard_buffer();
    EXPECT_FALSE(f->error());
    EXPECT_EQ(dos.seek(f->handle(), whole, SEEK_SET), whole);
    EXPECT_EQ(dos.write(f->handle(), "", 0), 0);
    EXPECT_EQ(dos.fclose(f), 0);   // nothing left to write
    EXPECT_EQ(read_host_file(pc.dir('A') / "T.TXT"), "day one\r\n");
}

} // namespace
} // namespace pc
