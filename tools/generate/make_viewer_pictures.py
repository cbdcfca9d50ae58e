#!/usr/bin/env python3
"""Writes the viewer's start-up pictures (resources/images/VIEWER_*.bmp) and
cursors (resources/cursors/VIEWER_*.xpm) from the pictures below. Run from the
repository root; the output is committed."""
from glyph_bitmaps import four_bit, one_bit

# Picture letters -> index in the standard 16-colour palette.
KEYS = {'.': 15, 'k': 0, 'g': 8, 's': 7, 'w': 15, 'r': 9, 'm': 1, 'y': 11, 'c': 14, 'n': 2, 'l': 10}

# Shown where a picture cannot be had: a page with a red cross. '.' lies
# outside the page and is transparent through the mask.
ERROR = """
................
.gggggggggg.....
.gwwwwwwwwgg....
.gwwwwwwwwgwg...
.gwwwwwwwwgggg..
.gwmrwwwwmrwwg..
.gwwmrwwmrwwwg..
.gwwwmrmrwwwwg..
.gwwwwmrwwwwwg..
.gwwwmrmrwwwwg..
.gwwmrwwmrwwwg..
.gwmrwwwwmrwwg..
.gwwwwwwwwwwwg..
.gwwwwwwwwwwwg..
.ggggggggggggg..
................
"""

# Shown while the host has not yet delivered a picture: a framed landscape.
DELAYED = """
gggggggggggggggg
gssssssssssssssk
gsccccccccccccwk
gsccccccccyyccwk
gscccccccyyyycwk
gsccccccccyyccwk
gscccnccccccccwk
gsccnnncccccccwk
gscnnlnnccccncwk
gsnnllnnnccnnnwk
gsnlllnnnnnnlnwk
gsnllllnnnnllnwk
gsnnnnnnnnnnnnwk
gswwwwwwwwwwwwwk
gkkkkkkkkkkkkkkk
"""

LINK = """
     ##         
    #..#        
    #..#        
    #..#        
    #..###      
    #..#..##    
    #..#..#.##  
 ## #..#..#..#. 
#..##........#. 
#...#........#  
 #..#.........# 
  #...........# 
  #...........# 
   #..........# 
   #.........#  
    #........#  
    #........#  
     #......#   
     #......#   
     ########   
"""

TEXT = """
## ##
  #  
  #  
  #  
  #  
  #  
  #  
  #  
  #  
  #  
  #  
  #  
  #  
  #  
  #  
## ##
"""


def mask(picture):
    """Black where the picture is drawn, white (transparent) elsewhere."""
    return one_bit('\n'.join(''.join('.' if c == '.' else '#' for c in line)
                             for line in picture.strip('\n').split('\n')))


def xpm(name, picture):
    lines = picture.strip('\n').split('\n')
    width = max(len(l) for l in lines)
    rows = [l.ljust(width) for l in lines]
    body = ',\n'.join(f'"{r}"' for r in rows)
    return (f'/* XPM */\nstatic const char *{name}[] = {{\n"{width} {len(rows)} 3 1",\n'
            f'"  c None",\n". c #FFFFFF",\n"# c #000000",\n{body}\n}};\n')


for name, data in [('VIEWER_ERROR', four_bit(ERROR, KEYS)), ('VIEWER_ERRORMASK', mask(ERROR)),
                   ('VIEWER_DELAYED', four_bit(DELAYED, KEYS))]:
    with open(f'resources/images/{name}.bmp', 'wb') as f:
        f.write(data)
for name, picture in [('VIEWER_LINK', LINK), ('VIEWER_TEXT', TEXT)]:
    with open(f'resources/cursors/{name}.xpm', 'w') as f:
        f.write(xpm(name, picture))
