#!/bin/bash
# Renders areamark.svg at the icon theme's sizes with rsvg-convert (Debian librsvg2-bin). Run it
# from anywhere; it writes beside itself. The PNGs are committed, so the build does not need it.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128; do
    rsvg-convert -w "$size" -h "$size" areamark.svg -o "areamark-$size.png"
done
