#!/usr/bin/env bash
# Draws the application icon: a 40-pin chip seen from above with a listing's lines on it.
# Needs ImageMagick and Python 3; the PNGs and the .ico are committed, so building never runs this.
set -euo pipefail
cd "$(dirname "$0")"

# 32 x 32 in a palette of at most 256 colours.
convert -size 32x32 xc:none \
  -fill '#b8b8b8' -draw 'rectangle 4,5 27,6' -draw 'rectangle 4,10 27,11' -draw 'rectangle 4,15 27,16' \
  -draw 'rectangle 4,20 27,21' -draw 'rectangle 4,25 27,26' \
  -fill '#202830' -draw 'roundrectangle 7,2 24,29 2,2' \
  -fill '#606a74' -draw 'circle 10,5 11,5' \
  -fill '#6fd36f' -draw 'rectangle 11,9 21,10' -draw 'rectangle 11,13 18,14' -draw 'rectangle 11,17 20,18' \
  -draw 'rectangle 11,21 16,22' -draw 'rectangle 11,25 19,26' \
  -colors 256 PNG8:kelvane-32.png

# 16 x 16 in full colour with alpha.
convert -size 16x16 xc:none \
  -fill '#b8b8b8' -draw 'rectangle 2,3 13,3' -draw 'rectangle 2,6 13,6' -draw 'rectangle 2,9 13,9' \
  -draw 'rectangle 2,12 13,12' \
  -fill '#202830' -draw 'roundrectangle 4,1 11,14 1,1' \
  -fill '#6fd36f' -draw 'rectangle 6,4 10,4' -draw 'rectangle 6,7 9,7' -draw 'rectangle 6,10 10,10' \
  -draw 'rectangle 6,12 8,12' \
  -define png:color-type=6 PNG32:kelvane-16.png

# Both in the Windows icon file that the executables carry.
python3 make-ico.py
