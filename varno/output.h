// Where export and plot put their files: a directory, or standard output
// ("-"). A file is written under a temporary name beside its final one and
// renamed when complete, so an interrupted run leaves no half file under the
// final name; an existing file is replaced only when asked (--force).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "varno/io.h"

namespace varno {

class Output {
public:
    // dir "-" is standard output. A directory that does not exist yet is made.
    Output(Io& io, std::string dir, bool force);

    bool to_stdout() const { return dir_ == "-"; }
    // The path a file of that name gets ("-" on standard output).
    std::string path_of(const std::string& name) const;

    // Files of these names may be written: false (each told on standard
    // error) when one exists and --force was not given, or the directory
    // cannot be made.
    bool can_write(const std::vector<std::string>& names);

    // Writes a file whole; false, told on standard error, when it failed
    // (nothing stays under the final name then).
    bool put(const std::string& name, const std::string& bytes);

    // A file that another writer makes on a host path (a PNG): `write` is
    // given the temporary path and says whether it succeeded.
    static bool put_file(Io& io, const std::string& final_path, bool force,
                         const std::function<bool(const std::string& temp_path)>& write);

private:
    Io& io_;
    std::string dir_;
    bool force_;
    bool dir_ready_ = false;
};

} // namespace varno
