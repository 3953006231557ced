// A disk in memory and the drive on it: what a host directory answers, the
// same failures in the same order, over a tree of nodes.
#include "memory_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "dos_names.h"

namespace pc {

namespace {

using Node = MemoryDisk::Node;

// The names of a path as DOS keeps them; false when one is none it can hold.
bool disk_names(std::string_view path, std::vector<std::string>& names) {
    names.clear();
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/' && path[i] != '\\') {
            part += path[i];
            continue;
        }
        if (part.empty()) continue;
        const std::string name = dos_short_name(part);
        if (name.empty() || name[0] == '.') return false;
        names.push_back(name);
        part.clear();
    }
    return true;
}

std::shared_ptr<Node> child_named(const Node& dir, const std::string& name) {
    for (const auto& child : dir.children)
        if (same_name_ignoring_case(child->name, name)) return child;
    return nullptr;
}

int64_t bytes_below(const Node& node) {
    int64_t n = node.directory ? 0 : int64_t(node.bytes().size());
    for (const auto& child : node.children) n += bytes_below(*child);
    return n;
}

// A search's directory as FindData keeps it: its names between backslashes.
std::string joined(const DosNames& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : "\\") + name;
    return out;
}

DosNames split(const std::string& joined_names) {
    DosNames names;
    size_t start = 0;
    while (start < joined_names.size()) {
        const size_t end = std::min(joined_names.find('\\', start), joined_names.size());
        names.push_back(joined_names.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// An open file: its node, so a file removed while open still reads, as on
// the host.
class MemoryFile final : public DriveFile {
public:
    MemoryFile(MemoryDrive& drive, std::shared_ptr<Node> node, bool writes)
        : drive_(drive), node_(std::move(node)), writes_(writes) {}

    long read(void* buf, long n, Fault&) override {
        const std::vector<uint8_t>& bytes = node_->bytes();
        if (n <= 0 || pos_ >= int64_t(bytes.size())) return 0;
        const size_t take = std::min(size_t(n), bytes.size() - size_t(pos_));
        std::memcpy(buf, bytes.data() + pos_, take);
        pos_ += int64_t(take);
        return long(take);
    }

    // What fits under the capacity; a gap left by a seek past the end fills
    // with zeros and counts too.
    long write(const void* buf, long n, bool at_end, Fault& fault) override {
        if (protected_) return failed(fault, DosError::write_protected);
        const int64_t size = int64_t(node_->bytes().size());
        if (at_end) pos_ = size;
        int64_t allowed = n;
        if (const int64_t growth = pos_ + n - size; growth > 0) {
            const int64_t room = drive_.room();
            if (growth > room) allowed = std::max<int64_t>(0, size + room - pos_);
        }
        if (allowed > 0) {
            std::vector<uint8_t>& bytes = node_->changed_bytes();
            if (pos_ + allowed > int64_t(bytes.size())) bytes.resize(size_t(pos_ + allowed));
            std::memcpy(bytes.data() + pos_, buf, size_t(allowed));
            pos_ += allowed;
        }
        if (allowed < n) failed(fault, DosError::disk_full);
        return long(allowed);
    }

    long set_end(Fault& fault) override {
        if (drive_.read_only()) return failed(fault, DosError::access_denied);
        if (protected_) return failed(fault, DosError::write_protected);
        const int64_t size = int64_t(node_->bytes().size());
        if (pos_ > size && pos_ - size > drive_.room()) return failed(fault, DosError::disk_full);
        node_->changed_bytes().resize(size_t(pos_));
        return 0;
    }

    long seek(long offset, int whence, Fault& fault) override {
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return failed(fault, DosError::other, EINVAL);
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? pos_ : int64_t(node_->bytes().size());
        const int64_t pos = base + offset;
        if (pos < 0 || pos > std::numeric_limits<long>::max()) return failed(fault, DosError::other, EINVAL);
        pos_ = pos;
        return long(pos);
    }

    void protection_changed() override {
        if (writes_ && drive_.write_protected()) protected_ = true;
    }

private:
    MemoryDrive& drive_;
    std::shared_ptr<Node> node_;
    bool writes_;
    bool protected_ = false;   // the drive was write-protected since the file was opened
    int64_t pos_ = 0;
};

} // namespace

std::vector<uint8_t>& MemoryDisk::Node::changed_bytes() {
    if (shared) {
        own = *shared;
        shared.reset();
    }
    return own;
}

MemoryDisk::MemoryDisk() : root_(std::make_shared<Node>()) { root_->directory = true; }

// Every name is looked at before anything is made: a conflict can only be
// with what was there, so a refused path changes nothing.
Node* MemoryDisk::place(std::string_view path, bool directory) {
    std::vector<std::string> names;
    if (!disk_names(path, names)) return nullptr;
    Node* dir = root_.get();
    for (size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        std::shared_ptr<Node> node = child_named(*dir, names[i]);
        if (!node) {
            node = std::make_shared<Node>();
            node->name = names[i];
            node->directory = !last || directory;
            dir->children.push_back(node);
        } else if (node->directory != (!last || directory)) {
            return nullptr;
        }
        dir = node.get();
    }
    return dir;
}

bool MemoryDisk::put_file(std::string_view path, Bytes bytes) {
    Node* node = place(path, false);
    if (!node || node == root_.get()) return false;
    node->own.clear();
    node->shared = bytes ? std::move(bytes) : std::make_shared<const std::vector<uint8_t>>();
    return true;
}

bool MemoryDisk::put_file(std::string_view path, std::vector<uint8_t> bytes) {
    Node* node = place(path, false);
    if (!node || node == root_.get()) return false;
    node->shared.reset();
    node->own = std::move(bytes);
    return true;
}

bool MemoryDisk::put_directory(std::string_view path) { return place(path, true) != nullptr; }

void MemoryDisk::clear() { root_->children.clear(); }

const Node* MemoryDisk::find(std::string_view path) const {
    std::vector<std::string> names;
    if (!disk_names(path, names)) return nullptr;
    const Node* node = root_.get();
    for (const std::string& name : names) {
        if (!node->directory) return nullptr;
        node = child_named(*node, name).get();
        if (!node) return nullptr;
    }
    return node;
}

int64_t MemoryDisk::used_bytes() const { return bytes_below(*root_); }

MemoryDrive::MemoryDrive(DriveConfig config) : Drive(std::move(config)), disk_(config_.memory) {
    if (!disk_) disk_ = config_.memory = std::make_shared<MemoryDisk>();
    config_.host_dir.clear();
}

int64_t MemoryDrive::room() const {
    if (config_.size_bytes < 0) return std::numeric_limits<int64_t>::max();
    return std::max<int64_t>(0, config_.size_bytes - disk_->used_bytes());
}

std::shared_ptr<Node> MemoryDrive::lookup(const DosNames& names) const {
    std::shared_ptr<Node> node = disk_->root();
    for (const std::string& name : names) {
        if (!node->directory) return nullptr;
        node = child_named(*node, name);
        if (!node) return nullptr;
    }
    return node;
}

std::unique_ptr<DriveFile> MemoryDrive::open(const DosNames& names, int flags, bool handle_free, Fault& fault) {
    int access = flags & open_flag::read_write;
    if (access == 0) access = open_flag::read;
    const bool writes = (access & open_flag::write) || (flags & (open_flag::create | open_flag::truncate));
    auto refuse = [&](DosError error) -> std::unique_ptr<DriveFile> {
        failed(fault, error);
        return nullptr;
    };
    if (writes && protected_) return refuse(DosError::write_protected);
    if (names.empty()) return refuse(DosError::access_denied);   // the root is no file
    const std::shared_ptr<Node> dir = lookup(DosNames(names.begin(), names.end() - 1));
    if (!dir || !dir->directory) return refuse(DosError::path_not_found);
    std::shared_ptr<Node> node = child_named(*dir, names.back());
    if (node && node->directory) return refuse(DosError::access_denied);
    if (node && (flags & open_flag::create) && (flags & open_flag::exclusive)) return refuse(DosError::exists);
    if (!handle_free) return refuse(DosError::too_many_open);
    if (!node) {
        if (!(flags & open_flag::create)) return refuse(DosError::file_not_found);
        node = std::make_shared<Node>();
        node->name = names.back();
        dir->children.push_back(node);
    } else if (flags & open_flag::truncate) {
        node->shared.reset();
        node->own.clear();
    }
    return std::make_unique<MemoryFile>(*this, std::move(node), writes);
}

bool MemoryDrive::is_file(const DosNames& names) {
    const std::shared_ptr<Node> node = lookup(names);
    return node && !node->directory;
}

int MemoryDrive::remove(const DosNames& names, Fault& fault) {
    if (protected_) return failed(fault, DosError::write_protected);
    if (names.empty()) return failed(fault, DosError::access_denied);
    const std::shared_ptr<Node> dir = lookup(DosNames(names.begin(), names.end() - 1));
    if (!dir || !dir->directory) return failed(fault, DosError::path_not_found);
    const std::shared_ptr<Node> node = child_named(*dir, names.back());
    if (!node) return failed(fault, DosError::file_not_found);
    if (node->directory) return failed(fault, DosError::access_denied);
    std::erase(dir->children, node);
    return 0;
}

// A file keeps its place in its directory; moved, it comes last in the other.
int MemoryDrive::rename(const DosNames& from, const DosNames& to, Fault& fault) {
    if (protected_) return failed(fault, DosError::write_protected);
    if (from.empty() || to.empty()) return failed(fault, DosError::access_denied);
    const std::shared_ptr<Node> from_dir = lookup(DosNames(from.begin(), from.end() - 1));
    if (!from_dir || !from_dir->directory) return failed(fault, DosError::path_not_found);
    const std::shared_ptr<Node> node = child_named(*from_dir, from.back());
    if (!node) return failed(fault, DosError::file_not_found);
    if (node->directory) return failed(fault, DosError::access_denied);
    const std::shared_ptr<Node> to_dir = lookup(DosNames(to.begin(), to.end() - 1));
    if (to_dir && to_dir->directory && child_named(*to_dir, to.back())) return failed(fault, DosError::access_denied);
    if (!to_dir || !to_dir->directory) return failed(fault, DosError::path_not_found);
    node->name = to.back();
    if (to_dir != from_dir) {
        std::erase(from_dir->children, node);
        to_dir->children.push_back(node);
    }
    return 0;
}

int MemoryDrive::find_first(const DosNames& dir_names, const std::string& pattern, FindData& data, Fault& fault) {
    const std::shared_ptr<Node> dir = lookup(dir_names);
    if (!dir || !dir->directory) return failed(fault, DosError::path_not_found);
    data.dir = joined(dir_names);
    for (const auto& child : dir->children)
        if (dos_wildcard_match(pattern, child->name)) data.pending.push_back(child->name);
    return 0;
}

// An entry removed since the search began is passed over.
bool MemoryDrive::next_entry(FindData& data) {
    const std::shared_ptr<Node> dir = lookup(split(data.dir));
    if (!dir || !dir->directory) return false;
    while (!data.pending.empty()) {
        const std::string name = data.pending.front();
        data.pending.erase(data.pending.begin());
        std::shared_ptr<Node> node;
        for (const auto& child : dir->children)
            if (child->name == name) node = child;
        if (!node || (node->directory && !(data.want & attr::directory))) continue;
        data.name = name;
        data.attributes = uint8_t((node->directory ? attr::directory : attr::archive) | (read_only() ? attr::read_only : 0));
        data.size = node->directory ? 0 : int64_t(node->bytes().size());
        return true;
    }
    return false;
}

// Without a capacity the disk has as much room as DOS can tell.
int MemoryDrive::disk_free(DiskFree& out, Fault&) {
    constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
    const int64_t used = disk_->used_bytes();
    const int64_t total = config_.size_bytes >= 0 ? std::min(config_.size_bytes, kMax) : kMax;
    out.bytes_per_sector = 1;
    out.sectors_per_cluster = 1;
    out.free_clusters = uint32_t(std::clamp<int64_t>(config_.size_bytes >= 0 ? config_.size_bytes - used : kMax - used, 0, total));
    out.total_clusters = uint32_t(total);
    return 0;
}

std::string MemoryDrive::host_path(const DosNames&, Fault& fault) {
    failed(fault, DosError::path_not_found);
    return {};
}

} // namespace pc
