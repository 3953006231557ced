// DOS rename: within one drive only, never over a name in use.
#include <gtest/gtest.h>

#include <cerrno>

#include "dos_test_util.h"
#include "pc/headless.h"

namespace pc {
namespace {

using test::read_host_file;
using test::write_host_file;

// Checks that a rename works only inside one writable drive and only onto a free name, and that a
// refused one changes nothing. C is the drive worked on, D an empty second drive to aim at, and L
// a CD-ROM drive. The tests put their files in place through the host and look at the host
// directories afterwards, so the result does not rest on the DOS calls alone.
class DosRenameTest : public ::testing::Test {
protected:
    DosRenameTest() {
        pc.make_drive('D');
        pc.make_drive('L', Media::cdrom);
    }
    TestPc pc;
    std::filesystem::path c = pc.dir('C');
};

TEST_F(DosRenameTest, RenamesAndMovesWithinTheDrive) {
    Dos& dos = pc.machine().dos;
    write_host_file(c / "settings.new", "new");
    std::filesystem::create_directories(c / "OUT");
    // The new name keeps the spelling given, Settings.CFG, while a directory in the target path,
    // such as out below, is matched to the existing OUT.
    EXPECT_EQ(dos.rename("c:SETTINGS.NEW", "C:\\Settings.CFG"), 0);
    EXPECT_FALSE(std::filesystem::exists(c / "settings.new"));
    EXPECT_EQ(read_host_file(c / "Settings.CFG"), "new");
    // Into another directory; the source found without regard to case.
    EXPECT_EQ(dos.rename("C:\\SETTINGS.CFG", "C:\\out\\KEEP.CFG"), 0);
    EXPECT_EQ(read_host_file(c / "OUT" / "KEEP.CFG"), "new");
    EXPECT_TRUE(dos.exists("C:\\OUT\\keep.cfg"));
}

// Every refusal leaves both names as they were.
TEST_F(DosRenameTest, RefusalsChangeNothing) {
    Dos& dos = pc.machine().dos;
    write_host_file(c / "A.TXT", "a");
    write_host_file(c / "b.txt", "b");
    write_host_file(pc.dir('L') / "DATA.BIN", "l");
    std::filesystem::create_directories(c / "SUB");
    const struct {
        const char* from;
        const char* to;
        DosError error;
    } cases[] = {
        {"C:\\A.TXT", "C:\\B.TXT", DosError::access_denied},      // name in use, other case
        {"C:\\A.TXT", "c:\\a.txt", DosError::access_denied},      // its own name
        {"C:\\A.TXT", "C:\\SUB", DosError::access_denied},        // a directory's name
        {"C:\\SUB", "C:\\SUB2", DosError::access_denied},         // directories are not renamed
        {"C:\\NONE.TXT", "C:\\X.TXT", DosError::file_not_found},
        {"C:\\A.TXT", "C:\\NODIR\\X.TXT", DosError::path_not_found},
        {"C:\\A.TXT", "D:\\X.TXT", DosError::other},              // another drive
        {"L:\\DATA.BIN", "L:\\X.BIN", DosError::access_denied},   // read-only volume
        {"C:\\A.TXT", "M:\\X.TXT", DosError::invalid_drive},
    };
    for (const auto& k : cases) {
        // Without this an error left by the case before could pass for this one.
        dos.clear_error();
        EXPECT_EQ(dos.rename(k.from, k.to), -1) << k.from << " -> " << k.to;
        EXPECT_EQ(dos.last_error(), k.error) << k.from << " -> " << k.to;
        if (k.error == DosError::other) {
            // The DOS code is only the general one here, so the host's errno tells that the names
            // lie on different drives.
            EXPECT_EQ(dos.last_errno(), EXDEV);
        }
    }
    EXPECT_EQ(read_host_file(c / "A.TXT"), "a");
    EXPECT_EQ(read_host_file(c / "b.txt"), "b");
    EXPECT_EQ(read_host_file(pc.dir('L') / "DATA.BIN"), "l");
    EXPECT_TRUE(std::filesystem::is_directory(c / "SUB"));
    // The three entries are A.TXT, b.txt and SUB; a stray X.TXT or SUB2 would make it four.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c), std::filesystem::directory_iterator()), 3);
    EXPECT_TRUE(std::filesystem::is_empty(pc.dir('D')));
}

} // namespace
} // namespace pc
