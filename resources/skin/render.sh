#!/bin/sh
# Renders the skin's committed PNGs from their SVG sources, each at its own size. Run by hand after
# editing an SVG; the build uses the PNGs and never needs rsvg-convert.
set -eu
cd "$(dirname "$0")"
for svg in *.svg; do
    rsvg-convert "$svg" -o "${svg%.svg}.png"
done
