#!/bin/sh
# Renders the committed PNGs from their SVG sources.  Run by hand after editing
# an SVG; the build uses the PNGs and never needs rsvg-convert.
set -eu
cd "$(dirname "$0")"
rsvg-convert -w 128 -h 128 about.svg -o about.png
rsvg-convert -w 16 -h 16 quorvel-16.svg -o quorvel-16.png
for size in 24 32 48 64 128; do
    rsvg-convert -w "$size" -h "$size" quorvel.svg -o "quorvel-$size.png"
done
