"""A small reader of X11 PCF bitmap fonts (the tables a fixed bitmap font needs)."""
import gzip
import struct

PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8


class Glyph:
    def __init__(self, lsb, rsb, width, ascent, descent, rows):
        self.lsb, self.rsb, self.width = lsb, rsb, width
        self.ascent, self.descent = ascent, descent
        self.rows = rows  # list of strings of '#' and '.', rsb - lsb wide


def _endian(fmt):
    return '>' if fmt & 4 else '<'


def read_pcf(path):
    data = gzip.open(path).read() if path.endswith('.gz') else open(path, 'rb').read()
    if data[:4] != b'\x01fcp':
        raise ValueError(path + ': not a PCF font')
    (count,) = struct.unpack_from('<i', data, 4)
    tables = {}
    for i in range(count):
        ttype, fmt, size, offset = struct.unpack_from('<iiii', data, 8 + 16 * i)
        tables[ttype] = (fmt, size, offset)

    def table(ttype):
        fmt, _, offset = tables[ttype]
        (fmt2,) = struct.unpack_from('<i', data, offset)
        return fmt2, offset + 4

    # Metrics.
    fmt, at = table(PCF_METRICS)
    e = _endian(fmt)
    metrics = []
    if fmt & 0x100:
        (n,) = struct.unpack_from(e + 'h', data, at)
        at += 2
        for i in range(n):
            b = data[at + 5 * i: at + 5 * i + 5]
            metrics.append(tuple(v - 0x80 for v in b))
    else:
        (n,) = struct.unpack_from(e + 'i', data, at)
        at += 4
        for i in range(n):
            metrics.append(struct.unpack_from(e + 'hhhhh', data, at + 12 * i))

    # Bitmaps.
    fmt, at = table(PCF_BITMAPS)
    e = _endian(fmt)
    (n,) = struct.unpack_from(e + 'i', data, at)
    at += 4
    offsets = struct.unpack_from(e + '%di' % n, data, at)
    at += 4 * n + 16
    pad = 1 << (fmt & 3)
    msbit = bool(fmt & 8)
    unit = 1 << ((fmt >> 4) & 3)
    glyphs = []
    for i, (lsb, rsb, width, ascent, descent) in enumerate(metrics):
        w = rsb - lsb
        h = ascent + descent
        stride = ((w + 7) // 8 + pad - 1) // pad * pad
        rows = []
        for r in range(h):
            row = bytearray(data[at + offsets[i] + r * stride: at + offsets[i] + (r + 1) * stride])
            if (fmt & 4) != (fmt & 8) and unit > 1:
                # byte order differs from bit order within units: swap
                for u in range(0, len(row), unit):
                    row[u:u + unit] = row[u:u + unit][::-1]
            bits = ''
            for c in range(w):
                byte = row[c // 8]
                bit = (byte >> (7 - c % 8)) & 1 if msbit else (byte >> (c % 8)) & 1
                bits += '#' if bit else '.'
            rows.append(bits)
        glyphs.append(Glyph(lsb, rsb, width, ascent, descent, rows))

    # Encodings.
    fmt, at = table(PCF_BDF_ENCODINGS)
    e = _endian(fmt)
    min2, max2, min1, max1, default = struct.unpack_from(e + 'hhhhh', data, at)
    at += 10
    n = (max2 - min2 + 1) * (max1 - min1 + 1)
    idx = struct.unpack_from(e + '%dH' % n, data, at)
    encoding = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            g = idx[(b1 - min1) * (max2 - min2 + 1) + (b2 - min2)]
            if g != 0xFFFF:
                encoding[(b1 << 8) | b2] = glyphs[g]

    # Font ascent.
    acc = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in tables else PCF_ACCELERATORS
    fmt, at = table(acc)
    e = _endian(fmt)
    font_ascent, font_descent = struct.unpack_from(e + 'ii', data, at + 8 + 4)
    return encoding, font_ascent, font_descent
