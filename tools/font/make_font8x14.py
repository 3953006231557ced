#!/usr/bin/env python3
"""Builds platform/src/video/font8x14.cpp, the 8x14 CP437 font of the text screen.

The characters are converted from the 14-pixel IBM-437 font of Terminus
Font (ter-u14n_ibm437.pcf.gz, Copyright (c) 2010-2014 Dimitar Toshkov
Zhekov, in Debian's xfonts-terminus-dos), under the SIL Open Font License
1.1 (OFL-1.1.txt beside this script). The two characters that font lacks
(7, the bullet, and 14, the double note) are drawn here, and 0 and
255 are blanks.

    tools/font/make_font8x14.py [ter-u14n_ibm437.pcf.gz] > platform/src/video/font8x14.cpp

Running it again gives the same bytes.
"""
import sys

import pcf

SOURCE = '/usr/share/fonts/X11/misc/ter-u14n_ibm437.pcf.gz'
ROWS = 14

# Drawn by the project, 8 columns by 14 rows.
# 0 and 255 are blanks (the source font shows a missing-glyph box for 0).
DRAWN = {
    0: ['........'] * 14,
    255: ['........'] * 14,
    7: ['........',
        '........',
        '........',
        '........',
        '........',
        '...##...',
        '..####..',
        '..####..',
        '...##...',
        '........',
        '........',
        '........',
        '........',
        '........'],
    14: ['........',
         '........',
         '..######',
         '..#....#',
         '..######',
         '..#....#',
         '..#....#',
         '..#....#',
         '..#...##',
         '.##..###',
         '###..##.',
         '.##.....',
         '........',
         '........'],
}


def glyph_rows(glyph, ascent):
    rows = [[0] * 8 for _ in range(ROWS)]
    top = ascent - glyph.ascent
    for r, row in enumerate(glyph.rows):
        for c, ch in enumerate(row):
            x, y = glyph.lsb + c, top + r
            if ch == '#' and 0 <= x < 8 and 0 <= y < ROWS:
                rows[y][x] = 1
    return rows


def main():
    encoding, _, _ = pcf.read_pcf(sys.argv[1] if len(sys.argv) > 1 else SOURCE)
    ascent = max(g.ascent for g in encoding.values())
    font = {}
    for code in range(256):
        if code in DRAWN:
            font[code] = [[1 if ch == '#' else 0 for ch in row] for row in DRAWN[code]]
        elif code in encoding:
            font[code] = glyph_rows(encoding[code], ascent)
        else:
            sys.exit('no glyph for %d' % code)
    out = sys.stdout
    out.write('// The 8x14 CP437 font of the text screen (25 rows on the EGA\'s 350 lines):\n')
    out.write('// 14 bytes a character, top row first, bit 7 leftmost. Made by\n')
    out.write('// tools/font/make_font8x14.py; do not edit.\n')
    out.write('//\n')
    out.write('// Converted from the 14-pixel IBM-437 font of Terminus Font, as Debian\n')
    out.write('// ships it in xfonts-terminus-dos (ter-u14n_ibm437.pcf.gz);\n')
    out.write('// characters 7 and 14 are drawn by this project, 0 and 255 are blanks.\n')
    out.write('//   Copyright (c) 2010-2014 Dimitar Toshkov Zhekov,\n')
    out.write('//   with Reserved Font Name "Terminus Font".\n')
    out.write('// Licensed under the SIL Open Font License, Version 1.1; the licence is\n')
    out.write('// in tools/font/OFL-1.1.txt. This data is a Modified Version under that\n')
    out.write('// licence (a format conversion) and carries no Reserved Font Name.\n')
    out.write('#include "pc/screen_image.h"\n\nnamespace pc {\n\nnamespace {\n')
    out.write('constexpr std::array<uint8_t, 256 * 14> kFont = {\n')
    for code in range(256):
        g = font[code]
        bytes_ = [sum(g[r][c] << (7 - c) for c in range(8)) for r in range(ROWS)]
        out.write('    ' + ', '.join('0x%02X' % b for b in bytes_) + ',  // %d\n' % code)
    out.write('};\n} // namespace\n\n')
    out.write('const std::array<uint8_t, 256 * 14>& font_8x14() { return kFont; }\n\n} // namespace pc\n')


if __name__ == '__main__':
    main()
