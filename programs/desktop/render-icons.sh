#!/usr/bin/env bash
# Renders the icon's PNG sizes for the hicolor theme from icons/fwpak.svg (needs rsvg-convert,
# Debian package librsvg2-bin). The PNGs are kept in the repository so a build needs no SVG
# renderer; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}"
  rsvg-convert -w "$size" -h "$size" fwpak.svg -o "${size}x${size}/fwpak.png"
done
