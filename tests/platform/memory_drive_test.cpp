// A drive on a disk in memory: the same answers as a drive on a host
// directory, the disk shared by every machine made with it, the bytes
// given to it never changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos_test_util.h"
#include "pc/dos.h"
#include "pc/memory_disk.h"
#include "pc/printer.h"
#include "temp_dir.h"

namespace pc {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The small tree both kinds of drive start from, in this order.
const std::vector<std::pair<std::string, std::string>> kTree = {
    {"README", "read me\r\n"},
    {"SUB/B.TXT", "hello\r\nworld\r\n\x1a" "after"},
    {"SUB/DATA.BIN", "0123456789"},
    {"DEEP/INNER/C.TXT", "deep"},
};

struct OnePc {
    MemoryPrinterSink sink;
    Printer printer{sink};
    Dos dos;
    explicit OnePc(std::map<char, DriveConfig> drives) : dos(std::move(drives), printer) {}

    std::string read_all(const std::string& path, const char* mode) {
        File* f = dos.fopen(path, mode);
        if (!f) return "<" + std::to_string(dos_error_code(dos.last_error())) + ">";
        std::string out;
        for (int c; (c = f->getc()) != EOF;) out += char(c);
        dos.fclose(f);
        return out;
    }
    // The names found, sorted: a host directory's order is its own.
    std::string find(const std::string& pattern, uint8_t attributes) {
        std::vector<std::string> names;
        FindData fd;
        for (int r = dos.find_first(pattern, attributes, fd); r == 0; r = dos.find_next(fd))
            names.push_back(fd.name + (fd.attributes & attr::directory ? "/" : "") + ":" + std::to_string(fd.size));
        std::sort(names.begin(), names.end());
        std::string out = names.empty() ? "<" + std::to_string(dos_error_code(dos.last_error())) + ">" : "";
        for (const std::string& n : names) out += n + " ";
        return out;
    }
};

// Words joined by blanks; a braced list is evaluated in its order, so the
// calls in it run one after the other.
std::string line(std::initializer_list<std::string> words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

// What a run of DOS calls on C: answers, one line a step: reads, searches,
// every kind of change and refusal, then the same after write protection.
std::vector<std::string> answers(Dos& dos, const std::function<std::string(const std::string&, const char*)>& read_all,
                                 const std::function<std::string(const std::string&, uint8_t)>& find) {
    std::vector<std::string> out;
    auto result = [&](long r) { return std::to_string(r) + (r < 0 ? " e" + std::to_string(dos_error_code(dos.last_error())) : ""); };
    auto open = [&](const std::string& path, int flags) {
        const int h = dos.open(path, flags);
        const std::string told = result(h);
        if (h >= 0) dos.close(h);
        return told;
    };
    for (const char* path : {"C:\\SUB\\B.TXT", "c:\\sub\\b.txt", "C:\\README.", "C:\\SUB\\B.TXT;1", "C:\\SUB\\..\\README",
                             "C:\\NOPE\\A.TXT", "C:\\README\\B.TXT", "C:\\SUB", "C:\\SUB\\NONE.TXT", "C:\\DEEP\\INNER\\C.TXT"})
        out.push_back(line({path, read_all(path, "r"), read_all(path, "rb")}));
    for (const auto& [pattern, attributes] : std::vector<std::pair<std::string, uint8_t>>{
             {"C:\\*.*", attr::directory}, {"C:\\*.*", 0}, {"C:\\SUB\\*.TXT", 0}, {"C:\\SUB\\?ATA.*", 0},
             {"C:\\NOPE\\*.*", 0}, {"C:\\DEEP", attr::directory}, {"C:\\SUB\\X*", 0}})
        out.push_back(line({pattern, find(pattern, attributes)}));

    const int write = open_flag::write, create = open_flag::create;
    out.push_back(line({"exclusive", open("C:\\readme", write | create | open_flag::exclusive)}));
    out.push_back(line({"into a directory", open("C:\\SUB", write | create | open_flag::truncate)}));
    out.push_back(line({"no such directory", open("C:\\NOPE\\NEW.TXT", write | create)}));
    out.push_back(line({"under a file", open("C:\\README\\NEW.TXT", write | create)}));
    out.push_back(line({"the root", open("C:\\", open_flag::read)}));
    if (File* f = dos.fopen("C:\\SUB\\REPORTFORJAN.TEXT", "w")) {   // made as REPORTFO.TEX
        f->printf("line %d\n", 1);
        dos.fclose(f);
    }
    out.push_back(line({"made", read_all("C:\\SUB\\REPORTFO.TEX", "rb"), find("C:\\SUB\\REP*.*", 0)}));
    out.push_back(line({"kept", open("C:\\SUB\\DATA.BIN", write | create), read_all("C:\\SUB\\DATA.BIN", "rb")}));
    out.push_back(line({"truncated", open("C:\\SUB\\DATA.BIN", write | open_flag::truncate), read_all("C:\\SUB\\DATA.BIN", "rb")}));
    {
        const int h = dos.open("C:\\SUB\\DATA.BIN", open_flag::read_write);
        out.push_back(line({"past the end", result(dos.seek(h, 4, SEEK_SET)), result(dos.write(h, "xy", 2)),
                            read_all("C:\\SUB\\DATA.BIN", "rb"), result(dos.seek(h, 2, SEEK_SET)), result(dos.write(h, "", 0)),
                            result(dos.seek(h, 0, SEEK_END)), result(dos.seek(h, -1, SEEK_SET)), result(dos.seek(h, 5, SEEK_SET)),
                            result(dos.write(h, "", 0))}));
        dos.close(h);
        out.push_back(line({"cut and grown", read_all("C:\\SUB\\DATA.BIN", "rb")}));
    }
    if (File* f = dos.fopen("C:\\README", "a")) {
        f->puts("more\n");
        dos.fclose(f);
    }
    out.push_back(line({"appended", read_all("C:\\README", "rb")}));
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
             {"C:\\SUB\\B.TXT", "C:\\SUB\\DATA.BIN"}, {"C:\\SUB\\B.TXT", "C:\\SUB\\b.txt"}, {"C:\\SUB\\B.TXT", "C:\\DEEP"},
             {"C:\\SUB", "C:\\SUB2"}, {"C:\\NONE.TXT", "C:\\X.TXT"}, {"C:\\README", "C:\\NODIR\\X"},
             {"C:\\NODIR\\X", "C:\\Y"}, {"C:\\SUB\\B.TXT", "C:\\SUB\\NEWNAME.TXT"},
             {"C:\\SUB\\NEWNAME.TXT", "C:\\DEEP\\MOVED.TXT"}})
        out.push_back(line({"rename", from, to, result(dos.rename(from, to))}));
    out.push_back(line({"moved", read_all("C:\\DEEP\\MOVED.TXT", "r"), find("C:\\SUB\\*.*", 0), find("C:\\DEEP\\*.*", 0)}));
    for (const char* path : {"C:\\DEEP\\MOVED.TXT", "C:\\DEEP\\MOVED.TXT", "C:\\DEEP", "C:\\NOPE\\X", "C:\\README\\X"})
        out.push_back(line({"remove", path, result(dos.remove(path))}));
    out.push_back(line({"exists", std::to_string(dos.exists("C:\\readme")), std::to_string(dos.exists("C:\\DEEP")),
                        std::to_string(dos.exists("C:\\DEEP\\MOVED.TXT"))}));

    // A file open for writing takes no more bytes once the drive is protected.
    const int h = dos.open("C:\\README", write);
    dos.write_protect('C');
    out.push_back(line({"protected", result(dos.write(h, "z", 1)), result(dos.write(h, "", 0))}));
    dos.close(h);
    out.push_back(line({"protected", open("C:\\README", write), open("C:\\NEW.TXT", write | create),
                        open("C:\\NOPE\\NEW.TXT", write | create), open("C:\\README", open_flag::read),
                        result(dos.remove("C:\\README")), result(dos.rename("C:\\README", "C:\\R"))}));
    out.push_back(line({"still", read_all("C:\\README", "rb")}));
    return out;
}

std::vector<std::string> answers(OnePc& pc) {
    return answers(
        pc.dos, [&](const std::string& p, const char* m) { return pc.read_all(p, m); },
        [&](const std::string& p, uint8_t a) { return pc.find(p, a); });
}

TEST(MemoryDrive, AnswersAsAHostDirectoryDoes) {
    for (const int64_t cap : {int64_t(-1), int64_t(1000)}) {
        ::test::TempDir dir;
        DriveConfig host;
        host.host_dir = dir.str();
        host.size_bytes = cap;
        DriveConfig memory;
        memory.memory = std::make_shared<MemoryDisk>();
        memory.size_bytes = cap;
        for (const auto& [path, bytes] : kTree) {
            test::write_host_file(dir.path() / path, bytes);
            ASSERT_TRUE(memory.memory->put_file(path, bytes_of(bytes))) << path;
        }
        OnePc on_host({{'C', host}});
        OnePc in_memory({{'C', memory}});
        const std::vector<std::string> expected = answers(on_host);
        const std::vector<std::string> got = answers(in_memory);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "cap " << cap;

        DiskFree host_free, memory_free;
        ASSERT_EQ(on_host.dos.disk_free(3, host_free), 0);
        ASSERT_EQ(in_memory.dos.disk_free(3, memory_free), 0);
        if (cap >= 0) {
            EXPECT_EQ(memory_free.free_clusters, host_free.free_clusters);
            EXPECT_EQ(memory_free.total_clusters, host_free.total_clusters);
        }
    }
}

// A capacity holds for what its files take: a write that would pass it
// is cut where it is reached.
TEST(MemoryDrive, ACapacityCutsTheWriteThatWouldPassIt) {
    DriveConfig c;
    c.memory = std::make_shared<MemoryDisk>();
    c.size_bytes = 10;
    ASSERT_TRUE(c.memory->put_file("OLD.TXT", bytes_of("1234")));
    OnePc pc({{'C', c}});
    const int h = pc.dos.open("C:\\NEW.TXT", open_flag::write | open_flag::create);
    EXPECT_EQ(pc.dos.write(h, "abcdefghij", 10), 6);
    EXPECT_EQ(pc.dos.last_error(), DosError::disk_full);
    EXPECT_EQ(pc.dos.write(h, "k", 1), 0);
    EXPECT_EQ(pc.dos.seek(h, 20, SEEK_SET), 20);
    EXPECT_EQ(pc.dos.write(h, "", 0), -1);   // extending takes room too
    EXPECT_EQ(pc.dos.last_error(), DosError::disk_full);
    pc.dos.close(h);
    EXPECT_EQ(pc.read_all("C:\\NEW.TXT", "rb"), "abcdef");
    DiskFree df;
    ASSERT_EQ(pc.dos.disk_free(3, df), 0);
    EXPECT_EQ(df.free_clusters, 0u);
    EXPECT_EQ(df.total_clusters, 10u);
    EXPECT_EQ(pc.dos.remove("C:\\OLD.TXT"), 0);
    ASSERT_EQ(pc.dos.disk_free(3, df), 0);
    EXPECT_EQ(df.free_clusters, 4u);
}

TEST(MemoryDrive, TheDiskKeepsDosNamesInTheOrderMadeAndSharesWhatItIsGiven) {
    auto disk = std::make_shared<MemoryDisk>();
    const auto given = std::make_shared<const Bytes>(bytes_of("as given"));
    EXPECT_TRUE(disk->put_file("MAG1989/BOU/ZZ.BIN", given));
    EXPECT_TRUE(disk->put_file("mag1989\\bou\\REPORTFORJAN.TEXT", bytes_of("long")));   // REPORTFO.TEX
    EXPECT_TRUE(disk->put_file("MAG1989/BOU/AA.BIN", bytes_of("aa")));
    EXPECT_TRUE(disk->put_directory("MAG1989/BOU/SUB"));
    EXPECT_TRUE(disk->put_file("MAG1989/BOU/zz.bin", given));   // the same file again
    // Refused, and nothing made: a name DOS cannot hold, a file where a
    // directory must be, a directory where a file is.
    for (const char* path : {"MAG1989/A.B.C", "MAG1989/.HIDDEN", "MAG1989/A*", "MAG1989/BOU/AA.BIN/X", "MAG1989/BOU/SUB", ""})
        EXPECT_FALSE(disk->put_file(path, bytes_of("x"))) << path;
    EXPECT_FALSE(disk->put_directory("MAG1989/BOU/AA.BIN"));
    EXPECT_EQ(disk->find("MAG1989/A"), nullptr);

    DriveConfig l;
    l.memory = disk;
    l.media = Media::cdrom;
    DriveConfig c;
    c.memory = std::make_shared<MemoryDisk>();
    {
        OnePc pc({{'L', l}, {'C', c}});
        std::vector<std::string> names;
        FindData fd;
        for (int r = pc.dos.find_first("L:\\MAG1989\\BOU\\*.*", attr::directory, fd); r == 0; r = pc.dos.find_next(fd)) {
            names.push_back(fd.name);
            EXPECT_TRUE(fd.attributes & attr::read_only) << fd.name;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"ZZ.BIN", "REPORTFO.TEX", "AA.BIN", "SUB"}));
        EXPECT_EQ(pc.read_all("L:\\MAG1989\\BOU\\REPORTFORJAN.TEXT", "rb"), "long");
        // A CD-ROM takes no change.
        EXPECT_EQ(pc.dos.open("L:\\MAG1989\\BOU\\ZZ.BIN", open_flag::write), -1);
        EXPECT_EQ(pc.dos.last_error(), DosError::access_denied);
        EXPECT_EQ(pc.dos.remove("L:\\MAG1989\\BOU\\ZZ.BIN"), -1);
        EXPECT_EQ(pc.dos.resolve("L:\\MAG1989\\BOU\\ZZ.BIN"), "");   // no host path behind it

        // Bytes given are copied before the first change.
        ASSERT_TRUE(c.memory->put_file("SHARED.BIN", given));
        const int h = pc.dos.open("C:\\SHARED.BIN", open_flag::read_write);
        EXPECT_EQ(pc.dos.write(h, "AS", 2), 2);
        pc.dos.close(h);
        EXPECT_EQ(pc.read_all("C:\\SHARED.BIN", "rb"), "AS given");
        EXPECT_EQ(*given, bytes_of("as given"));
        EXPECT_EQ(pc.read_all("L:\\MAG1989\\BOU\\ZZ.BIN", "rb"), "as given");
        ASSERT_EQ(pc.dos.open("C:\\OUT.TXT", open_flag::write | open_flag::create), 5);
    }
    // The next machine finds what the last one left.
    OnePc next({{'C', c}});
    EXPECT_TRUE(next.dos.exists("C:\\OUT.TXT"));
    ASSERT_NE(c.memory->find("shared.bin"), nullptr);
    EXPECT_EQ(c.memory->find("SHARED.BIN")->bytes(), bytes_of("AS given"));
    EXPECT_EQ(c.memory->used_bytes(), 8);
    c.memory->clear();
    EXPECT_FALSE(next.dos.exists("C:\\OUT.TXT"));
}

} // namespace
} // namespace pc
