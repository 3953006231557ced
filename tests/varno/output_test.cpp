// Where varno's files go: only regular files are replaced, an interrupted
// export leaves each file old or new and whole and no temporary file, a
// file-size limit is a write error, and nothing is written inside the volume.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/host_file.h"
#include "varno_fixture.h"

namespace {

using namespace varnotest;

std::vector<std::string> hidden_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string()[0] == '.') out.push_back(entry.path().filename().string());
    return out;
}

// Every file under a directory with its bytes.
std::map<std::string, std::string> tree_of(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        out[fs::relative(entry.path(), dir).string()] = entry.is_regular_file() ? slurp(entry.path()) : "(dir)";
    return out;
}

std::vector<std::string> export_days(const std::string& volume, const fs::path& out, bool force) {
    std::vector<std::string> args = {"export", volume, "--obs", "BOU", "--from", "1989-03-10", "--to", "1989-03-13",
                                     "--out", out.string()};
    if (force) args.push_back("--force");
    return args;
}
const char* const kDays[] = {"bou19890310dmin.min", "bou19890311dmin.min", "bou19890312dmin.min",
                             "bou19890313dmin.min"};

TEST(VarnoOutput, OnlyRegularFilesAreReplacedAndNothingIsWrittenOtherwise) {
    VolumeCopy v;
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        const char* message;   // after the file's path
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& f) { mkfifo(f.c_str(), 0600); }, " is a FIFO, not a regular file: it is not replaced"},
        {"a directory", [](const fs::path& f) { fs::create_directories(f); },
         " is a directory, not a regular file: it is not replaced"},
        {"a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/null", f); },
         " leads to /dev/null, a character device, not a regular file: it is not replaced"},
    };
    for (const auto& c : cases)
        for (bool force : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (force ? " with --force" : ""));
            // --force only where a wrong replacement could do no harm.
            if (force && c.make == cases[2].make) continue;
            TempDir out;
            const fs::path in_the_way = out.path() / kDays[2];
            c.make(in_the_way);
            const auto kind = fs::symlink_status(in_the_way).type();
            const Result r = run_varno(export_days(v.str(), out.path(), force));
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, "varno: " + in_the_way.string() + c.message + "\n");
            EXPECT_EQ(fs::symlink_status(in_the_way).type(), kind);
            EXPECT_FALSE(fs::exists(out.path() / kDays[0])) << "nothing is written when a file cannot be";
        }
}

TEST(VarnoOutput, ALinkIsFollowedToTheFileItNames) {
    VolumeCopy v;
    TempDir out, elsewhere;
    std::ofstream(elsewhere.path() / "mine.min") << "old";
    fs::create_symlink(elsewhere.path() / "mine.min", out.path() / kDays[1]);
    fs::create_symlink(elsewhere.path() / "new.min", out.path() / kDays[2]);   // nothing there yet
    EXPECT_EQ(run_varno(export_days(v.str(), out.path(), false)).err,
              "varno: " + (out.path() / kDays[1]).string() + " exists (give --force to replace it)\n");
    const Result r = run_varno(export_days(v.str(), out.path(), true));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(out.path() / kDays[1]));
    EXPECT_TRUE(fs::is_symlink(out.path() / kDays[2]));
    TempDir fresh;
    ASSERT_EQ(run_varno(export_days(v.str(), fresh.path(), false)).status, 0);
    EXPECT_TRUE(slurp(elsewhere.path() / "mine.min") == slurp(fresh.path() / kDays[1]));
    EXPECT_TRUE(slurp(elsewhere.path() / "new.min") == slurp(fresh.path() / kDays[2]));
    EXPECT_EQ(hidden_in(elsewhere.path()), std::vector<std::string>{});
}

// A child runs the export with the entry's signal handling and stops at one
// step of one file's replacement (the renames of the files after it wait for
// it); the signal comes there.
struct StopAt {
    static inline std::string file;
    static inline hostfile::Step step = hostfile::Step::created;
    static inline int to_parent = -1;
    static void hook(hostfile::Step s, const std::string& f) {
        if (s != step || f != file) return;
        const char c = 's';
        if (write(to_parent, &c, 1) != 1) _exit(4);
        for (;;) pause();   // the signal ends the process from its own thread
    }
};

TEST(VarnoOutput, AnInterruptedExportLeavesEachFileOldOrNewAndNoTemporary) {
    VolumeCopy v;
    TempDir fresh;
    ASSERT_EQ(run_varno(export_days(v.str(), fresh.path(), false)).status, 0);
    const struct {
        hostfile::Step step;
        bool new_file;   // what the stopped file holds then
    } steps[] = {{hostfile::Step::created, false}, {hostfile::Step::written, false}, {hostfile::Step::replaced, true}};
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        for (const auto& s : steps) {
            SCOPED_TRACE(std::string(strsignal(signal_number)) + " at step " + std::to_string(int(s.step)));
            TempDir out;
            for (const char* day : kDays) std::ofstream(out.path() / day) << "old " << day;
            StopAt::file = (out.path() / kDays[2]).string();
            StopAt::step = s.step;
            int pipe_fds[2];
            ASSERT_EQ(pipe(pipe_fds), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(pipe_fds[0]);
                StopAt::to_parent = pipe_fds[1];
                hostfile::remove_temporaries_on_signals();
                hostfile::set_step_hook(StopAt::hook);
                run_varno(export_days(v.str(), out.path(), true));
                _exit(3);   // it should have stopped
            }
            close(pipe_fds[1]);
            char c = 0;
            const ssize_t n = read(pipe_fds[0], &c, 1);
            close(pipe_fds[0]);
            EXPECT_EQ(n, 1) << "the child did not reach the step";
            kill(child, signal_number);
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
            // Files are renamed in their order: those before the stopped one
            // are new once it is, or on their way (old or new) while it is
            // being written; those after it are old.
            for (int i = 0; i < 4; ++i) {
                const std::string held = slurp(out.path() / kDays[i]);
                const bool is_new = held == slurp(fresh.path() / kDays[i]), is_old = held == std::string("old ") + kDays[i];
                const bool expected = i < 2 ? (s.new_file ? is_new : is_new || is_old)
                                      : i == 2 ? (s.new_file ? is_new : is_old)
                                               : is_old;
                EXPECT_TRUE(expected) << kDays[i];
            }
            EXPECT_EQ(hidden_in(out.path()), std::vector<std::string>{});
        }
}

TEST(VarnoOutput, AFileSizeLimitIsAWriteErrorNamingTheFile) {
    VolumeCopy v;
    TempDir out;
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        const rlimit limit{50000, 50000};   // less than a day of minutes
        setrlimit(RLIMIT_FSIZE, &limit);
        hostfile::remove_temporaries_on_signals();
        const Result r = run_varno(export_days(v.str(), out.path(), false));
        if (write(pipe_fds[1], r.err.data(), r.err.size()) < 0) _exit(4);
        _exit(r.status);
    }
    close(pipe_fds[1]);
    std::string err;
    char buffer[512];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(err, "varno: " + (out.path() / kDays[0]).string() +
                       ": the file would be larger than the file-size limit allows (ulimit -f)\n");
    EXPECT_TRUE(fs::is_empty(out.path())) << "no file, no temporary file";
}

TEST(VarnoOutput, NothingIsWrittenInsideTheVolume) {
    VolumeCopy v;
    TempDir around;
    fs::create_symlink(v.dir.path(), around.path() / "link-to-volume");
    fs::create_symlink(v.dir.path() / "MAG1989", around.path() / "link-to-year");
    const auto before = tree_of(v.dir.path());
    const struct {
        std::string out;
    } outs[] = {
        {v.str()},
        {(v.dir.path() / "MAG1989" / "BOU").string()},
        {(v.dir.path() / "new" / "dir").string()},
        {(around.path() / "link-to-volume").string()},
        {(around.path() / "link-to-year" / "sub").string()},
    };
    for (const auto& o : outs) {
        SCOPED_TRACE(o.out);
        const Result r = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1989-03-10", "--out", o.out, "--force"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "varno: --out " + o.out + " is inside the volume " + v.str() + ": varno never writes the volume\n");
    }
    // A file of the output directory that leads into the volume, and a plot
    // aimed at it.
    TempDir out;
    fs::create_symlink(v.dir.path() / "MAG1989" / "BOU" / "BOU89MAR.bin", out.path() / kDays[0]);
    Result r = run_varno(export_days(v.str(), out.path(), true));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "varno: " + (out.path() / kDays[0]).string() + " is inside the volume " + v.str() +
                         ": varno never writes the volume\n");
    const std::string picture = (around.path() / "link-to-year" / "p.png").string();
    r = run_varno({"plot", v.str(), "--obs", "BOU", "--day", "1989-03-13", "-o", picture});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "varno: " + picture + " is inside the volume " + v.str() + ": varno never writes the volume\n");
    EXPECT_EQ(tree_of(v.dir.path()), before);
}

} // namespace
