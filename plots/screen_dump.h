// Raster dumps of the graphics page to the printer: an Epson-compatible
// 8-pin dot-matrix printer (landscape, 120 dpi) or an HP LaserJet III
// (75 dpi). Each reads the active page pixel by pixel; a pixel prints when
// its colour is neither 0 nor `background`.
#pragma once
#include <cstdint>

#include "core/tellux.h"

namespace tellux {

// BIOS printer service on port 0 (LPT1).
int printer_port_ready(Tellux& t);               // the not-busy bit of the status, 0 or 0x80
int printer_port_send(Tellux& t, uint8_t byte);  // waits until ready; the status byte of the call

// Any key after a band cancels (the key is taken); returns once the page is out.
void dump_screen_epson(Tellux& t, int first_row, int last_row, int background);
// Rows first_row .. last_row - 1; no cancel key.
void dump_screen_laserjet(Tellux& t, int first_row, int last_row, int background);

} // namespace tellux
