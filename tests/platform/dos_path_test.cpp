// DOS paths on host directories: drives, separators, letter case, and the
// limits of a drive.
#include <gtest/gtest.h>

#include <unistd.h>

#include "dos_test_util.h"
#include "pc/headless.h"

namespace pc {
namespace {

using test::write_host_file;

// Checks how a DOS path string is turned into a path on the host, and when it is refused. Two host
// directories stand in as drives, a plain C and a CD-ROM drive L, and each holds one file whose
// name mixes letter case. Successful lookups are compared with exact host paths. Refusals are
// judged by the failing result together with last_error(), which has to be cleared first so that
// an older error is not taken for the new one.
class DosPathTest : public ::testing::Test {
protected:
    DosPathTest() {
        write_host_file(lroot / "mag1989" / "BOU" / "BOU89JAN.BIN", "jan");
        write_host_file(pc.dir('C') / "BOU8603A.oma", "c");
    }
    // Members are built in the order they are declared, so pc has to stay first: lroot and dos are
    // both taken from it. The constructor body runs after them and can already write into both
    // drives.
    TestPc pc;
    std::filesystem::path lroot = pc.make_drive('L', Media::cdrom);
    Dos& dos = pc.machine().dos;
};

TEST_F(DosPathTest, NamesResolveWithoutRegardToCase) {
    const std::string bin = (lroot / "mag1989" / "BOU" / "BOU89JAN.BIN").string();
    const struct { const char* dos; std::string host; } cases[] = {
        {"L:\\mag1989\\BOU\\BOU89JAN.bin", bin},
        {"l:\\MAG1989\\bou\\bou89jan.BIN", bin},
        {"L:/mag1989/BOU/BOU89JAN.BIN", bin},
        {"L:\\mag1989\\.\\XX\\..\\BOU\\BOU89JAN.BIN", bin},
        {"C:\\bou8603a.OMA", (pc.dir('C') / "BOU8603A.oma").string()},
        {"c:bou8603a.oma", (pc.dir('C') / "BOU8603A.oma").string()},
        {"\\BOU8603A.OMA", (pc.dir('C') / "BOU8603A.oma").string()},
        {"BOU8603A.OMA", (pc.dir('C') / "BOU8603A.oma").string()},
        {"C:\\DATA.", (pc.dir('C') / "DATA").string()},
        // DOS keeps 8 + 3 characters of a name
        {"C:\\BOU8603AXYZ.OMAX", (pc.dir('C') / "BOU8603A.oma").string()},
        {"L:\\MAG1989\\BOU\\BOU89JANUARY.BINARY", bin},
        {"C:\\REPORTFORJAN.TEXT", (pc.dir('C') / "REPORTFO.TEX").string()},
        // what does not exist keeps the spelling given
        {"L:\\MAG1989\\BOU\\NEW.txt", (lroot / "mag1989" / "BOU" / "NEW.txt").string()},
        {"C:\\NoDir\\File.X", (pc.dir('C') / "NoDir" / "File.X").string()},
    };
    for (const auto& c : cases) {
        // Starts at 0 so that the check below shows resolve() filled it in, also for paths that
        // name no drive.
        char letter = 0;
        EXPECT_EQ(dos.resolve(c.dos, &letter), c.host) << c.dos;
        EXPECT_NE(letter, 0);
    }
    EXPECT_TRUE(dos.exists("L:\\MAG1989\\BOU\\BOU89JAN.bin"));
    EXPECT_FALSE(dos.exists("L:\\MAG1989\\BOU")); // a directory is no file
}

// A path may not climb above its drive's root: in the second case the first .. returns from
// mag1989 to the root and the next one would leave it.
TEST_F(DosPathTest, RefusedPathsAndDrives) {
    const struct { const char* dos; DosError why; } cases[] = {
        {"C:\\..\\escape.txt", DosError::path_not_found},
        {"L:\\mag1989\\..\\..\\C\\BOU8603A.oma", DosError::path_not_found},
        {"..\\x", DosError::path_not_found},
        {"M:\\anything", DosError::invalid_drive},
        {"1:\\x", DosError::invalid_drive},
        {"C:\\a<b", DosError::path_not_found},
        {"C:\\a|b", DosError::path_not_found},
        {"C:\\a\"b", DosError::path_not_found},
        {"C:\\a*b", DosError::path_not_found},
        {"C:\\a\x01" "b", DosError::path_not_found},
        {"C:\\a:b", DosError::path_not_found},
        {"C:\\A.B.C", DosError::path_not_found},
    };
    for (const auto& c : cases) {
        dos.clear_error();
        EXPECT_EQ(dos.resolve(c.dos), "") << c.dos;
        EXPECT_EQ(dos.last_error(), c.why) << c.dos;
        // Asked last, because open() may set an error of its own. The create flag makes sure that
        // a refused name is not made either.
        EXPECT_EQ(dos.open(c.dos, open_flag::write | open_flag::create), -1) << c.dos;
    }
    dos.clear_error();
    // The length is given because a plain literal would end at the zero byte and leave the valid
    // name C:\a.
    EXPECT_EQ(dos.resolve(std::string("C:\\a\0b", 6)), "");
    EXPECT_EQ(dos.last_error(), DosError::path_not_found);
    // nothing was made anywhere near the drives
    EXPECT_FALSE(std::filesystem::exists(pc.dir('C').parent_path() / "escape.txt"));
}

TEST_F(DosPathTest, SymbolicLinksOutOfTheDriveAreNotFollowed) {
    const auto outside = pc.dir('C').parent_path() / "outside";
    write_host_file(outside / "secret.txt", "secret");
    std::filesystem::create_directory_symlink(outside, pc.dir('C') / "LINKDIR");
    std::filesystem::create_symlink(outside / "secret.txt", pc.dir('C') / "LINK.TXT");
    // The target does not exist, so a create that followed the link would make new.txt outside the
    // drive.
    std::filesystem::create_symlink(outside / "new.txt", pc.dir('C') / "DANGLE.TXT");
    EXPECT_EQ(dos.open("C:\\LINKDIR\\SECRET.TXT", open_flag::read), -1);
    EXPECT_EQ(dos.open("C:\\LINK.TXT", open_flag::read), -1);
    EXPECT_EQ(dos.open("C:\\DANGLE.TXT", open_flag::write | open_flag::create), -1);
    EXPECT_EQ(dos.open("C:\\LINKDIR\\NEW.TXT", open_flag::write | open_flag::create), -1);
    EXPECT_FALSE(std::filesystem::exists(outside / "new.txt"));
    // A create through LINKDIR would use the spelling of the DOS path, hence the second name.
    EXPECT_FALSE(std::filesystem::exists(outside / "NEW.TXT"));
    EXPECT_EQ(dos.remove("C:\\LINKDIR\\SECRET.TXT"), -1);
    EXPECT_EQ(dos.remove("C:\\LINK.TXT"), -1);
    EXPECT_TRUE(std::filesystem::exists(outside / "secret.txt"));
    FindData fd;
    // The pattern fits both LINKDIR and LINK.TXT. Directories are asked for, so LINKDIR is not
    // left out merely for being one.
    EXPECT_EQ(dos.find_first("C:\\LINK*.*", attr::directory, fd), -1);
    EXPECT_EQ(dos.find_first("C:\\LINKDIR\\*.*", attr::directory, fd), -1);
    // a link that stays inside the drive is an ordinary entry
    std::filesystem::create_symlink(pc.dir('C') / "BOU8603A.oma", pc.dir('C') / "ALIAS.OMA");
    EXPECT_GE(dos.open("C:\\ALIAS.OMA", open_flag::read), 5);
}

// Drives are numbered from 1 for A, so C is 3 and L is 12; 0 is accepted too, and 13 would be M,
// which was not made.
TEST_F(DosPathTest, DrivesAndMedia) {
    EXPECT_EQ(dos.current_drive(), 3);
    EXPECT_TRUE(dos.drive_valid(0));
    EXPECT_TRUE(dos.drive_valid(12));
    EXPECT_FALSE(dos.drive_valid(13));
    EXPECT_EQ(dos.media_descriptor(3), 0xF8);
    EXPECT_EQ(dos.media_descriptor(12), 0xF8); // a CD counts as fixed
    EXPECT_EQ(dos.media_descriptor(13), -1);
    EXPECT_EQ(dos.last_error(), DosError::invalid_drive);
    // Stops the test on null, since the next line dereferences the result.
    ASSERT_NE(dos.drive_config('l'), nullptr);
    EXPECT_EQ(dos.drive_config('L')->media, Media::cdrom);
}

TEST(DosMedia, RemovableDiskHasItsOwnDescriptor) {
    TestPc pc;
    pc.make_drive('A', Media::removable);
    EXPECT_EQ(pc.machine().dos.media_descriptor(1), 0xF0);
}

} // namespace
} // namespace pc
