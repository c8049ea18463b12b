#!/bin/bash
# Draws Tintwell's pictures with ImageMagick. Run it from anywhere; it writes beside itself.
# The PNGs are committed, so the build does not need ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"

# No time stamps or other metadata, so a second run gives the same files.
out() { convert "$@" -strip -define png:exclude-chunks=date,time PNG32:"$OUT"; }

# Grey pictures for the clear state: the colored picture in a lighter grey.
grey() { convert "$1" -colorspace Gray +level 35%,85% -colorspace sRGB -strip \
             -define png:exclude-chunks=date,time PNG32:"$2"; }

# The color cube: three faces of an isometric cube.
OUT=netscape_on.png out -size 16x16 xc:none -stroke '#404040' -strokewidth 1 \
    -fill '#FF6633' -draw 'polygon 8,1 15,4.5 8,8 1,4.5' \
    -fill '#3366FF' -draw 'polygon 1,4.5 8,8 8,15 1,11.5' \
    -fill '#33CC66' -draw 'polygon 8,8 15,4.5 15,11.5 8,15'
grey netscape_on.png netscape_off.png

# The sixteen colors in four panes of four, a family of colors in each pane.
cells=(
    '1 1 #FF0000' '4 1 #800000' '1 4 #FF00FF' '4 4 #800080'
    '9 1 #00FF00' '12 1 #008000' '9 4 #FFFF00' '12 4 #808000'
    '1 9 #0000FF' '4 9 #000080' '1 12 #00FFFF' '4 12 #008080'
    '9 9 #FFFFFF' '12 9 #C0C0C0' '9 12 #808080' '12 12 #000000'
)
draw=()
for cell in "${cells[@]}"; do
    read -r x y color <<<"$cell"
    draw+=(-fill "$color" -draw "rectangle $x,$y $((x + 2)),$((y + 2))")
done
OUT=windows_on.png out -size 16x16 xc:none \
    -fill '#404040' -draw 'rectangle 0,0 7,7' -draw 'rectangle 8,0 15,7' \
    -draw 'rectangle 0,8 7,15' -draw 'rectangle 8,8 15,15' "${draw[@]}"
grey windows_on.png windows_off.png

# The padlock: open (shackle lifted out of the body) while clear, closed while set.
padlock() {
    OUT=$1 out -size 16x16 xc:none \
        -fill none -stroke '#606060' -strokewidth 2 -draw "path '$2'" \
        -fill '#E0B030' -stroke '#806010' -strokewidth 1 -draw 'roundrectangle 2.5,7.5 13.5,14.5 1,1' \
        -fill '#403010' -stroke none -draw 'circle 8,10.5 8,9.5' -draw 'rectangle 7.5,10.5 8.5,13'
}
padlock lock_on.png 'M 5,8 L 5,5 A 3,3 0 0 1 11,5 L 11,8'
padlock lock_off.png 'M 11,7 L 11,3 A 3,3 0 0 0 5,3 L 5,4.5'

# The logo and the window icons: three inks that mix where they overlap, drawn large and scaled
# down. The icons keep only the inks, on a transparent ground.
inks() {
    convert -size 128x128 xc:white \
        \( -size 128x128 xc:white -fill '#00C8FF' -draw 'circle 64,42 100,42' \) \
        \( -size 128x128 xc:white -fill '#FF30B0' -draw 'circle 42,84 78,84' \) \
        \( -size 128x128 xc:white -fill '#FFE020' -draw 'circle 86,84 122,84' \) \
        -compose Multiply -flatten "$@"
}
inks -resize 54x52! -strip -define png:exclude-chunks=date,time PNG24:logo.png

icon() {
    inks \( -size 128x128 xc:black -fill white \
            -draw 'circle 64,42 100,42' -draw 'circle 42,84 78,84' -draw 'circle 86,84 122,84' \) \
        -alpha off -compose CopyOpacity -composite \
        -resize "$1x$1" -strip -define png:exclude-chunks=date,time PNG32:"$2"
}
icon 32 tintwell.png
icon 16 tintwell16.png
cp tintwell.png ../icons/tintwell.png
