#!/usr/bin/env python3
"""Writes the directory edit's button picture resources/images/FEDITBMP.bmp
(14 x 12, 16 colours, an open folder). Run from the repository root; the
output is committed."""
import struct

# The standard 16-colour palette, as (r, g, b).
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
# '.' is the button face (the transparent ground, taken from the bottom-left
# pixel), 'k' black, 'y' dark yellow, 'Y' yellow, 'w' white.
KEYS = {'.': 7, 'k': 0, 'y': 3, 'Y': 11, 'w': 15}

FOLDER = """
..............
...kkkk.......
..kYwYwk......
.kkkkkkkkkkk..
.kwYwYwYwYwk..
.kYwYwkkkkkkkk
.kwYwkyyyyyyyk
.kYwkyyyyyyyk.
.kwkyyyyyyyk..
.kkyyyyyyyk...
.kkkkkkkkkk...
..............
"""


def bmp4(picture):
    rows = [r for r in picture.strip('\n').split('\n')]
    h, w = len(rows), len(rows[0])
    stride = ((w * 4 + 31) // 32) * 4
    pixels = b''
    for row in reversed(rows):
        idx = [KEYS[c] for c in row] + [0]
        line = bytes((idx[i] << 4) | (idx[i + 1] if i + 1 < w else 0) for i in range(0, w, 2))
        pixels += line + b'\0' * (stride - len(line))
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in VGA)
    off = 14 + 40 + len(palette)
    header = struct.pack('<2sIHHI', b'BM', off + len(pixels), 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    return header + info + palette + pixels


with open('resources/images/FEDITBMP.bmp', 'wb') as f:
    f.write(bmp4(FOLDER))
