// Replacing a host file: only a regular file or a new name, links followed
// to their file, one rename, nothing left behind when a writer fails.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "pc/host_file.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names in a directory that start with a dot: temporary files left behind.
std::vector<std::string> hidden_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string()[0] == '.') out.push_back(entry.path().filename().string());
    return out;
}

void make_socket(const fs::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof addr.sun_path);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
}

TEST(ReplaceFile, OnlyARegularFileOrANewNameIsReplaced) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;   // what stands at dir/f before
        const char* written_to;                          // relative to dir; nullptr when refused
        const char* message;                             // the refusal after "dir/f"
    };
    const std::vector<Case> cases = {
        {"a new name", [](const fs::path&) {}, "f", nullptr},
        {"a regular file", [](const fs::path& d) { std::ofstream(d / "f") << "old"; }, "f", nullptr},
        {"a link to a file: the file is replaced, the link stays",
         [](const fs::path& d) {
             fs::create_directories(d / "elsewhere");
             std::ofstream(d / "elsewhere" / "real") << "old";
             fs::create_symlink("elsewhere/real", d / "f");
         },
         "elsewhere/real", nullptr},
        {"a link to a link to a file",
         [](const fs::path& d) {
             std::ofstream(d / "real") << "old";
             fs::create_symlink("real", d / "middle");
             fs::create_symlink(d / "middle", d / "f");
         },
         "real", nullptr},
        {"a link to a name that does not exist yet",
         [](const fs::path& d) {
             fs::create_directories(d / "elsewhere");
             fs::create_symlink("elsewhere/new", d / "f");
         },
         "elsewhere/new", nullptr},
        {"a directory", [](const fs::path& d) { fs::create_directories(d / "f" / "inside"); }, nullptr,
         " is a directory, not a regular file: it is not replaced"},
        {"a FIFO", [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "f").c_str(), 0600), 0); }, nullptr,
         " is a FIFO, not a regular file: it is not replaced"},
        {"a socket", [](const fs::path& d) { make_socket(d / "f"); }, nullptr,
         " is a socket, not a regular file: it is not replaced"},
        {"a link to a FIFO",
         [](const fs::path& d) {
             ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
             fs::create_symlink("fifo", d / "f");
         },
         nullptr, " leads to "},
        {"a link in a loop", [](const fs::path& d) { fs::create_symlink("f", d / "f"); }, nullptr,
         ": Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir.path());
        const auto before = fs::symlink_status(dir.path() / "f").type();
        const std::string f = (dir.path() / "f").string();
        std::string error;
        const bool ok = hostfile::replace_file(f, "new", {}, &error);
        EXPECT_EQ(ok, c.written_to != nullptr) << error;
        if (c.written_to) {
            EXPECT_EQ(slurp(dir.path() / c.written_to), "new");
            if (before == fs::file_type::symlink) {
                EXPECT_TRUE(fs::is_symlink(dir.path() / "f")) << "the link stays a link";
            }
        } else {
            EXPECT_EQ(error.rfind(f + c.message, 0), 0u) << error;
            EXPECT_EQ(fs::symlink_status(dir.path() / "f").type(), before) << "what stood there still does";
        }
        EXPECT_EQ(hidden_in(dir.path()), std::vector<std::string>{});
        if (fs::is_directory(dir.path() / "elsewhere")) {
            EXPECT_EQ(hidden_in(dir.path() / "elsewhere"), std::vector<std::string>{});
        }
    }
}

// /dev/null through a link: refused, whoever runs the test (as root a
// rename into /dev would replace the device itself).
TEST(ReplaceFile, ALinkToADeviceIsRefused) {
    TempDir dir;
    fs::create_symlink("/dev/null", dir.path() / "f");
    std::string error;
    EXPECT_FALSE(hostfile::replace_file((dir.path() / "f").string(), "new", {true, "part"}, &error));
    EXPECT_EQ(error, (dir.path() / "f").string() + " leads to /dev/null, a character device, not a regular file: it is not replaced");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(ReplaceFile, KeepingAnExistingFileAndItsPermissions) {
    TempDir dir;
    const fs::path f = dir.path() / "f";
    std::ofstream(f) << "old";
    fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string error;
    bool refused = false;
    EXPECT_FALSE(hostfile::replace_file(f.string(), "new", {false, "part"}, &error, &refused));
    EXPECT_TRUE(refused);
    EXPECT_EQ(error, f.string() + " exists");
    EXPECT_EQ(slurp(f), "old");
    ASSERT_TRUE(hostfile::replace_file(f.string(), "new", {true, "part"}, &error)) << error;
    EXPECT_EQ(slurp(f), "new");
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(hidden_in(dir.path()), std::vector<std::string>{});
}

TEST(ReplaceFile, AWriterThatFailsLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const fs::path f = dir.path() / "picture.png";
    std::ofstream(f) << "old";
    std::string error, temp;
    const bool ok = hostfile::replace_file(
        f.string(),
        [&](hostfile::Replacement& r) {
            temp = r.temp_path();
            EXPECT_EQ(fs::path(temp).parent_path(), dir.path()) << "beside the file it replaces";
            EXPECT_EQ(fs::path(temp).filename().string().rfind(".picture.png.part-", 0), 0u) << temp;
            r.write("half", 4);
            errno = ENOSPC;
            return false;
        },
        {}, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, f.string() + ": " + std::strerror(ENOSPC));
    EXPECT_EQ(slurp(f), "old");
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(hidden_in(dir.path()), std::vector<std::string>{});
}

} // namespace
