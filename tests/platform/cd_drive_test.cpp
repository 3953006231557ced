// A CD as a drive: an ISO 9660 image, the same disc as cue/bin, damaged
// images; the DOS rules on it are those of a host directory with media cdrom.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cd_images.h"
#include "dos_test_util.h"
#include "pc/dos.h"
#include "pc/headless.h"
#include "pc/machine.h"
#include "pc/printer.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using cdtest::make_iso;

// 10000 bytes that tell every position apart.
std::string pattern_bytes() {
    std::string b;
    for (int i = 0; i < 10000; ++i) b += char((i * 7 + i / 256) & 0xFF);
    return b;
}

// A small disc: a file without extension, a text file and a binary file in
// a directory, a file two levels down.
struct Disc {
    fs::path root;
    Disc() {
        std::string pattern = (fs::temp_directory_path() / "tellux-cd-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
        root = pattern;
        test::write_host_file(root / "tree/README", "read me\r\n");
        test::write_host_file(root / "tree/SUB/B.TXT", "hello\r\nworld\r\n\x1a" "after");
        test::write_host_file(root / "tree/SUB/DATA.BIN", pattern_bytes());
        test::write_host_file(root / "tree/DEEP/INNER/C.TXT", "deep");
    }
    ~Disc() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path iso(const std::string& label = "VOROVI1", bool versions = true) {
        return make_iso(root / "tree", root / (label + (versions ? "" : "-plain") + ".iso"), label, versions);
    }
};

struct CdPc {
    MemoryPrinterSink sink;
    Printer printer{sink};
    Dos dos;
    explicit CdPc(const fs::path& disc) : dos(drives(disc), printer) {}
    static std::map<char, DriveConfig> drives(const fs::path& disc) {
        DriveConfig l;
        l.disc = disc.string();
        DriveConfig c;
        c.host_dir = disc.parent_path().string();
        return {{'L', l}, {'C', c}};
    }
    std::string read_all(const std::string& path, const char* mode = "rb") {
        File* f = dos.fopen(path, mode);
        if (!f) return "<" + std::to_string(dos_error_code(dos.last_error())) + ">";
        std::string out;
        for (int c; (c = f->getc()) != EOF;) out += char(c);
        dos.fclose(f);
        return out;
    }
    std::vector<std::string> find(const std::string& pattern, uint8_t attributes) {
        std::vector<std::string> names;
        FindData fd;
        for (int r = dos.find_first(pattern, attributes, fd); r == 0; r = dos.find_next(fd)) names.push_back(fd.name);
        return names;
    }
};

TEST(CdDrive, NamesMatchAsOnDosWithOrWithoutVersionsOnTheDisc) {
    Disc disc;
    const struct {
        const char* path;
        const char* read;   // the file's bytes (text mode), or <DOS error>
    } cases[] = {
        {"L:\\SUB\\B.TXT", "hello\nworld\n"},
        {"l:\\sub\\b.txt", "hello\nworld\n"},
        {"L:/Sub/B.Txt", "hello\nworld\n"},
        {"L:\\SUB\\B.TXT;1", "hello\nworld\n"},        // DOS keeps three of the extension
        {"L:\\SUB\\..\\SUB\\.\\B.TXT", "hello\nworld\n"},
        {"L:\\README", "read me\n"},
        {"L:\\readme.", "read me\n"},
        {"L:\\DEEP\\INNER\\C.TXT", "deep"},
        {"L:\\SUB\\NONE.TXT", "<2>"},                   // file not found
        {"L:\\NOPE\\B.TXT", "<3>"},                     // path not found
        {"L:\\README\\B.TXT", "<3>"},                   // a file is no directory
        {"L:\\SUB", "<5>"},                             // a directory is no file
        {"L:\\..\\README", "<3>"},
        {"L:\\SUB\\B*.TXT", "<3>"},
    };
    for (bool versions : {true, false}) {
        CdPc pc(disc.iso("VOROVI1", versions));
        EXPECT_TRUE(pc.dos.drive_problems().empty()) << pc.dos.drive_problems()[0];
        for (const auto& c : cases) EXPECT_EQ(pc.read_all(c.path, "r"), c.read) << c.path << " versions " << versions;
        EXPECT_TRUE(pc.dos.exists("L:\\sub\\data.bin"));
        EXPECT_FALSE(pc.dos.exists("L:\\SUB"));
        EXPECT_FALSE(pc.dos.exists("L:\\SUB\\NONE.TXT"));
    }
}

TEST(CdDrive, FindFirstAndNextWithWildcardsAttributesAndTheLabel) {
    Disc disc;
    CdPc pc(disc.iso("VOROVI1"));
    EXPECT_EQ(pc.find("L:\\*.*", attr::directory), (std::vector<std::string>{"DEEP", "README", "SUB"}));
    EXPECT_EQ(pc.find("L:\\*.*", 0), (std::vector<std::string>{"README"}));   // files only
    EXPECT_EQ(pc.find("l:\\sub\\*.txt", 0), (std::vector<std::string>{"B.TXT"}));
    EXPECT_EQ(pc.find("L:\\SUB\\?ATA.*", 0), (std::vector<std::string>{"DATA.BIN"}));
    EXPECT_EQ(pc.find("L:\\S*", attr::directory), (std::vector<std::string>{"SUB"}));
    EXPECT_EQ(pc.find("L:\\NOPE\\*.*", 0), (std::vector<std::string>{}));
    EXPECT_EQ(pc.dos.last_error(), DosError::path_not_found);
    EXPECT_EQ(pc.find("L:\\*.*", attr::volume_label), (std::vector<std::string>{"VOROVI1"}));
    EXPECT_EQ(pc.find("L:\\VOR*", attr::volume_label), (std::vector<std::string>{"VOROVI1"}));

    FindData fd;
    ASSERT_EQ(pc.dos.find_first("L:\\SUB\\DATA.BIN", 0, fd), 0);
    EXPECT_EQ(fd.size, 10000);
    EXPECT_EQ(fd.attributes, attr::read_only | attr::archive);
    ASSERT_EQ(pc.dos.find_first("L:\\DEEP", attr::directory, fd), 0);
    EXPECT_EQ(fd.attributes, attr::read_only | attr::directory);

    // An eleven-character identifier shows as DOS shows a label: 8.3.
    CdPc long_label(disc.iso("VARNODATA12"));
    EXPECT_EQ(long_label.find("L:\\*.*", attr::volume_label), (std::vector<std::string>{"VARNODAT.A12"}));
    // A label set for the drive wins over the disc's.
    auto drives = CdPc::drives(disc.iso("VOROVI1"));
    drives['L'].label = "OTHER";
    MemoryPrinterSink sink;
    Printer printer(sink);
    Dos labelled(drives, printer);
    FindData label;
    ASSERT_EQ(labelled.find_first("L:\\*.*", attr::volume_label, label), 0);
    EXPECT_EQ(label.name, "OTHER");
}

// Any position is read straight from the file's extent, in any order.
TEST(CdDrive, SeekAndReadAnywhereInAFile) {
    Disc disc;
    CdPc pc(disc.iso());
    const std::string bytes = pattern_bytes();
    const int h = pc.dos.open("L:\\SUB\\DATA.BIN", open_flag::read);
    ASSERT_GE(h, 0);
    const struct {
        long offset;
        int whence;
        long n;
        long position;   // after the seek
        long got;
    } steps[] = {
        {9000, SEEK_SET, 600, 9000, 600}, {-9600, SEEK_CUR, 100, 0, 100},   {2040, SEEK_SET, 20, 2040, 20},
        {-10, SEEK_END, 100, 9990, 10},   {4096, SEEK_SET, 4097, 4096, 4097}, {20000, SEEK_SET, 10, 20000, 0},
        {0, SEEK_END, 1, 10000, 0},       {1, SEEK_SET, 9999, 1, 9999},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(pc.dos.seek(h, s.offset, s.whence), s.position) << s.offset;
        std::string buf(size_t(s.n), '\0');
        ASSERT_EQ(pc.dos.read(h, buf.data(), s.n), s.got) << s.offset;
        EXPECT_EQ(buf.substr(0, size_t(s.got)), bytes.substr(size_t(std::min<long>(s.position, 10000)), size_t(s.got)));
    }
    EXPECT_EQ(pc.dos.seek(h, -1, SEEK_SET), -1);
    EXPECT_EQ(pc.dos.close(h), 0);

    // A text stream sees DOS line ends and stops at Ctrl-Z; a binary one does not.
    EXPECT_EQ(pc.read_all("L:\\SUB\\B.TXT", "r"), "hello\nworld\n");
    EXPECT_EQ(pc.read_all("L:\\SUB\\B.TXT", "rb"), "hello\r\nworld\r\n\x1a" "after");
    File* f = pc.dos.fopen("L:\\SUB\\DATA.BIN", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->seek(5000, SEEK_SET), 0);
    char two[2];
    ASSERT_EQ(f->read(two, 1, 2), 2u);
    EXPECT_EQ(std::string(two, 2), bytes.substr(5000, 2));
    EXPECT_EQ(f->tell(), 5002);
    pc.dos.fclose(f);
}

TEST(CdDrive, EveryChangeIsRefusedAndTheDiscIsFull) {
    Disc disc;
    const fs::path iso = disc.iso();
    const std::string before = cdtest::read_bytes(iso);
    CdPc pc(iso);
    for (int flags : {open_flag::write, open_flag::read_write, open_flag::write | open_flag::create,
                      open_flag::read | open_flag::truncate}) {
        EXPECT_EQ(pc.dos.open("L:\\SUB\\B.TXT", flags), -1) << flags;
        EXPECT_EQ(pc.dos.last_error(), DosError::access_denied) << flags;
    }
    EXPECT_EQ(pc.dos.open("L:\\NEW.TXT", open_flag::write | open_flag::create | open_flag::exclusive), -1);
    EXPECT_EQ(pc.dos.last_error(), DosError::access_denied);
    EXPECT_EQ(pc.dos.fopen("L:\\SUB\\B.TXT", "a"), nullptr);
    EXPECT_EQ(pc.dos.remove("L:\\SUB\\B.TXT"), -1);
    EXPECT_EQ(pc.dos.last_error(), DosError::access_denied);
    EXPECT_EQ(pc.dos.rename("L:\\SUB\\B.TXT", "L:\\SUB\\C.TXT"), -1);
    EXPECT_EQ(pc.dos.last_error(), DosError::access_denied);
    EXPECT_EQ(pc.dos.rename("L:\\SUB\\B.TXT", "C:\\B.TXT"), -1);   // another drive
    EXPECT_EQ(pc.dos.last_errno(), EXDEV);
    // A handle opened for reading takes no write, not even the cut of zero bytes.
    const int h = pc.dos.open("L:\\SUB\\B.TXT", open_flag::read);
    ASSERT_GE(h, 0);
    EXPECT_EQ(pc.dos.write(h, "x", 1), -1);
    EXPECT_EQ(pc.dos.write(h, "", 0), -1);
    pc.dos.close(h);
    pc.dos.write_protect('L');   // as TELLUX does to the data volume: nothing changes
    EXPECT_EQ(pc.read_all("L:\\README", "r"), "read me\n");

    DiskFree df;
    ASSERT_EQ(pc.dos.disk_free(12, df), 0);
    EXPECT_EQ(df.free_clusters, 0u);
    EXPECT_EQ(uint64_t(df.total_clusters) * df.bytes_per_sector * df.sectors_per_cluster, before.size());
    EXPECT_EQ(pc.dos.media_descriptor(12), 0xF8);
    EXPECT_EQ(pc.dos.drive_config('L')->media, Media::cdrom);
    EXPECT_EQ(cdtest::read_bytes(iso), before);
    // Drive C: on the image's directory still takes files.
    EXPECT_GE(pc.dos.open("C:\\OUT.TXT", open_flag::write | open_flag::create), 0);
}

TEST(CdDrive, ACueSheetWithRawSectorsIsTheSameDisc) {
    Disc disc;
    const fs::path cue = cdtest::make_cue(disc.iso(), disc.root / "disc.cue");
    ASSERT_EQ(fs::file_size(disc.root / "disc.bin"), fs::file_size(disc.iso()) / cdtest::kSector * cdtest::kRawSector);
    CdPc pc(cue);
    ASSERT_TRUE(pc.dos.drive_problems().empty()) << pc.dos.drive_problems()[0];
    EXPECT_EQ(pc.find("L:\\*.*", attr::volume_label), (std::vector<std::string>{"VOROVI1"}));
    EXPECT_EQ(pc.find("L:\\*.*", attr::directory), (std::vector<std::string>{"DEEP", "README", "SUB"}));
    EXPECT_EQ(pc.read_all("L:\\SUB\\DATA.BIN"), pattern_bytes());
    EXPECT_EQ(pc.read_all("L:\\sub\\b.txt", "r"), "hello\nworld\n");
}

// A Mode 2 Form 1 track: sync, address, mode 2, the subheader twice, the
// 2048 bytes, then error codes (left zero).
std::string mode2_sectors(const std::string& data) {
    std::string raw;
    for (size_t s = 0; s * cdtest::kSector < data.size(); ++s) {
        std::string sector(cdtest::kRawSector, '\0');
        std::memset(&sector[1], 0xFF, 10);
        sector[15] = 2;
        sector[18] = sector[22] = 0x08;   // submode: data
        data.copy(&sector[24], cdtest::kSector, s * cdtest::kSector);
        raw += sector;
    }
    return raw;
}

// What a cue sheet's FILE line names is what is read, relative to the
// sheet's directory, in each data mode, after a pregap kept in the file;
// a disc.bin beside disc.cue that the sheet does not name is not looked at.
TEST(CdDrive, ACueSheetIsReadFromTheTrackFileItNames) {
    Disc disc;
    const std::string iso = cdtest::read_bytes(disc.iso());
    const std::string raw = cdtest::raw_sectors(iso);
    const fs::path cue = disc.root / "disc.cue";
    // Beside the sheet, with the name libcdio would take: another disc.
    test::write_host_file(disc.root / "other/README", "another disc\r\n");
    cdtest::write_bytes(disc.root / "disc.bin",
                        cdtest::raw_sectors(cdtest::read_bytes(make_iso(disc.root / "other", disc.root / "other.iso", "OTHER"))));
    const std::string mode1 = "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
    const struct {
        const char* name;
        const char* file;      // the track file, relative to the sheet's directory
        std::string bytes;     // its bytes
        std::string sheet;
    } cases[] = {
        {"a track file of another name", "track01.bin", raw, "FILE \"track01.bin\" BINARY\n" + mode1},
        {"without quotes, keywords in lower case", "track01.bin", raw,
         "rem made by hand\nfile track01.bin binary\n  track 01 mode1/2352\n    index 01 00:00:00\n"},
        {"in a folder, with blanks", "rips/track 1.bin", raw, "FILE \"rips/track 1.bin\" BINARY\n" + mode1},
        {"named in another case", "Track01.Bin", raw, "FILE \"TRACK01.BIN\" BINARY\n" + mode1},
        {"by its full path", "full.bin", raw, "FILE \"" + (disc.root / "full.bin").string() + "\" BINARY\n" + mode1},
        {"2048-byte sectors", "cooked.iso", iso, "FILE \"cooked.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"},
        {"Mode 2 Form 1", "mode2.bin", mode2_sectors(iso), "FILE \"mode2.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"},
        {"a pregap in the file", "pregap.bin", std::string(150 * cdtest::kRawSector, '\0') + raw,
         "FILE \"pregap.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n"},
        {"an audio track after it", "mixed.bin", raw + std::string(300 * cdtest::kRawSector, '\x55'),
         "FILE \"mixed.bin\" BINARY\n" + mode1 + "  TRACK 02 AUDIO\n    INDEX 00 " +
             std::to_string(raw.size() / cdtest::kRawSector / 75 / 60) + ":" +
             std::to_string(raw.size() / cdtest::kRawSector / 75 % 60) + ":" +
             std::to_string(raw.size() / cdtest::kRawSector % 75) + "\n    INDEX 01 59:00:00\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories((disc.root / c.file).parent_path());
        cdtest::write_bytes(disc.root / c.file, c.bytes);
        cdtest::write_bytes(cue, c.sheet);
        CdPc pc(cue);
        ASSERT_TRUE(pc.dos.drive_problems().empty()) << pc.dos.drive_problems()[0];
        EXPECT_EQ(pc.find("L:\\*.*", attr::volume_label), (std::vector<std::string>{"VOROVI1"}));
        EXPECT_EQ(pc.read_all("L:\\SUB\\DATA.BIN"), pattern_bytes());
        EXPECT_EQ(pc.read_all("L:\\README", "r"), "read me\n");
        fs::remove(disc.root / c.file);
    }
}

// A name longer than 8.3 on a disc is known by the name DOS makes of it, so
// what a search lists and what an open opens are one file; a name DOS
// cannot hold, or one whose DOS name another entry has, is left out and told.
TEST(CdDrive, NamesLongerThanDosHoldsAreCutOrLeftOut) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> renames;   // disc records, before and after
        std::vector<std::string> listed;                            // L:\LONG\*.*
        std::vector<std::pair<std::string, std::string>> reads;     // path below L:\LONG\, its bytes
        std::vector<std::string> told;                              // the problem lines, after the image
    } cases[] = {
        {"a longer name beside the name DOS makes of it (a fuzzer's disc)",
         {{"A1.TXT;1", "BOU89K.DKABOKA;1"}},
         {"A2.TXT", "A3.TXT", "BOU89K.DKA", "SUBDIR"},
         {{"BOU89K.DKA", "exactly this name"}, {"BOU89K.DKABOKA", "exactly this name"}},
         {"/LONG/BOU89K.DKABOKA: a name longer than 8.3 whose DOS name BOU89K.DKA another entry has, left out"}},
        {"a longer name alone",
         {{"A1.TXT;1", "REPORTFORJAN.TEXT;1"}},
         {"REPORTFO.TEX", "A2.TXT", "A3.TXT", "BOU89K.DKA", "SUBDIR"},
         {{"REPORTFO.TEX", "one"}, {"reportforjan.text", "one"}},
         {}},
        {"two longer names cut to one",
         {{"A1.TXT;1", "REPORTFORJAN.TEXT;1"}, {"A2.TXT;1", "REPORTFORFEB.TEXT"}},
         {"REPORTFO.TEX", "A3.TXT", "BOU89K.DKA", "SUBDIR"},
         {{"REPORTFO.TEX", "one"}, {"REPORTFORFEB.TEXT", "one"}},
         {"/LONG/REPORTFORFEB.TEXT: a name longer than 8.3 whose DOS name REPORTFO.TEX another entry has, left out"}},
        {"names DOS cannot hold",
         {{"A1.TXT;1", "A.B.C;1"}, {"A2.TXT;1", ".PROFILE;1"}, {"A3.TXT;1", "A*B?.TXT;1"}},
         {"BOU89K.DKA", "SUBDIR"},
         {{"BOU89K.DKA", "exactly this name"}},
         {"/LONG/A.B.C: a name DOS cannot hold, left out", "/LONG/.PROFILE: a name DOS cannot hold, left out",
          "/LONG/A*B?.TXT: a name DOS cannot hold, left out"}},
        {"a directory's longer name",
         {{"SUBDIR", "SUBDIRECTORY"}},
         {"A1.TXT", "A2.TXT", "A3.TXT", "BOU89K.DKA", "SUBDIREC"},
         {{"SUBDIREC\\IN.TXT", "inside"}, {"SUBDIRECTORY\\IN.TXT", "inside"}},
         {}},
    };
    Disc disc;
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"A1.TXT", "one"}, {"A2.TXT", "two"}, {"A3.TXT", "three"}, {"BOU89K.DKA", "exactly this name"},
             {"SUBDIR/IN.TXT", "inside"}})
        test::write_host_file(disc.root / "tree/LONG" / name, bytes);
    const std::string good = cdtest::read_bytes(disc.iso());
    for (const auto& c : cases) {
        std::string image = good;
        for (const auto& [from, to] : c.renames) cdtest::rename_record(image, from, to);
        const fs::path iso = disc.root / "names.iso";
        cdtest::write_bytes(iso, image);
        CdPc pc(iso);
        std::vector<std::string> told;
        for (const std::string& p : pc.dos.drive_problems()) told.push_back(p.substr(("L: " + iso.string() + ": ").size()));
        EXPECT_EQ(told, c.told) << c.name;
        EXPECT_EQ(pc.find("L:\\LONG\\*.*", attr::directory), c.listed) << c.name;
        for (const auto& [path, bytes] : c.reads) EXPECT_EQ(pc.read_all("L:\\LONG\\" + path), bytes) << c.name << " " << path;
        // Every file listed opens as itself, with the size the search gave.
        FindData fd;
        for (int r = pc.dos.find_first("L:\\LONG\\*.*", 0, fd); r == 0; r = pc.dos.find_next(fd)) {
            const int h = pc.dos.open("L:\\LONG\\" + fd.name, open_flag::read);
            ASSERT_GE(h, 0) << c.name << " " << fd.name;
            EXPECT_EQ(pc.dos.seek(h, 0, SEEK_END), fd.size) << c.name << " " << fd.name;
            pc.dos.close(h);
        }
    }
}

// A damaged disc is told, naming the image and what is wrong, and the drive
// is one without what is damaged; the rest reads as before.
TEST(CdDrive, DamagedImagesAreToldAndLeaveOutWhatIsDamaged) {
    Disc disc;
    const std::string good = cdtest::read_bytes(disc.iso());
    const uint32_t deep = cdtest::extent_of(good, cdtest::record_of(good, "DEEP"));
    using Damage = std::function<void(std::string&)>;
    const struct {
        const char* name;
        Damage damage;
        const char* told;                       // in the problem line
        std::vector<std::string> still_there;   // readable as before (the tree's names)
        std::vector<std::string> gone;          // no such file
    } cases[] = {
        {"truncated after the directories",
         [&](std::string& b) { b.resize((cdtest::extent_of(b, cdtest::record_of(b, "DATA.BIN;1")) + 1) * cdtest::kSector); },
         "/SUB/DATA.BIN: the file lies beyond the end of the image",
         {"SUB/B.TXT", "README"},
         {"L:\\SUB\\DATA.BIN"}},
        {"a directory record pointing at sector 0",
         [](std::string& b) { cdtest::set_extent(b, cdtest::record_of(b, "INNER"), 0); },
         "/DEEP/INNER: the directory points at sector 0, in the system area before the volume descriptors",
         {"SUB/DATA.BIN", "README"},
         {"L:\\DEEP\\INNER\\C.TXT"}},
        {"a directory record pointing past the end",
         [](std::string& b) { cdtest::set_extent(b, cdtest::record_of(b, "INNER"), 0x00FFFFF0); },
         "/DEEP/INNER: the directory lies beyond the end of the image",
         {"SUB/DATA.BIN"},
         {"L:\\DEEP\\INNER\\C.TXT"}},
        {"a loop of directories",
         [&](std::string& b) { cdtest::set_extent(b, cdtest::record_of(b, "INNER"), deep); },   // back to its parent
         "/DEEP/INNER: the directory is one already seen (a loop of directories)",
         {"SUB/B.TXT", "README"},
         {"L:\\DEEP\\INNER\\INNER\\C.TXT", "L:\\DEEP\\INNER\\C.TXT"}},
        {"a file's extent beyond the image",
         [](std::string& b) { cdtest::set_extent(b, cdtest::record_of(b, "B.TXT;1"), 0x7FFFFFF0); },
         "/SUB/B.TXT: the file lies beyond the end of the image",
         {"SUB/DATA.BIN", "README"},
         {"L:\\SUB\\B.TXT"}},
        {"a file's size beyond the image",
         [](std::string& b) { cdtest::set_size(b, cdtest::record_of(b, "README.;1"), 0xFFFFFF00); },
         "/README: the file lies beyond the end of the image",
         {"SUB/B.TXT"},
         {"L:\\README"}},
        {"a directory claiming gigabytes",
         [](std::string& b) { cdtest::set_size(b, cdtest::record_of(b, "SUB"), 0xFFFFF800); },
         "/SUB: the directory",
         {"README", "DEEP/INNER/C.TXT"},
         {"L:\\SUB\\B.TXT"}},
        {"a directory record whose name runs past its end",
         [](std::string& b) { b[cdtest::record_of(b, "B.TXT;1") + 32] = char(200); },
         "/SUB: a damaged directory record",
         {"README", "DEEP/INNER/C.TXT"},
         {"L:\\SUB\\B.TXT"}},
        {"truncated inside the volume descriptors",
         [](std::string& b) { b.resize(16 * cdtest::kSector + 100); },
         "not an ISO 9660 image: too short to hold its volume descriptors (32868 bytes)",
         {},
         {"L:\\README"}},
        {"no ISO 9660 image at all",
         [](std::string& b) { b.replace(16 * cdtest::kSector, 6, "\x01XXXXX"); },
         "not an ISO 9660 image",
         {},
         {"L:\\README"}},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        const fs::path damaged = disc.root / "damaged.iso";
        cdtest::write_bytes(damaged, bytes);
        CdPc pc(damaged);
        const auto& problems = pc.dos.drive_problems();
        ASSERT_FALSE(problems.empty()) << c.name;
        EXPECT_EQ(problems[0].rfind("L: " + damaged.string() + ": ", 0), 0u) << c.name << ": " << problems[0];
        EXPECT_NE(problems[0].find(c.told), std::string::npos) << c.name << ": " << problems[0];
        for (const std::string& p : c.still_there) {
            std::string dos = "L:\\" + p;
            std::replace(dos.begin(), dos.end(), '/', '\\');
            EXPECT_EQ(pc.read_all(dos, "rb"), cdtest::read_bytes(disc.root / "tree" / p)) << c.name << " " << p;
        }
        for (const std::string& p : c.gone) {
            EXPECT_FALSE(pc.dos.exists(p)) << c.name << " " << p;
            EXPECT_EQ(pc.dos.open(p, open_flag::read), -1) << c.name << " " << p;
        }
        // What is left out is not listed either.
        for (const std::string& name : pc.find("L:\\SUB\\*.*", 0))
            EXPECT_TRUE(pc.dos.exists("L:\\SUB\\" + name)) << c.name << " " << name;
    }
}

TEST(CdDrive, BadCueSheetsAndMissingSourcesAreTold) {
    Disc disc;
    const fs::path cue = cdtest::make_cue(disc.iso(), disc.root / "disc.cue");
    const std::string bin = cdtest::read_bytes(disc.root / "disc.bin");
    const struct {
        const char* name;
        std::function<void()> make;
        fs::path source;
        const char* told;
    } cases[] = {
        {"garbage", [&] { cdtest::write_bytes(cue, "this is no cue sheet\n\x01\x02"); }, cue,
         "bad cue sheet: no FILE line naming its track file"},
        {"its bin missing",
         [&] { cdtest::write_bytes(cue, "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"); },
         cue, "bad cue sheet: its track file gone.bin is missing"},
        {"a FILE line and no TRACK line", [&] { cdtest::write_bytes(cue, "FILE \"disc.bin\" BINARY\n"); }, cue,
         "bad cue sheet: no TRACK line"},
        {"a TRACK line without its mode",
         [&] { cdtest::write_bytes(cue, "FILE \"disc.bin\" BINARY\n  INDEX 01 00:00:00\n  TRACK\n"); }, cue,
         "bad cue sheet: a TRACK line without its number and mode"},
        {"no INDEX 01",
         [&] { cdtest::write_bytes(cue, "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 00 00:00:00\n"); },
         cue, "bad cue sheet: its first track has no INDEX 01 line"},
        {"a time that is none",
         [&] { cdtest::write_bytes(cue, "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:61:00\n"); },
         cue, "bad cue sheet: an INDEX line without a time mm:ss:ff"},
        {"a quote not closed",
         [&] { cdtest::write_bytes(cue, "FILE \"disc.bin BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"); }, cue,
         "bad cue sheet: a FILE line whose name has no closing quote"},
        {"a sound file",
         [&] { cdtest::write_bytes(cue, "FILE \"disc.bin\" WAVE\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"); }, cue,
         "bad cue sheet: its track file is of the type WAVE, not BINARY"},
        {"a bin of 2048-byte sectors",
         [&] {
             cdtest::write_bytes(disc.root / "disc.bin", cdtest::read_bytes(disc.iso()));
             cdtest::write_bytes(cue, "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
         },
         cue, "no ISO 9660 file system on the disc"},
        {"a track of audio",
         [&] { cdtest::write_bytes(cue, "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"); }, cue,
         "no ISO 9660 file system"},
        {"no such image", [] {}, disc.root / "nothing.iso", "no such image file or CD device"},
    };
    for (const auto& c : cases) {
        c.make();
        CdPc pc(c.source);
        ASSERT_FALSE(pc.dos.drive_problems().empty()) << c.name;
        const std::string& told = pc.dos.drive_problems()[0];
        EXPECT_EQ(told.rfind("L: " + c.source.string() + ": ", 0), 0u) << c.name << ": " << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << c.name << ": " << told;
        // The drive is there, a CD-ROM drive without a disc in it.
        EXPECT_TRUE(pc.dos.drive_valid(12)) << c.name;
        EXPECT_EQ(pc.dos.open("L:\\README", open_flag::read), -1) << c.name;
        EXPECT_EQ(pc.find("L:\\*.*", attr::directory), (std::vector<std::string>{})) << c.name;
        EXPECT_EQ(pc.find("L:\\*.*", attr::volume_label), (std::vector<std::string>{})) << c.name;
    }
}

TEST(CdDrive, TheSettingTakesAnImageOrADeviceAsADisc) {
    Disc disc;
    const fs::path iso = disc.iso();
    setenv("TELLUX_DRIVE_L", iso.c_str(), 1);
    std::string error;
    Config config = Config::from_environment(&error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(config.drives.at('L').disc, iso.string());
    EXPECT_EQ(config.drives.at('L').media, Media::cdrom);
    setenv("TELLUX_DRIVE_L_SIZE", "1000", 1);
    setenv("TELLUX_DRIVE_L_MEDIA", "fixed", 1);
    error.clear();
    config = Config::from_environment(&error);
    EXPECT_NE(error.find("TELLUX_DRIVE_L_SIZE: a disc has the size it has"), std::string::npos) << error;
    EXPECT_NE(error.find("TELLUX_DRIVE_L_MEDIA: a disc is a cdrom drive"), std::string::npos) << error;
    EXPECT_EQ(config.drives.at('L').media, Media::cdrom);
    EXPECT_EQ(config.drives.at('L').size_bytes, -1);
    unsetenv("TELLUX_DRIVE_L_SIZE");
    unsetenv("TELLUX_DRIVE_L_MEDIA");
    // An image not there yet is still an image (told when the drive is mounted).
    setenv("TELLUX_DRIVE_L", (disc.root / "later.ISO").c_str(), 1);
    error.clear();
    config = Config::from_environment(&error);
    EXPECT_EQ(config.drives.at('L').disc, (disc.root / "later.ISO").string());
    EXPECT_EQ(error, "");
    if (fs::exists("/dev/null")) {   // a device is a disc's source too
        setenv("TELLUX_DRIVE_L", "/dev/null", 1);
        config = Config::from_environment(nullptr);
        EXPECT_EQ(config.drives.at('L').disc, "/dev/null");
    }
    unsetenv("TELLUX_DRIVE_L");
}

} // namespace
} // namespace pc
