#!/usr/bin/env python3
"""Writes the main tool bar's glyph bitmaps (resources/images/BTN*.bmp) from
the pictures below. Run from the repository root; the output is committed."""
import struct

# The standard 16-colour palette, as (r, g, b).
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
# Picture letters -> palette index. '.' (fuchsia) is the transparent ground:
# the button takes the bottom-left pixel's colour as transparent.
KEYS = {'.': 13, 'k': 0, 'r': 1, 'G': 2, 'o': 3, 'n': 4, 'p': 5, 't': 6, 's': 7,
        'g': 8, 'R': 9, 'l': 10, 'y': 11, 'b': 12, 'c': 14, 'w': 15}

GLYPHS = {
    'BTNCREATE': """
................
...kkkkkkkk.....
...kwwwwwwkk....
...kwwwwwwkwk...
...kwwwwwwkkkk..
...kwwwwwwwwwk..
...kwwwwwwwwwk..
...kwwwwwwwwwk..
...kwwwwwwwwwk..
...kwwwwwwwwwk..
...kwwwwwwwwwk..
...kwwwwwwwwwk..
...kwwwwwwwwwk..
...kwwwwwwwwwk..
...kkkkkkkkkkk..
................
""",
    'BTNOPEN': """
................
................
.........kkk....
........k...k.k.
.............kk.
.kkk........kkk.
kyoykkkkkkk.....
kwyoyoyoyok.....
kyw.kkkkkkkkkkk.
kwykoyoyoyoyok..
kyoyoyoyoyo.k...
kwoyoyoyoyok....
kkoyoyoyoyk.....
kkkkkkkkkkk.....
................
................
""",
    'BTNSAVE': """
................
.kkkkkkkkkkkkkk.
.knnkwwwwwwkngk.
.knnkwwwwwwknnk.
.knnkwwwwwwknnk.
.knnkwwwwwwknnk.
.knnkkkkkkkknnk.
.knnnnnnnnnnnnk.
.knnnnnnnnnnnnk.
.knnkkkkkkkknnk.
.knnkssssggknnk.
.knnkssssggknnk.
.knnkssssggknnk.
.kgnkssssggknnk.
..kkkkkkkkkkkkk.
................
""",
    'BTNSTYLE': """
................
......nnn.......
......nnn.......
.....nnnnn......
.....nn.nn......
....nnn.nnn.....
....nn...nn.....
...nnnnnnnnn....
...nn.....nn....
..nnn.....nnn...
.nnnnn...nnnnn..
................
.RRRRyyyylllbbb.
.RRRRyyyylllbbb.
................
................
""",
    'BTNGIFEXP': """
................
.kkkkkkkkkkkkkk.
.kccccccccccyck.
.kcccccccccccck.
.kcccGcccccccck.
.kccGlGccGcccck.
.kcGlllGGlGccck.
.kGlllllllllGck.
.kkkkkkkkkkkkkk.
................
..nnn.nnn.nnnn..
.n.....n..n.....
.n.nn..n..nnn...
.n..n..n..n.....
..nnn.nnn.n.....
................
""",
    'BTNJPGEXP': """
................
.kkkkkkkkkkkkkk.
.kccccccccccyck.
.kcccccccccccck.
.kcccGcccccccck.
.kccGlGccGcccck.
.kcGlllGGlGccck.
.kGlllllllllGck.
.kkkkkkkkkkkkkk.
................
...nn.nnn..nnn..
....n.n..n.n....
....n.nnn..n.nn.
.n..n.n....n..n.
..nn..n.....nnn.
................
""",
    'BTNBMPEXP': """
................
.kkkkkkkkkkkkkk.
.kccccccccccyck.
.kcccccccccccck.
.kcccGcccccccck.
.kccGlGccGcccck.
.kcGlllGGlGccck.
.kGlllllllllGck.
.kkkkkkkkkkkkkk.
................
.nnn..n...n.nnn.
.n..n.nn.nn.n..n
.nnn..n.n.n.nnn.
.n..n.n...n.n...
.nnn..n...n.n...
................
""",
    'BTNCREATEGROUP': """
...........y....
.......y...y...y
........y..y..y.
.........yyyyy..
......yyyyywyyyy
.........yyyyy..
.kkkk...y..y..y.
kyoyokkky..y...y
kwyoyoyoyok.....
kyoyoyoyoyk.....
kwyoyoyoyok.....
kyoyoyoyoyk.....
kwyoyoyoyok.....
kyoyoyoyoyk.....
kkkkkkkkkkk.....
................
""",
    'BTNCREATEOBJECT': """
................
..kkkkkkkkk.....
..kRRRRRRRk.....
..kRRRRRRRk.....
..kRRRRRRRk.....
..kRRRRRRRkkk...
..kRRRRRRRkllk..
..kkkkkkkkkllllk
.....kllllllllk.
....klllllllllk.
....kllllllllk..
...klllllllllk..
...kllbbbbbbbbk.
...kkkbbbbbbbbk.
.....kbbbbbbbbk.
.....kkkkkkkkkk.
""",
    'BTNCONTENTS': """
................
...kkkkkkkkkk...
..knnnnnnnnnnk..
..knnnwwwwnnnk..
..knnwwnnwwnnk..
..knnnnnnwwnnk..
..knnnnnwwnnnk..
..knnnnwwnnnnk..
..knnnnwwnnnnk..
..knnnnnnnnnnk..
..knnnnwwnnnnk..
..knnnnwwnnnnk..
..knnnnnnnnnnk..
..kwwwwwwwwwwk..
...kkkkkkkkkkk..
................
""",
}


def rows(picture):
    lines = picture.strip('\n').split('\n')
    assert len(lines) == 16 and all(len(l) == 16 for l in lines), picture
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


def four_bit(picture):
    lines = rows(picture)
    out = []
    for line in lines:
        idx = [KEYS[c] for c in line]
        out.append(bytes((idx[i] << 4) | idx[i + 1] for i in range(0, 16, 2)))
    return bmp(16, 16, 4, VGA, out)


for name, picture in GLYPHS.items():
    with open(f'resources/images/{name}.bmp', 'wb') as f:
        f.write(four_bit(picture))
