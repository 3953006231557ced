// A CD as a drive, read through libcdio (sectors of cue/bin images and CD
// devices) and libiso9660 (the ISO 9660 file system, and plain .iso files),
// and the DOS services on it: the same rules as on a host directory (names
// by dos_names, matched without regard to case, DOS wildcards, text
// handles, above the drive), over the disc's tree and extents.
#include "disc_drive.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cdio/bytesex.h>
#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>

#include "cue_sheet.h"
#include "dos_names.h"

namespace pc {

namespace {
// The most a directory of the disc may take: a real one takes a few
// sectors, and the library would set aside whatever a damaged record claims.
constexpr uint32_t kMaxDirectoryBytes = 4u << 20;
constexpr size_t kMaxNodes = 200000;
constexpr size_t kMaxProblems = 20;
constexpr uint32_t kReadAheadSectors = 32;
constexpr uint64_t kMaxCueSheetBytes = 1u << 20;
constexpr uint32_t kSystemAreaSectors = 16;

// libcdio talks on standard error, over the screen; its last word is kept
// for the message instead.
std::string g_library_said;
void keep_library_message(cdio_log_level_t level, const char message[]) {
    if (level >= CDIO_LOG_WARN && message) g_library_said = message;
}
struct QuietLibrary {
    cdio_log_handler_t before;
    QuietLibrary() : before(cdio_log_set_handler(keep_library_message)) { g_library_said.clear(); }
    ~QuietLibrary() { cdio_log_set_handler(before); }
};

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

std::string extension_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return lower(path.substr(dot + 1));
}

// "BOU89JAN.BIN;1" is BOU89JAN.BIN; "README.;1" is README.
std::string dos_name_of(const std::string& disc_name) {
    std::string name = disc_name;
    if (const size_t semicolon = name.find(';'); semicolon != std::string::npos) name.resize(semicolon);
    while (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A name from the disc as a message can show it.
std::string printable(const std::string& name) {
    std::string out;
    for (char c : name) out += (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F) ? '?' : c;
    return out;
}

// The track file a cue sheet names: relative to the sheet's directory
// unless absolute; a name in another case than the file's (a sheet made
// where case does not count) is found without regard to it. Empty with
// `why` when there is no such file.
std::string track_file_of(const std::string& sheet, const std::string& name, std::string& why) {
    const size_t slash = sheet.find_last_of('/');
    const std::string path = name[0] == '/' ? name : (slash == std::string::npos ? "" : sheet.substr(0, slash + 1)) + name;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const size_t last = path.find_last_of('/');
        const std::string dir = last == std::string::npos ? "." : last == 0 ? "/" : path.substr(0, last);
        const std::string base = path.substr(last == std::string::npos ? 0 : last + 1);
        std::string match;
        int matches = 0;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (upper(e->d_name) == upper(base)) match = e->d_name, ++matches;
            ::closedir(d);
        }
        if (matches != 1) {
            why = "its track file " + printable(name) + " is missing";
            return {};
        }
        return (last == std::string::npos ? "" : path.substr(0, last + 1)) + match;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "its track file " + printable(name) + " is no regular file";
        return {};
    }
    return path;
}

uint32_t sectors_for(uint32_t bytes) { return uint32_t((uint64_t(bytes) + DiscDrive::kSectorBytes - 1) / DiscDrive::kSectorBytes); }
} // namespace

struct DiscDrive::Source {
    iso9660_t* iso = nullptr;   // a plain image file
    CdIo_t* cdio = nullptr;     // a device, or an image of another kind (.toc, .nrg)
    int track_fd = -1;          // the track file of a cue sheet
    CueTrack track;
    ~Source() {
        if (iso) iso9660_close(iso);
        if (cdio) cdio_destroy(cdio);
        if (track_fd >= 0) ::close(track_fd);
    }
};

DiscDrive::~DiscDrive() = default;

DiscDrive::DiscDrive(DriveConfig config) : Drive(std::move(config)) {
    config_.media = Media::cdrom;
    config_.host_dir.clear();
}

// Each disc is mounted once: its tree read, its damage told.
std::unique_ptr<DiscDrive> DiscDrive::mount(DriveConfig config, std::vector<std::string>& problems) {
    std::unique_ptr<DiscDrive> drive(new DiscDrive(std::move(config)));
    if (drive->load(problems)) {
        if (drive->config_.label.empty()) drive->config_.label = drive->volume_id_;
    } else {
        drive->nodes_.clear();
        drive->src_.reset();
    }
    return drive;
}

bool DiscDrive::load(std::vector<std::string>& problems) {
    const std::string source = config_.disc;
    QuietLibrary quiet;
    auto say = [&](const std::string& what) {
        std::string text = source + ": " + what;
        if (!g_library_said.empty()) {
            std::string said = g_library_said;
            while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
            text += " (libcdio: " + said + ")";
        }
        problems.push_back(text);
    };
    struct stat st;
    if (::stat(source.c_str(), &st) != 0) {
        problems.push_back(source + ": no such image file or CD device");
        return false;
    }
    source_ = source;
    src_ = std::make_unique<Source>();
    Source& src = *src_;
    const std::string ext = extension_of(source);
    uint64_t image_bytes = uint64_t(st.st_size);
    if (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode)) {
        src.cdio = cdio_open(source.c_str(), DRIVER_DEVICE);
        if (src.cdio && !iso9660_fs_read_superblock(src.cdio, ISO_EXTENSION_NONE)) {
            cdio_destroy(src.cdio);
            src.cdio = nullptr;
        }
        // A block device that is no CD drive may still hold a disc's bytes
        // (a loop device, a stick written from an image).
        if (!src.cdio && S_ISBLK(st.st_mode)) {
            const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
            const off_t end = fd >= 0 ? ::lseek(fd, 0, SEEK_END) : -1;
            if (fd >= 0) ::close(fd);
            image_bytes = end > 0 ? uint64_t(end) : 0;
            if (image_bytes >= 18 * uint64_t(kSectorBytes)) src.iso = iso9660_open_ext(source.c_str(), ISO_EXTENSION_NONE);
        }
        if (!src.cdio && !src.iso) {
            say("no disc in the drive, no CD drive, or no ISO 9660 file system on the disc");
            return false;
        }
    } else if (!S_ISREG(st.st_mode)) {
        problems.push_back(source + ": neither an image file nor a CD device");
        return false;
    } else if (ext == "cue") {
        // Read here, not by libcdio: it takes its sectors from SHEET.bin
        // beside the sheet whatever the FILE line names.
        std::string why;
        if (!open_cue_sheet(source, uint64_t(st.st_size), why)) {
            problems.push_back(source + ": bad cue sheet: " + why);
            return false;
        }
    } else if (ext == "toc" || ext == "nrg") {
        src.cdio = cdio_open(source.c_str(), DRIVER_UNKNOWN);
        if (!src.cdio) {
            say("not a disc image that libcdio reads");
            return false;
        }
    } else {
        // The volume descriptors take sectors 16 and 17 at least.
        if (uint64_t(st.st_size) < 18 * uint64_t(kSectorBytes)) {
            problems.push_back(source + ": not an ISO 9660 image: too short to hold its volume descriptors (" +
                               std::to_string(st.st_size) + " bytes)");
            return false;
        }
        src.iso = iso9660_open_ext(source.c_str(), ISO_EXTENSION_NONE);
        if (!src.iso) {
            say("not an ISO 9660 image: no volume descriptor at sector 16");
            return false;
        }
    }

    iso9660_pvd_t pvd;
    if (src.iso) {
        sectors_ = uint32_t(std::min<uint64_t>(image_bytes / kSectorBytes, UINT32_MAX));
        if (!iso9660_ifs_read_pvd(src.iso, &pvd)) {
            say("not an ISO 9660 image: no primary volume descriptor");
            return false;
        }
    } else if (src.track_fd >= 0) {
        // The primary volume descriptor at sector 16 of the track.
        static_assert(sizeof pvd == kSectorBytes);
        if (sectors_ < 17 || !read_sectors(16, 1, reinterpret_cast<uint8_t*>(&pvd)) ||
            from_711(pvd.type) != ISO_VD_PRIMARY || std::memcmp(pvd.id, ISO_STANDARD_ID, 5) != 0) {
            problems.push_back(source + ": no ISO 9660 file system on the disc (its track file " + printable(src.track.file) +
                               " holds no primary volume descriptor at sector 16)");
            return false;
        }
    } else {
        if (!iso9660_fs_read_superblock(src.cdio, ISO_EXTENSION_NONE) || !iso9660_fs_read_pvd(src.cdio, &pvd)) {
            say("no ISO 9660 file system on the disc");
            return false;
        }
        const lsn_t end = cdio_get_disc_last_lsn(src.cdio);
        sectors_ = end > 0 ? uint32_t(end) : 0;
    }
    char* id = iso9660_get_volume_id(&pvd);
    volume_id_ = trimmed(id);
    std::free(id);
    scan(pvd.root_directory_record, problems);
    return true;
}

// The whole tree, once, each directory read by its extent: a directory is
// read only when its extent lies on the disc and no other directory has it
// (so a loop ends), and a file is kept only when its extent lies on the
// disc: the drive then simply has no such file, and every later read stays
// inside the image. The records are libiso9660's (iso9660_dir_t and its
// accessors); what is checked here is that each lies inside its sector.
// (libiso9660's own walk by path, iso9660_*_readdir, takes any damaged
// record of a directory on the way for a good one and crashes on it.)
void DiscDrive::scan(const iso9660_dir_t& root_record, std::vector<std::string>& problems) {
    const size_t problems_before = problems.size();
    size_t untold = 0;
    auto problem = [&](const std::string& path, const std::string& what) {
        if (problems.size() - problems_before < kMaxProblems)
            problems.push_back(source_ + ": " + (path.empty() ? "/" : path) + ": " + what);
        else
            ++untold;
    };
    nodes_.assign(1, Node{});
    nodes_[0].directory = true;
    nodes_[0].first_sector = uint32_t(from_733(root_record.extent));
    nodes_[0].size = uint32_t(from_733(root_record.size));

    std::set<uint32_t> directories_seen;
    std::vector<bool> listed{false};
    struct Pending {
        int node;
        std::string path;   // "/MAG1989/BOU"
    };
    std::vector<Pending> pending{{kRoot, ""}};
    auto extent_fits = [&](uint32_t first, uint32_t bytes) {
        return uint64_t(first) + sectors_for(bytes) <= sectors_;
    };
    std::vector<uint8_t> sectors;
    bool full = false;
    while (!pending.empty() && !full) {
        const Pending dir = pending.back();
        pending.pop_back();
        const uint32_t first = nodes_[size_t(dir.node)].first_sector;
        const uint32_t bytes = nodes_[size_t(dir.node)].size;
        const std::string what = dir.path.empty() ? "the root directory" : "the directory";
        if (!extent_fits(first, bytes)) {
            problem(dir.path, what + " lies beyond the end of the image (sector " + std::to_string(first) + " of " +
                                  std::to_string(sectors_) + ")");
            continue;
        }
        // The first 16 sectors are the disc's system area, before its
        // volume descriptors: no directory is there, and one that points
        // there would read as empty.
        if (first < kSystemAreaSectors) {
            problem(dir.path, what + " points at sector " + std::to_string(first) +
                                  ", in the system area before the volume descriptors, where no directory can be");
            continue;
        }
        if (bytes > kMaxDirectoryBytes) {
            problem(dir.path, what + " claims " + std::to_string(bytes) + " bytes");
            continue;
        }
        if (!directories_seen.insert(first).second) {
            problem(dir.path, what + " is one already seen (a loop of directories)");
            continue;
        }
        const uint32_t count = sectors_for(bytes);
        sectors.resize(size_t(count) * kSectorBytes);
        if (count && !read_sectors(first, count, sectors.data())) {
            problem(dir.path, what + " cannot be read");
            continue;
        }
        listed[size_t(dir.node)] = true;
        // The directory's entries as DOS shall see them, in the disc's order.
        struct Entry {
            Node node;
            std::string disc_name;   // without the version
            bool exact;              // already a DOS name, not cut to one
        };
        std::vector<Entry> entries;
        bool self_and_parent = true;   // the first two records are "." and ".."
        int record_index = 0;
        for (size_t at = 0; at < bytes;) {
            const size_t sector_end = std::min<size_t>((at / kSectorBytes + 1) * kSectorBytes, bytes);
            const auto* record = reinterpret_cast<const iso9660_dir_t*>(sectors.data() + at);
            const size_t length = iso9660_get_dir_len(record);
            if (length == 0) {   // the rest of this sector is unused
                at = sector_end;
                continue;
            }
            const size_t name_length = length >= sizeof(iso9660_dir_t) ? from_711(record->filename.len) : 0;
            // The name begins right after the record's fixed part.
            if (length < sizeof(iso9660_dir_t) || at + length > sector_end || name_length == 0 ||
                sizeof(iso9660_dir_t) + name_length > length) {
                problem(dir.path, "a damaged directory record (byte " + std::to_string(at) + " of the directory)");
                at = sector_end;
                continue;
            }
            at += length;
            ++record_index;
            const std::string disc_name(record->filename.str + 1, name_length);
            if (self_and_parent && record_index <= 2 && name_length == 1 && uint8_t(disc_name[0]) <= 1) continue;
            self_and_parent = false;
            if (record->file_flags & ISO_ASSOCIATED) continue;   // no file of its own
            Entry e{Node{}, dos_name_of(disc_name), false};
            Node& node = e.node;
            node.directory = (record->file_flags & ISO_DIRECTORY) != 0;
            node.hidden = (record->file_flags & ISO_EXISTENCE) != 0;
            node.first_sector = uint32_t(from_733(record->extent));
            node.size = uint32_t(from_733(record->size));
            const std::string shown = dir.path + "/" + printable(e.disc_name);
            if (e.disc_name.empty() || e.disc_name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
                problem(dir.path + "/" + printable(disc_name), "a name no file system allows");
                continue;
            }
            // A longer name is known by what DOS keeps of it, as DOS keeps
            // any name it is given: the search and the open then agree.
            node.name = dos_short_name(e.disc_name);
            if (node.name.empty() || node.name[0] == '.') {
                problem(shown, "a name DOS cannot hold, left out");
                continue;
            }
            e.exact = node.name == e.disc_name;
            const std::string path = dir.path + "/" + node.name;
            if (!node.directory && (record->file_flags & ISO_MULTIEXTENT || from_711(record->file_unit_size) != 0)) {
                problem(path, "a file in pieces (multi-extent or interleaved), left out");
                continue;
            }
            if (!node.directory && !extent_fits(node.first_sector, node.size)) {
                problem(path, "the file lies beyond the end of the image (sectors " + std::to_string(node.first_sector) +
                                  " to " + std::to_string(uint64_t(node.first_sector) + sectors_for(node.size)) +
                                  " of " + std::to_string(sectors_) + ")");
                continue;
            }
            entries.push_back(std::move(e));
        }
        // One entry to a DOS name, whatever the case: a name that is one
        // already before any cut to it, else the first in the directory.
        std::set<std::string> names;
        std::vector<bool> kept(entries.size());
        for (bool exact : {true, false})
            for (size_t i = 0; i < entries.size(); ++i) {
                const Entry& e = entries[i];
                if (e.exact != exact) continue;
                kept[i] = names.insert(upper(e.node.name)).second;
                if (kept[i]) continue;
                if (exact)
                    problem(dir.path + "/" + e.node.name, "the name appears twice in its directory");
                else
                    problem(dir.path + "/" + printable(e.disc_name),
                            "a name longer than 8.3 whose DOS name " + printable(e.node.name) +
                                " another entry has, left out");
            }
        std::vector<int> children;
        for (size_t i = 0; i < entries.size() && !full; ++i) {
            if (!kept[i]) continue;
            if (nodes_.size() >= kMaxNodes) {
                problem(dir.path, "more than " + std::to_string(kMaxNodes) + " entries on the disc; the rest is left out");
                full = true;
                break;
            }
            children.push_back(int(nodes_.size()));
            if (entries[i].node.directory) pending.push_back({int(nodes_.size()), dir.path + "/" + entries[i].node.name});
            nodes_.push_back(std::move(entries[i].node));
            listed.push_back(false);
        }
        nodes_[size_t(dir.node)].children = std::move(children);
    }
    // A directory that could not be read (or repeats one read already) is
    // no directory of the drive.
    for (Node& dir : nodes_) {
        if (!dir.directory) continue;
        std::vector<int> good;
        for (int child : dir.children)
            if (!nodes_[size_t(child)].directory || listed[size_t(child)]) good.push_back(child);
        dir.children = std::move(good);
    }
    if (untold) problems.push_back(source_ + ": and " + std::to_string(untold) + " more problems");
}

bool DiscDrive::open_cue_sheet(const std::string& sheet, uint64_t sheet_bytes, std::string& why) {
    // A cue sheet is a few lines; anything far larger is something else.
    if (sheet_bytes > kMaxCueSheetBytes) {
        why = "too large for a cue sheet (" + std::to_string(sheet_bytes) + " bytes)";
        return false;
    }
    std::string text;
    const int fd = ::open(sheet.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && text.size() <= kMaxCueSheetBytes;) text.append(buf, size_t(n));
    ::close(fd);
    CueTrack& track = src_->track;
    if (!read_cue_sheet(text, track, why)) return false;
    const std::string file = track_file_of(sheet, track.file, why);
    if (file.empty()) return false;
    src_->track_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (src_->track_fd < 0 || ::fstat(src_->track_fd, &st) != 0) {
        why = "its track file " + printable(track.file) + " cannot be read: " + std::strerror(errno);
        return false;
    }
    const uint64_t bytes = uint64_t(st.st_size);
    uint64_t sectors = bytes > track.start_byte ? (bytes - track.start_byte) / track.sector_bytes : 0;
    if (track.max_sectors) sectors = std::min(sectors, track.max_sectors);
    sectors_ = uint32_t(std::min<uint64_t>(sectors, UINT32_MAX));
    return true;
}

bool DiscDrive::read_sectors(uint32_t first, uint32_t count, uint8_t* out) {
    if (src_->track_fd >= 0) {
        const CueTrack& t = src_->track;
        if (uint64_t(first) + count > sectors_) return false;
        std::vector<uint8_t> raw(size_t(count) * t.sector_bytes);
        const off_t at = off_t(t.start_byte + uint64_t(first) * t.sector_bytes);
        for (size_t done = 0; done < raw.size();) {
            const ssize_t got = ::pread(src_->track_fd, raw.data() + done, raw.size() - done, at + off_t(done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += size_t(got);
        }
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(out + size_t(i) * kSectorBytes, raw.data() + size_t(i) * t.sector_bytes + t.data_offset,
                        kSectorBytes);
        return true;
    }
    QuietLibrary quiet;
    if (src_->iso) return iso9660_iso_seek_read(src_->iso, out, lsn_t(first), long(count)) == long(count) * long(kSectorBytes);
    return cdio_read_data_sectors(src_->cdio, out, lsn_t(first), kSectorBytes, count) == DRIVER_OP_SUCCESS;
}

long DiscDrive::read(int file, uint64_t offset, void* buf, long n) {
    const Node& f = nodes_[size_t(file)];
    if (n <= 0 || offset >= f.size) return 0;
    n = long(std::min<uint64_t>(uint64_t(n), f.size - offset));
    auto* out = static_cast<uint8_t*>(buf);
    long done = 0;
    const uint32_t file_sectors = sectors_for(f.size);
    while (done < n) {
        const uint64_t at = offset + uint64_t(done);
        const uint32_t sector = f.first_sector + uint32_t(at / kSectorBytes);
        const uint32_t cached = uint32_t(cache_.size() / kSectorBytes);
        if (cache_.empty() || sector < cached_first_ || sector >= cached_first_ + cached) {
            const uint32_t needed = uint32_t((at % kSectorBytes + uint64_t(n - done) + kSectorBytes - 1) / kSectorBytes);
            const uint32_t left_in_file = f.first_sector + file_sectors - sector;
            const uint32_t count = std::min(left_in_file, std::max(needed, kReadAheadSectors));
            cache_.resize(size_t(count) * kSectorBytes);
            if (!read_sectors(sector, count, cache_.data())) {
                cache_.clear();
                return -1;
            }
            cached_first_ = sector;
        }
        const size_t from = size_t(sector - cached_first_) * kSectorBytes + size_t(at % kSectorBytes);
        const size_t take = std::min(cache_.size() - from, size_t(n - done));
        std::memcpy(out + done, cache_.data() + from, take);
        done += long(take);
    }
    return done;
}

namespace {
// A file on a disc: no descriptor, read by its extent at its own position.
class DiscFile final : public DriveFile {
public:
    DiscFile(DiscDrive& disc, int node) : disc_(disc), node_(node) {}

    // Straight from the file's extent at the position.
    long read(void* buf, long n, Fault& fault) override {
        const long got = disc_.read(node_, uint64_t(pos_), buf, n);
        if (got < 0) return failed(fault, DosError::other, EIO);
        pos_ += got;
        return got;
    }
    long write(const void*, long, bool, Fault& fault) override { return failed(fault, DosError::access_denied); }
    long set_end(Fault& fault) override { return failed(fault, DosError::access_denied); }

    // As on a host file: anywhere from the start on, past the end too (where
    // nothing is read).
    long seek(long offset, int whence, Fault& fault) override {
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return failed(fault, DosError::other, EINVAL);
        const int64_t size = disc_.node(node_).size;
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? pos_ : size;
        const int64_t pos = base + offset;
        if (pos < 0) return failed(fault, DosError::other, EINVAL);
        pos_ = pos;
        return long(pos);
    }

private:
    DiscDrive& disc_;
    int node_;
    int64_t pos_ = 0;
};
} // namespace

int DiscDrive::lookup(const DosNames& names) const {
    if (nodes_.empty()) return -1;
    int node = kRoot;
    for (const std::string& name : names) {
        const Node& dir = nodes_[size_t(node)];
        if (!dir.directory) return -1;
        int match = -1;
        for (int child : dir.children)
            if (same_name_ignoring_case(nodes_[size_t(child)].name, name)) {
                match = child;
                break;
            }
        if (match < 0) return -1;
        node = match;
    }
    return node;
}

// DOS has refused every change already (a CD-ROM drive); the root itself
// is no file.
std::unique_ptr<DriveFile> DiscDrive::open(const DosNames& names, int flags, bool handle_free, Fault& fault) {
    int access = flags & open_flag::read_write;
    if (access == 0) access = open_flag::read;
    if ((access & open_flag::write) || (flags & (open_flag::create | open_flag::truncate))) {
        failed(fault, DosError::access_denied);
        return nullptr;
    }
    if (names.empty()) {
        failed(fault, DosError::access_denied);
        return nullptr;
    }
    const int dir = lookup(DosNames(names.begin(), names.end() - 1));
    if (dir < 0 || !nodes_[size_t(dir)].directory) {
        failed(fault, DosError::path_not_found);
        return nullptr;
    }
    const int node = lookup(names);
    if (node < 0) {
        failed(fault, DosError::file_not_found);
        return nullptr;
    }
    if (nodes_[size_t(node)].directory) {
        failed(fault, DosError::access_denied);
        return nullptr;
    }
    if (!handle_free) {
        failed(fault, DosError::too_many_open);
        return nullptr;
    }
    return std::make_unique<DiscFile>(*this, node);
}

bool DiscDrive::is_file(const DosNames& names) {
    const int node = lookup(names);
    return node >= 0 && !nodes_[size_t(node)].directory;
}

int DiscDrive::remove(const DosNames&, Fault& fault) { return failed(fault, DosError::access_denied); }
int DiscDrive::rename(const DosNames&, const DosNames&, Fault& fault) { return failed(fault, DosError::access_denied); }

std::string DiscDrive::host_path(const DosNames&, Fault& fault) {
    failed(fault, DosError::path_not_found);
    return {};
}

// A CD is full, whatever it holds.
int DiscDrive::disk_free(DiskFree& out, Fault&) {
    out.bytes_per_sector = kSectorBytes;
    out.sectors_per_cluster = 1;
    out.free_clusters = 0;
    out.total_clusters = nodes_.empty() ? 0 : sectors_;
    return 0;
}

// The entries in the order the disc lists them; data.dir is the
// directory's node.
int DiscDrive::find_first(const DosNames& dir_names, const std::string& pattern, FindData& data, Fault& fault) {
    const int dir = lookup(dir_names);
    if (dir < 0 || !nodes_[size_t(dir)].directory) return failed(fault, DosError::path_not_found);
    data.dir = std::to_string(dir);
    for (int child : nodes_[size_t(dir)].children)
        if (dos_wildcard_match(pattern, nodes_[size_t(child)].name)) data.pending.push_back(nodes_[size_t(child)].name);
    return 0;
}

// Everything on a disc is read-only.
bool DiscDrive::next_entry(FindData& data) {
    const int dir = std::atoi(data.dir.c_str());
    if (dir < 0 || size_t(dir) >= nodes_.size()) return false;
    while (!data.pending.empty()) {
        const std::string name = data.pending.front();
        data.pending.erase(data.pending.begin());
        const Node* found = nullptr;
        for (int child : nodes_[size_t(dir)].children)
            if (nodes_[size_t(child)].name == name) found = &nodes_[size_t(child)];
        if (!found) continue;
        if (found->directory && !(data.want & attr::directory)) continue;
        if (found->hidden && !(data.want & attr::hidden)) continue;
        data.name = name;
        data.attributes = uint8_t(attr::read_only | (found->directory ? attr::directory : attr::archive) |
                                  (found->hidden ? attr::hidden : 0));
        data.size = found->directory ? 0 : int64_t(found->size);
        return true;
    }
    return false;
}

} // namespace pc
