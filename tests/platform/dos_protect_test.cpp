// A write-protected drive: nothing on it is created, written, cut, deleted
// or renamed, through any letter that reaches its directory, while reading
// goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "dos_test_util.h"
#include "pc/headless.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// Every file under a directory with its bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[fs::relative(e.path(), root).string()] = e.is_directory() ? "<dir>" : test::read_host_file(e.path());
    return files;
}

TEST(DosWriteProtect, EveryChangeIsRefusedAndNothingChanges) {
    // Drive V holds the volume; W is a second letter on the same directory,
    // P one on the directory above it, S one on a subdirectory.
    const struct {
        const char* what;
        bool through_v;                // by the volume's own letter
        std::function<int(Dos&)> op;   // -1 expected
    } ops[] = {
        {"create new", true, [](Dos& d) { return d.open("V:\\NEW.DAT", open_flag::write | open_flag::create); }},
        {"create exclusive", true, [](Dos& d) { return d.open("V:\\NEW.DAT", open_flag::write | open_flag::create | open_flag::exclusive); }},
        {"truncate", true, [](Dos& d) { return d.open("V:\\SUB\\DAY.BIN", open_flag::write | open_flag::create | open_flag::truncate); }},
        {"open for writing", true, [](Dos& d) { return d.open("V:\\SUB\\DAY.BIN", open_flag::read_write); }},
        {"append stream", true, [](Dos& d) { return d.fopen("V:\\SUB\\DAY.BIN", "ab") ? 0 : -1; }},
        {"write stream", true, [](Dos& d) { return d.fopen("V:\\SUB\\DAY.BIN", "wb") ? 0 : -1; }},
        {"delete", true, [](Dos& d) { return d.remove("V:\\SUB\\DAY.BIN"); }},
        {"rename", true, [](Dos& d) { return d.rename("V:\\SUB\\DAY.BIN", "V:\\SUB\\OTHER.BIN"); }},
        {"rename into", false, [](Dos& d) { return d.rename("P:\\FREE.TXT", "P:\\VOL\\FREE.TXT"); }},
        {"rename out of", false, [](Dos& d) { return d.rename("P:\\VOL\\SUB\\DAY.BIN", "P:\\DAY.BIN"); }},
        {"same directory, other letter", false, [](Dos& d) { return d.open("W:\\SUB\\DAY.BIN", open_flag::write | open_flag::truncate); }},
        {"directory above", false, [](Dos& d) { return d.remove("P:\\VOL\\SUB\\DAY.BIN"); }},
        {"directory below", false, [](Dos& d) { return d.open("S:\\NEW.DAT", open_flag::write | open_flag::create); }},
    };
    for (Media media : {Media::fixed, Media::removable, Media::cdrom}) {
        for (const auto& op : ops) {
            TestPc pc;
            const fs::path parent = pc.make_drive('P');
            const fs::path volume = parent / "VOL";
            test::write_host_file(volume / "SUB" / "DAY.BIN", "day record");
            test::write_host_file(parent / "FREE.TXT", "free");
            pc.add_drive('V', DriveConfig{volume.string(), media, -1, "", ""});
            pc.add_drive('W', DriveConfig{volume.string(), Media::fixed, -1, "", ""});
            pc.add_drive('S', DriveConfig{(volume / "SUB").string(), Media::fixed, -1, "", ""});
            Dos& dos = pc.machine().dos;
            dos.write_protect('V');
            const auto before = tree(parent);
            dos.clear_error();
            EXPECT_EQ(op.op(dos), -1) << op.what;
            // A CD-ROM drive refuses on its own (access denied); any other
            // letter fails as on the write-protected disk.
            const bool cdrom_refusal = media == Media::cdrom && op.through_v;
            EXPECT_EQ(dos.last_error(), cdrom_refusal ? DosError::access_denied : DosError::write_protected)
                << op.what;
            EXPECT_EQ(tree(parent), before) << op.what;
            // Reading goes on, and the rest of the directory above is free.
            File* f = dos.fopen("V:\\SUB\\DAY.BIN", "rb");
            ASSERT_NE(f, nullptr) << op.what;
            char bytes[16] = {};
            EXPECT_EQ(f->read(bytes, 1, sizeof bytes), 10u);
            dos.fclose(f);
            EXPECT_EQ(dos.remove("P:\\FREE.TXT"), 0) << op.what;
        }
    }
}

TEST(DosWriteProtect, AFileOpenForWritingTakesNoMoreBytes) {
    TestPc pc;
    const fs::path c = pc.dir('C');
    Dos& dos = pc.machine().dos;
    const int h = dos.open("C:\\OUT.DAT", open_flag::write | open_flag::create);
    ASSERT_GE(h, 0);
    ASSERT_EQ(dos.write(h, "abc", 3), 3);
    dos.write_protect('C');
    EXPECT_EQ(dos.write(h, "def", 3), -1);
    EXPECT_EQ(dos.last_error(), DosError::write_protected);
    EXPECT_EQ(dos.seek(h, 1, SEEK_SET), 1);
    EXPECT_EQ(dos.write(h, "", 0), -1);   // no cut either
    dos.close(h);
    EXPECT_EQ(test::read_host_file(c / "OUT.DAT"), "abc");
    EXPECT_EQ(dos_error_code(DosError::write_protected), 19);
}

} // namespace
} // namespace pc
