// The data volume as varno reads it: one small face over the PC's DOS drive
// layer, so that a volume on another medium (an image, a drive) is one more
// drive back end and no command changes. varno never writes the volume: the
// drive is a read-only CD-ROM drive to DOS.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pc {
class Machine;
}

namespace varno {

// A file of the volume open for reading, piece by piece.
class VolumeFile {
public:
    virtual ~VolumeFile() = default;
    virtual int64_t size() const = 0;
    // Up to n bytes from where the last read ended: how many (0 at the
    // end), or -1 with *error saying why.
    virtual long read(void* into, long n, std::string* error) = 0;
};

class Volume {
public:
    virtual ~Volume() = default;

    // What the user named on the command line (for messages).
    virtual const std::string& source() const = 0;
    // The volume label, empty when the volume has none.
    virtual std::string label() = 0;
    // Years of the MAG<year> directories, ascending.
    virtual std::vector<int> years() = 0;
    // Observatory directories of a year, upper case, ascending.
    virtual std::vector<std::string> observatories(int year) = 0;
    // The file of an observatory-year named without regard to case, as
    // stored ("BOU89MAR.bin"); nullopt when there is none.
    virtual std::optional<std::string> find_file(int year, const std::string& obs, const std::string& name) = 0;
    // The whole file, or nullopt with *error saying why.
    virtual std::optional<std::vector<uint8_t>> read_file(int year, const std::string& obs, const std::string& name,
                                                          std::string* error) = 0;
    // The file open for reading in pieces, or nullptr with *error saying why.
    virtual std::unique_ptr<VolumeFile> open_file(int year, const std::string& obs, const std::string& name,
                                                  std::string* error) = 0;
    // "MAG1989/BOU/BOU89MAR.bin": the file's place in the volume, for
    // messages (printable: a stored name's other bytes as \xHH).
    virtual std::string place(int year, const std::string& obs, const std::string& name) = 0;

    // What was wrong with the disc when it was mounted (a CD image or device
    // that is damaged: the parts left out), one line each naming the image;
    // empty for a directory.
    virtual std::vector<std::string> disc_problems() = 0;

    // The PC the volume is mounted on (drive L:), for what draws on it.
    virtual pc::Machine& machine() = 0;
    // The volume's drive letter on that PC.
    static constexpr char kDrive = 'L';
};

// Opens a volume: a directory holding the MAG<year> directories, or the CD
// itself (an ISO 9660 image, a cue sheet with its .bin, a CD device). nullptr
// with *error naming the argument when it is none.
std::unique_ptr<Volume> open_volume(const std::string& path, std::string* error);

} // namespace varno
