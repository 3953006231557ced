#pragma once
#include "core/tellux.h"

namespace tellux {

// Finds the year directories on cdrom_drive (asks for another drive until
// found) and clears the selection. 0 at start-up, 1 from the preferences.
void check_data_volume(Tellux& t, int called_from_preferences);

// The data volume is never written, whatever kind of drive holds it (a
// copy of the CD on a hard disk as much as the CD-ROM itself): the drive in
// cdrom_drive is write-protected for the rest of the run, so that a save
// aimed at it fails as on a write-protected disk. Called wherever the volume
// was found or read from.
void protect_data_volume(Tellux& t);

// The CD-ROM's volume label; with it the fixed year list applies.
extern const char* const kVolumeLabel;   // "VOROVI1"

} // namespace tellux
