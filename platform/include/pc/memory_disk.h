// A disk held in memory, for a drive with no host directory behind it
// (DriveConfig::memory): whoever sets up the PC puts the files (a test, a
// fuzzing harness), and every machine made with that configuration sees
// the disk as it is then, and changes it as DOS does on any drive. Names
// are kept as DOS keeps them (8.3, one entry to a name whatever its case),
// in the order they were made, as a FAT directory lists them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class MemoryDisk {
public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    struct Node {
        std::string name;   // a DOS name
        bool directory = false;
        std::vector<std::shared_ptr<Node>> children;   // in the order made

        // A file's bytes: ones given to put_file are shared and never
        // changed; the first change through DOS takes a copy.
        const std::vector<uint8_t>& bytes() const { return shared ? *shared : own; }
        std::vector<uint8_t>& changed_bytes();
        Bytes shared;
        std::vector<uint8_t> own;
    };

    MemoryDisk();

    // A file at path ("MAG1989/BOU/BOU89JAN.BIN", '/' or '\' between the
    // names), with the directories above it; a file of that name (in any
    // case) gets the bytes instead. Each name is kept as DOS keeps it
    // ("REPORTFORJAN.TEXT" is REPORTFO.TEX). False, with nothing changed
    // below what was there, when a name is none DOS can hold or a file
    // stands where a directory must (or the other way round).
    bool put_file(std::string_view path, Bytes bytes);
    bool put_file(std::string_view path, std::vector<uint8_t> bytes);
    bool put_directory(std::string_view path);
    // Everything goes; the root stays.
    void clear();

    // The node at path (names matched as DOS does), or nullptr.
    const Node* find(std::string_view path) const;
    const std::shared_ptr<Node>& root() const { return root_; }
    // The bytes of all its files.
    int64_t used_bytes() const;

private:
    Node* place(std::string_view path, bool directory);
    std::shared_ptr<Node> root_;
};

} // namespace pc
