#!/bin/bash
# Draws Tintwell's pictures with ImageMagick: each at its size and at twice that ("@2x", for
# screens at a device pixel ratio of 2), and the program's icon at the icon theme's sizes.
# Run it from anywhere; it writes beside itself and into ../icons. The PNGs are committed, so
# the build does not need ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"

# No time stamps or other metadata, so a second run gives the same files.
out() { convert "$@" -strip -define png:exclude-chunks=date,time PNG32:"$OUT"; }

# Grey pictures for the clear state: the colored picture in a lighter grey.
grey() { convert "$1" -colorspace Gray +level 35%,85% -colorspace sRGB -strip \
             -define png:exclude-chunks=date,time PNG32:"$2"; }

# Each 16-pixel picture is drawn at scale S (1 or 2) into NAME$SUFFIX.png. At scale 2 the
# outlines stay one pixel wide: the detail a 16-pixel picture has no room for.
for S in 1 2; do
    SUFFIX=$([ "$S" -eq 1 ] || echo "@${S}x")
    SIZE=$((16 * S))
    canvas=(-size "${SIZE}x${SIZE}" xc:none -affine "$S,0,0,$S,0,0")
    hair=$(echo "scale=2; 1 / $S" | bc)

    # The color cube: three faces of an isometric cube.
    OUT=netscape_on$SUFFIX.png out "${canvas[@]}" -stroke '#404040' -strokewidth "$hair" \
        -fill '#FF6633' -draw 'polygon 8,1 15,4.5 8,8 1,4.5' \
        -fill '#3366FF' -draw 'polygon 1,4.5 8,8 8,15 1,11.5' \
        -fill '#33CC66' -draw 'polygon 8,8 15,4.5 15,11.5 8,15'
    grey netscape_on$SUFFIX.png netscape_off$SUFFIX.png

    # The sixteen colors in four panes of four, a family of colors in each pane. Pixel
    # coordinates: a pane is 8 S wide; its cells leave a border of S pixels at scale 1 and of
    # one pixel at scale 2.
    cells=(
        '0 0 #FF0000' '1 0 #800000' '0 1 #FF00FF' '1 1 #800080'
        '2 0 #00FF00' '3 0 #008000' '2 1 #FFFF00' '3 1 #808000'
        '0 2 #0000FF' '1 2 #000080' '0 3 #00FFFF' '1 3 #008080'
        '2 2 #FFFFFF' '3 2 #C0C0C0' '2 3 #808080' '3 3 #000000'
    )
    cell=$((S == 1 ? 3 : 7))
    border=1
    draw=(-fill '#404040')
    for pane in '0 0' '1 0' '0 1' '1 1'; do
        read -r px py <<<"$pane"
        draw+=(-draw "rectangle $((px * 8 * S)),$((py * 8 * S)) $(((px + 1) * 8 * S - 1)),$(((py + 1) * 8 * S - 1))")
    done
    for entry in "${cells[@]}"; do
        read -r cx cy color <<<"$entry"
        x=$(((cx / 2) * 8 * S + border + (cx % 2) * cell))
        y=$(((cy / 2) * 8 * S + border + (cy % 2) * cell))
        draw+=(-fill "$color" -draw "rectangle $x,$y $((x + cell - 1)),$((y + cell - 1))")
    done
    OUT=windows_on$SUFFIX.png out -size "${SIZE}x${SIZE}" xc:none "${draw[@]}"
    grey windows_on$SUFFIX.png windows_off$SUFFIX.png

    # The padlock: open (shackle lifted out of the body) while clear, closed while set. The
    # shackle is an arc of radius 3 around x = 8. ImageMagick breaks wide strokes of an arc, so
    # at scale 2 the shackle is two strokes of two pixels, one each side of its middle line.
    padlock() {
        local shackle=()
        if [ "$S" -eq 1 ]; then
            shackle=(-strokewidth 2 -draw "path '$2'")
        else
            for d in -1 1; do
                shackle+=(-strokewidth 2 -draw "path '$(awk -v s="$S" -v d="$d" '{
                    for (i = 1; i <= NF; i++) if (split($i, p, ",") == 2)
                        $i = $(i - 1) == "A" ? (3 * s + d) "," (3 * s + d) : (8 * s + (p[1] - 8) * (3 * s + d) / 3) "," p[2] * s
                    print }' <<<"$2")'")
            done
        fi
        OUT=$1 out -size "${SIZE}x${SIZE}" xc:none -fill none -stroke '#606060' "${shackle[@]}" \
            -affine "$S,0,0,$S,0,0" \
            -fill '#E0B030' -stroke '#806010' -strokewidth "$hair" -draw 'roundrectangle 2.5,7.5 13.5,14.5 1,1' \
            -fill '#403010' -stroke none -draw 'circle 8,10.5 8,9.5' -draw 'rectangle 7.5,10.5 8.5,13'
    }
    padlock lock_on$SUFFIX.png 'M 5,8 L 5,5 A 3,3 0 0 1 11,5 L 11,8'
    padlock lock_off$SUFFIX.png 'M 11,7 L 11,3 A 3,3 0 0 0 5,3 L 5,4.5'
done

# The logo and the icons: three inks that mix where they overlap, drawn large and scaled down.
# The icons keep only the inks, on a transparent ground; ../icons/tintwell.svg draws the same.
inks() {
    convert -size 128x128 xc:white \
        \( -size 128x128 xc:white -fill '#00C8FF' -draw 'circle 64,42 100,42' \) \
        \( -size 128x128 xc:white -fill '#FF30B0' -draw 'circle 42,84 78,84' \) \
        \( -size 128x128 xc:white -fill '#FFE020' -draw 'circle 86,84 122,84' \) \
        -compose Multiply -flatten "$@"
}
inks -resize 54x52! -strip -define png:exclude-chunks=date,time PNG24:logo.png
inks -resize 108x104! -strip -define png:exclude-chunks=date,time PNG24:logo@2x.png

icon() {
    inks \( -size 128x128 xc:black -fill white \
            -draw 'circle 64,42 100,42' -draw 'circle 42,84 78,84' -draw 'circle 86,84 122,84' \) \
        -alpha off -compose CopyOpacity -composite \
        -resize "$1x$1" -strip -define png:exclude-chunks=date,time PNG32:"$2"
}
for size in 16 32 48 64 128; do
    icon "$size" "../icons/tintwell-$size.png"
done
