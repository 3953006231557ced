// Where export and plot put their files: a directory, or standard output
// ("-"). A file is written under a temporary name beside its final one and
// renamed over it when complete (pc/host_file.h), so an interrupted run
// leaves the old file or the new one, whole, and no temporary file; an
// existing file is replaced only when asked (--force), and only a regular
// file is. Nothing is written inside the volume, whatever path or link leads
// there.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "varno/io.h"
#include "pc/host_file.h"

namespace varno {

class Output {
public:
    // dir "-" is standard output. A directory that does not exist yet is
    // made. `volume` is the volume's path as given (empty: none to keep out of).
    Output(Io& io, std::string dir, bool force, const std::string& volume = {});
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool to_stdout() const { return dir_ == "-"; }
    // The path a file of that name gets ("-" on standard output).
    std::string path_of(const std::string& name) const;

    // Files of these names may be written: false (each told on standard
    // error) when one exists and --force was not given, when one is no
    // regular file or leads into the volume, or when the directory is inside
    // the volume or cannot be made.
    bool can_write(const std::vector<std::string>& names);

    // Hands a whole file over. Files in a directory are written by threads
    // of their own while the next ones are made, several at once (each is
    // flushed to the disk, and the disk takes many such waits together), and
    // renamed into place in the order they were handed over: false, told on
    // standard error, once one of them has failed (nothing stays under its
    // final name), and no file after it is renamed into place.
    bool put(const std::string& name, std::string bytes);
    // Waits until every file handed over is written; false when one failed.
    bool finish();

    // A file that another writer makes on a host path (a PNG): `write` is
    // given the temporary path and says whether it succeeded.
    static bool put_file(Io& io, const std::string& final_path, bool force,
                         const std::function<bool(const std::string& temp_path)>& write,
                         const std::string& volume = {});

    // The volume as a place on the host, known by device and inode, so that
    // no second path or link leads into it unseen.
    class VolumeGuard {
    public:
        explicit VolumeGuard(const std::string& volume);
        // Whether a directory, or a file to be written, lies inside the volume
        // (or is the volume).
        bool holds(const std::string& path) const;
        // "PATH is inside the volume VOLUME: ..."
        std::string refusal(const std::string& path) const;

    private:
        std::string volume_;
        bool known_ = false;
        unsigned long long device_ = 0, inode_ = 0;
    };

private:
    // A file on its way: made and flushed by a writer, then renamed when
    // every file before it has been.
    struct Job;
    void write_files();
    bool tell_failures();   // the writers' messages on standard error; true when one failed
    std::unique_ptr<hostfile::Replacement> write_flushed(const Job& job, std::string& why) const;
    void rename_in_order();   // with mutex_ held

    Io& io_;
    std::string dir_;
    bool force_;
    VolumeGuard volume_;
    bool dir_ready_ = false;

    std::mutex mutex_;
    std::condition_variable work_;   // a file for a writer, or the end
    std::condition_variable done_;   // a file written (or failed)
    std::deque<std::shared_ptr<Job>> jobs_;   // handed over and not yet renamed, in order
    std::vector<std::string> messages_;
    int working_ = 0;                          // writers busy outside the lock
    size_t bytes_ahead_ = 0;                   // of the files not yet written
    bool stop_ = false, failed_ = false;
    std::vector<std::thread> writers_;
};

} // namespace varno
