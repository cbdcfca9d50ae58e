"""Turns small letter pictures into the BMP files the glyph writers commit."""
import struct

# The standard 16-colour palette, as (r, g, b).
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def rows(picture):
    lines = picture.strip('\n').split('\n')
    width = len(lines[0])
    assert all(len(l) == width for l in lines), picture
    return lines


def bmp(width, height, bits, palette, row_bytes):
    stride = (width * bits + 31) // 32 * 4
    pixels = b''.join(r.ljust(stride, b'\0') for r in reversed(row_bytes))
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(table)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(pixels), 0, 0,
                       len(palette), 0)
    head = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    return head + info + table + pixels


def four_bit(picture, keys):
    """A 16-colour bitmap; `keys` maps each picture letter to a palette index."""
    lines = rows(picture)
    out = []
    for line in lines:
        idx = [keys[c] for c in line] + [0]
        out.append(bytes((idx[i] << 4) | (idx[i + 1] if i + 1 < len(line) else 0)
                         for i in range(0, len(line), 2)))
    return bmp(len(lines[0]), len(lines), 4, VGA, out)


def one_bit(picture):
    """A black-and-white bitmap: '#' is black, anything else white."""
    lines = rows(picture)
    out = []
    for line in lines:
        bits = [0 if c == '#' else 1 for c in line]  # index 0 black, 1 white
        bits += [0] * (-len(bits) % 8)
        out.append(bytes(sum(b << (7 - j) for j, b in enumerate(bits[i:i + 8]))
                         for i in range(0, len(bits), 8)))
    return bmp(len(lines[0]), len(lines), 1, [(0, 0, 0), (255, 255, 255)], out)
