#!/usr/bin/env python3
"""Builds platform/src/video/font8x8.cpp, the graphics library's 8x8 CP437 font.

The printable ASCII characters come from clR8x8 ("clean" 8x8, Copyright 1989
Dale Schumacher, in Debian's xfonts-base, /usr/share/fonts/X11/misc/); its
permission notice is carried into the generated file. The box-drawing and
block characters are drawn here from their strokes; every other character
is drawn by the project in glyphs.txt beside this script.

    tools/font/make_font8x8.py [clR8x8.pcf.gz] > platform/src/video/font8x8.cpp

Running it again gives the same bytes.
"""
import os
import sys

import pcf

HERE = os.path.dirname(os.path.abspath(__file__))
CLR8X8 = '/usr/share/fonts/X11/misc/clR8x8.pcf.gz'

NOTICE = """Copyright 1989 Dale Schumacher, dal@syntel.mn.org
                399 Beacon Ave.
                St. Paul, MN  55104-3527

Permission to use, copy, modify, and distribute this software and its
documentation for any purpose and without fee is hereby granted, provided
that the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation, and that the name of Dale Schumacher not be used in
advertising or publicity pertaining to distribution of the software without
specific, written prior permission.  Dale Schumacher makes no
representations about the suitability of this software for any purpose.  It
is provided "as is" without express or implied warranty."""


def blank():
    return [[0] * 8 for _ in range(8)]


def from_pcf(glyph, ascent=7):
    g = blank()
    top = ascent - glyph.ascent
    for r, row in enumerate(glyph.rows):
        for c, ch in enumerate(row):
            x, y = glyph.lsb + c, top + r
            if ch == '#' and 0 <= x < 8 and 0 <= y < 8:
                g[y][x] = 1
    return g


# Box drawing: strokes on an 8x8 cell. Single lines: row 3, column 4.
# Double lines: rows 2 and 4, columns 3 and 5.
def h(g, row, c0, c1):
    for c in range(c0, c1 + 1):
        g[row][c] = 1


def v(g, col, r0, r1):
    for r in range(r0, r1 + 1):
        g[r][col] = 1


# code: (up, down, left, right), 0 none, 1 single, 2 double
BOX = {
    179: (1, 1, 0, 0), 180: (1, 1, 1, 0), 181: (1, 1, 2, 0), 182: (2, 2, 1, 0),
    183: (0, 2, 1, 0), 184: (0, 1, 2, 0), 185: (2, 2, 2, 0), 186: (2, 2, 0, 0),
    187: (0, 2, 2, 0), 188: (2, 0, 2, 0), 189: (2, 0, 1, 0), 190: (1, 0, 2, 0),
    191: (0, 1, 1, 0), 192: (1, 0, 0, 1), 193: (1, 0, 1, 1), 194: (0, 1, 1, 1),
    195: (1, 1, 0, 1), 196: (0, 0, 1, 1), 197: (1, 1, 1, 1), 198: (1, 1, 0, 2),
    199: (2, 2, 0, 1), 200: (2, 0, 0, 2), 201: (0, 2, 0, 2), 202: (2, 0, 2, 2),
    203: (0, 2, 2, 2), 204: (2, 2, 0, 2), 205: (0, 0, 2, 2), 206: (2, 2, 2, 2),
    207: (1, 0, 2, 2), 208: (2, 0, 1, 1), 209: (0, 1, 2, 2), 210: (0, 2, 1, 1),
    211: (2, 0, 0, 1), 212: (1, 0, 0, 2), 213: (0, 1, 0, 2), 214: (0, 2, 0, 1),
    215: (2, 2, 1, 1), 216: (1, 1, 2, 2), 217: (1, 0, 1, 0), 218: (0, 1, 0, 1),
}


def box(up, down, left, right):
    g = blank()
    vt = max(up, down)
    ht = max(left, right)
    if vt == 2 and ht == 2:
        # Each quadrant between two arms gets its inner corner; a side
        # without an arm gets the outer line straight through.
        if up and left:
            v(g, 3, 0, 2); h(g, 2, 0, 3)
        if up and right:
            v(g, 5, 0, 2); h(g, 2, 5, 7)
        if down and left:
            v(g, 3, 4, 7); h(g, 4, 0, 3)
        if down and right:
            v(g, 5, 4, 7); h(g, 4, 5, 7)
        if not up:
            h(g, 2, 3 if not left else 0, 5 if not right else 7)
        if not down:
            h(g, 4, 3 if not left else 0, 5 if not right else 7)
        if not left:
            v(g, 3, 2 if not up else 0, 4 if not down else 7)
        if not right:
            v(g, 5, 2 if not up else 0, 4 if not down else 7)
        return g
    hrows = {0: [], 1: [3], 2: [2, 4]}[ht]
    vcols = {0: [], 1: [4], 2: [3, 5]}[vt]
    if not vcols:
        for r in hrows:
            h(g, r, 0 if left else 4, 7 if right else 4)
        return g
    if not hrows:
        for c in vcols:
            v(g, c, 0 if up else 3, 7 if down else 3)
        return g
    both_h = bool(left and right)
    both_v = bool(up and down)
    # Horizontal strokes end at the vertical stroke farthest out on a side
    # without an arm (a corner), or nearest when the other side goes on.
    for r in hrows:
        c0 = 0 if left else (vcols[-1] if both_v else vcols[0])
        c1 = 7 if right else (vcols[0] if both_v else vcols[-1])
        h(g, r, c0, c1)
    for c in vcols:
        r0 = 0 if up else (hrows[-1] if both_h else hrows[0])
        r1 = 7 if down else (hrows[0] if both_h else hrows[-1])
        v(g, c, r0, r1)
    return g


def pattern(rows):
    return [[(rows[r % len(rows)] >> (7 - c)) & 1 for c in range(8)] for r in range(8)]


def blocks():
    out = {
        176: pattern([0x88, 0x22]),
        177: pattern([0xAA, 0x55]),
        178: pattern([0x77, 0xDD]),
        219: pattern([0xFF]),
        220: pattern([0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF]),
        221: pattern([0xF0]),
        222: pattern([0x0F]),
        223: pattern([0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0]),
        254: pattern([0, 0, 0x3C, 0x3C, 0x3C, 0x3C, 0, 0]),
    }
    return out


# Accents over the clean font's small letters (their bodies fill rows 2-6):
# rows of the accent, from row 0 down.
ACCENTS = {
    'acute': ['.....#..', '....#...'],
    'grave': ['...#....', '....#...'],
    'circumflex': ['....#...', '...#.#..'],
    'diaeresis': ['..#...#.'],
    'ring': ['...###..', '...#.#..'],
    'tilde': ['...##.#.', '..#.##..'],
}
# code: (base letter, accent); 'cedilla' hangs under the letter instead.
COMPOSED = {
    129: ('u', 'diaeresis'), 130: ('e', 'acute'), 131: ('a', 'circumflex'), 132: ('a', 'diaeresis'),
    133: ('a', 'grave'), 134: ('a', 'ring'), 135: ('c', 'cedilla'), 136: ('e', 'circumflex'),
    137: ('e', 'diaeresis'), 138: ('e', 'grave'), 139: ('i', 'diaeresis'), 140: ('i', 'circumflex'),
    141: ('i', 'grave'), 147: ('o', 'circumflex'), 148: ('o', 'diaeresis'), 149: ('o', 'grave'),
    150: ('u', 'circumflex'), 151: ('u', 'grave'), 152: ('y', 'diaeresis'), 160: ('a', 'acute'),
    161: ('i', 'acute'), 162: ('o', 'acute'), 163: ('u', 'acute'), 164: ('n', 'tilde'),
}


def compose(base, accent):
    g = [row[:] for row in base]
    if accent == 'cedilla':
        g[7] = [1 if ch == '#' else 0 for ch in '...##...']
        return g
    g[0] = [0] * 8   # the dot of the i goes
    g[1] = [0] * 8
    for r, row in enumerate(ACCENTS[accent]):
        g[r] = [1 if ch == '#' else 0 for ch in row]
    return g


def read_drawn(path):
    """glyphs.txt: a line with the decimal code (and a comment), then 8 rows of . and #."""
    out = {}
    lines = [l.rstrip('\n') for l in open(path, encoding='utf-8')]
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        if not line or line.startswith(';'):
            continue
        code = int(line.split()[0])
        rows = lines[i:i + 8]
        i += 8
        if len(rows) != 8 or any(len(r) != 8 or set(r) - set('.#') for r in rows):
            raise ValueError('%s: glyph %d: need 8 rows of 8 . or #' % (path, code))
        if code in out:
            raise ValueError('%s: glyph %d twice' % (path, code))
        out[code] = [[1 if ch == '#' else 0 for ch in r] for r in rows]
    return out


def build(pcf_path):
    enc, _, _ = pcf.read_pcf(pcf_path)
    font = {}
    for code in range(32, 127):
        font[code] = from_pcf(enc[code])
    for code, arms in BOX.items():
        font[code] = box(*arms)
    font.update(blocks())
    for code, (letter, accent) in COMPOSED.items():
        font[code] = compose(font[ord(letter)], accent)
    drawn = read_drawn(os.path.join(HERE, 'glyphs.txt'))
    for code, g in drawn.items():
        if code in font and code != 32:
            raise ValueError('glyph %d is drawn twice' % code)
        font[code] = g
    font[0] = blank()
    font[32] = blank()
    font[255] = blank()
    return font


def main():
    font = build(sys.argv[1] if len(sys.argv) > 1 else CLR8X8)
    missing = [c for c in range(256) if c not in font]
    if missing:
        sys.stderr.write('warning: no glyph for %s\n' % missing)
    out = sys.stdout
    out.write('// The 8x8 CP437 font of the graphics library: 8 bytes a character, top\n')
    out.write('// row first, bit 7 leftmost. Made by tools/font/make_font8x8.py; do not edit.\n')
    out.write('//\n')
    out.write('// Characters 32-126 are converted from clR8x8 of the X11 misc fonts\n')
    out.write('// (Debian xfonts-base), under this notice:\n')
    out.write('//\n')
    for line in NOTICE.split('\n'):
        out.write(('//   ' + line).rstrip() + '\n')
    out.write('//\n')
    out.write('// All other characters are drawn by this project (tools/font/).\n')
    out.write('#include "pc/graphics.h"\n\nnamespace pc {\n\nnamespace {\n')
    out.write('constexpr std::array<uint8_t, 256 * 8> kFont = {\n')
    for code in range(256):
        g = font.get(code, blank())
        bytes_ = [sum(g[r][c] << (7 - c) for c in range(8)) for r in range(8)]
        out.write('    ' + ', '.join('0x%02X' % b for b in bytes_) + ',  // %d\n' % code)
    out.write('};\n} // namespace\n\n')
    out.write('const std::array<uint8_t, 256 * 8>& font_8x8() { return kFont; }\n\n} // namespace pc\n')


if __name__ == '__main__':
    main()
