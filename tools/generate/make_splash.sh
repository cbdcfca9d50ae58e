#!/usr/bin/env bash
# Draws the splash window's picture (resources/images/LOGO.png, 320x100) with
# ImageMagick. Run from the repository root; the output is committed. The
# band at y 62..80 between x 70 and 252 stays plain: the status line is
# written over it.
set -euo pipefail
serif=/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf
sans=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
convert -size 320x100 gradient:'#f4fbf8'-'#bfe6d4' \
  -fill '#9fd6bf' -draw "polygon 0,100 0,70 60,100" \
  -stroke '#0b4f46' -strokewidth 1 \
  -fill '#2f9e8b' -draw "polygon 14,92 22,34 32,22 40,36 34,92" \
  -fill '#7fd3bf' -draw "polygon 22,34 32,22 30,92 14,92" \
  -fill '#1d7a6c' -draw "polygon 34,92 44,50 52,42 58,54 52,92" \
  -fill '#a9e6d6' -draw "polygon 44,50 52,42 50,92 34,92" \
  -fill '#3fb59e' -draw "polygon 4,92 8,60 14,54 18,64 16,92" \
  -fill '#d6f5ec' -draw "polygon 8,60 14,54 13,92 4,92" \
  -stroke none -fill '#ffffff' -draw "polygon 24,36 28,30 27,52 23,58" \
  -fill '#ffffff' -draw "polygon 46,52 50,48 49,62 45,66" \
  -fill '#0b4f46' -draw "rectangle 0,93 319,93" \
  -font "$serif" -pointsize 34 -fill '#0b4f46' -annotate +72+40 'QuartzMint' \
  -fill '#2f9e8b' -draw "rectangle 74,47 300,48" \
  -font "$sans" -pointsize 11 -fill '#1d5f56' -annotate +190+60 'web graphics studio' \
  -font "$sans" -pointsize 10 -fill '#1d5f56' -annotate +266+89 'Tolvesen' \
  -strip -define png:exclude-chunks=date,time PNG24:resources/images/LOGO.png
