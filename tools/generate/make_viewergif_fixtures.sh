#!/usr/bin/env bash
# Writes the viewer GIF fixtures (tests/fixtures/viewergif/*.gif) with
# ImageMagick and gifsicle. Run from the repository root; the output is committed.
set -euo pipefail
out=tests/fixtures/viewergif
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# Frames: a, c opaque; b with a transparent corner; t with a transparent right half.
convert -size 8x6 xc:red -fill lime -draw 'rectangle 1,1 2,2' "$tmp/a.gif"
convert -size 4x3 xc:blue -fill white -draw 'point 0,0' -transparent white "$tmp/b.gif"
convert -size 4x3 xc:yellow "$tmp/c.gif"
convert -size 8x6 xc:none -fill red -draw 'rectangle 0,0 3,5' "$tmp/t.gif"

gifsicle --loopcount=3 --delay 10 "$tmp/a.gif" "$tmp/c.gif" > "$out/loop3.gif"
gifsicle --loopcount=forever --delay 0 "$tmp/a.gif" "$tmp/c.gif" > "$out/forever.gif"
gifsicle --delay 10 "$tmp/a.gif" "$tmp/c.gif" > "$out/noloop.gif"
# Disposal: frame 2 (b at 2,2) leaves, restores the background, or restores
# what was under it; frame 3 (c at 3,1) follows.
for d in none background previous; do
  gifsicle --loopcount=0 --delay 10 "$tmp/a.gif" --disposal "$d" --position 2,2 "$tmp/b.gif" \
    --disposal none --position 3,1 "$tmp/c.gif" > "$out/dispose-$d.gif"
done
# The same over a transparent first frame.
gifsicle --loopcount=0 --delay 10 "$tmp/t.gif" --disposal background --position 2,2 "$tmp/b.gif" \
  --disposal none --position 3,1 "$tmp/c.gif" > "$out/transparent-background.gif"
gifsicle --loopcount=0 --delay 10 "$tmp/t.gif" --disposal previous --position 2,2 "$tmp/b.gif" \
  --disposal none --position 3,1 "$tmp/c.gif" > "$out/transparent-previous.gif"
# An opaque first frame, then a transparent frame disposed to the background.
gifsicle --loopcount=0 --delay 10 --position 1,1 "$tmp/c.gif" --disposal background "$tmp/t.gif" \
  --disposal none "$tmp/c.gif" > "$out/opaque-then-background.gif"

# A still 4x4 checker: index 0 (red) transparent where x + y is even, blue elsewhere.
convert -size 4x4 xc:blue -fill red -draw 'point 0,0' -draw 'point 2,0' -draw 'point 1,1' -draw 'point 3,1' \
  -draw 'point 0,2' -draw 'point 2,2' -draw 'point 1,3' -draw 'point 3,3' "$tmp/checker.gif"
gifsicle --transparent '#FF0000' "$tmp/checker.gif" > "$out/transparent-checker.gif"

# Interlaced 8x10: row r holds palette index r (a grey ramp, so indexes stay put).
convert -size 8x10 gradient:black-white -interlace none -colors 10 "$tmp/ramp.gif"
gifsicle --interlace "$tmp/ramp.gif" > "$out/interlaced.gif"

# 300 frames of 2x2, alternating colours.
frames=()
for i in $(seq 1 300); do
  if (( i % 2 )); then frames+=("$tmp/r.gif"); else frames+=("$tmp/g.gif"); fi
done
convert -size 2x2 xc:red "$tmp/r.gif"
convert -size 2x2 xc:lime "$tmp/g.gif"
gifsicle --delay 5 "${frames[@]}" > "$out/frames300.gif"

# Flat grey pictures that compress to a few KB: 2100 x 2100, 3000 x 3000 and
# 4096 x 4096 (16 M pixels, the largest frame the viewer shows).
for n in 2100 3000 4096; do
  convert -size "${n}x${n}" xc:'#808080' "$out/flat-$n.gif"
done
