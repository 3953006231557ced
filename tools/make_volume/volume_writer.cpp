#include "make_volume/volume_writer.h"

namespace volgen {

bool write_volume(const VolumeSpec&, std::string* error) {
    if (error) *error = "not written yet";
    return false;
}

} // namespace volgen
