#pragma once
#include "core/tellux.h"

namespace tellux {

// Finds the year directories on cdrom_drive (asks for another drive until
// found) and clears the selection. 0 at start-up, 1 from the preferences.
void check_data_volume(Tellux& t, int called_from_preferences);

// The CD-ROM's volume label; with it the fixed year list applies.
extern const char* const kVolumeLabel;   // "VOROVI1"

} // namespace tellux
