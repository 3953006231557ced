// Screen dumps of a plot. Control sequences go through the printer stream
// (PRN), bit-image bytes through the BIOS port; both reach the printer in
// call order.
#include "plots/screen_dump.h"

#include <cstdio>
#include <cstring>

#include "ui/toolkit.h"

namespace tellux {

namespace {

void prn(Tellux& t, const void* bytes, size_t n) { t.pc.dos.stdprn()->write(bytes, 1, n); }
void prn(Tellux& t, const char* s) { prn(t, s, std::strlen(s)); }
void prn_reset(Tellux& t) { prn(t, "\033@"); }

bool ink(Tellux& t, int x, int y, int background) {
    const int colour = t.pc.graphics.get_pixel(x, y);
    return colour != 0 && colour != background;
}

// Eight pixels of a row, the leftmost in bit 7.
uint8_t pixel_byte(Tellux& t, int x0, int y, int background) {
    uint8_t b = 0;
    for (int i = 0; i < 8; ++i)
        if (ink(t, x0 + i, y, background)) b |= uint8_t(0x80 >> i);
    return b;
}

} // namespace

int printer_port_ready(Tellux& t) { return t.pc.printer.port_status() & 0x80; }

int printer_port_send(Tellux& t, uint8_t byte) {
    while (!printer_port_ready(t)) {
    }
    return t.pc.printer.port_send(byte);
}

void dump_screen_epson(Tellux& t, int first_row, int last_row, int background) {
    prn_reset(t);
    const int n = 2 * (last_row - first_row + 1);
    const uint8_t low = uint8_t(n % 256), high = uint8_t(n / 256);
    flush_keys(t);

    // A quarter turn clockwise: each print line is a band of eight screen
    // columns, read from the bottom row up.
    for (int band = 0; band < 80; ++band) {
        static const uint8_t kLineSpacing[] = {27, 51, 24};   // ESC 3 24: 24/216 inch
        prn(t, kLineSpacing, sizeof kLineSpacing);
        for (uint8_t b : {uint8_t(27), uint8_t('L'), low, high}) printer_port_send(t, b);
        for (int y = last_row + 1; y >= first_row + 1; --y) {
            const uint8_t b = pixel_byte(t, 8 * band, y, background);
            printer_port_send(t, b);
            printer_port_send(t, b);
        }
        prn(t, "\r");
        prn(t, "\n");
        if (key_waiting(t)) {
            prn(t, "\f");
            prn_reset(t);
            read_key(t);
            return;
        }
    }
    prn(t, "\f");
    prn(t, "\r");
    prn(t, "\r");
    prn(t, "\r");
    prn_reset(t);
    flush_keys(t);
}

void dump_screen_laserjet(Tellux& t, int first_row, int last_row, int background) {
    char text[32];
    prn(t, "\033&l1O");
    prn(t, "\033*r0F");
    prn(t, "\033*t75R");
    std::snprintf(text, sizeof text, "%c*p%dx%dY", 27, 300, 400);
    prn(t, text);
    std::snprintf(text, sizeof text, "%c*r%dA", 27, 1);
    prn(t, text);
    prn(t, "\033*r0A");
    flush_keys(t);

    for (int y = first_row; y < last_row; ++y) {
        std::snprintf(text, sizeof text, "%s%dW", "\033*b", 80);
        prn(t, text);
        for (int k = 0; k < 80; ++k) printer_port_send(t, pixel_byte(t, 8 * k, y, background));
    }
    prn(t, "\033*rB");
    prn(t, "\033E");
    flush_keys(t);
}

} // namespace tellux
