// The volume as a CD image: an ISO 9660 file system (level 1, plain names
// as on a CD of the time: "BOU89JAN.BIN;1") holding a directory tree as it
// stands, with the disc's volume identifier.
#pragma once
#include <string>

namespace volgen {

// Writes the tree under dir into the image file iso (through a temporary
// name beside it, so that a failed run leaves no half image). The same tree
// gives the same bytes. Without version_numbers the names have no ";1", as
// some discs were made. False with a message in *error.
bool write_iso_image(const std::string& dir, const std::string& iso, const std::string& volume_id,
                     std::string* error, bool version_numbers = true);

} // namespace volgen
