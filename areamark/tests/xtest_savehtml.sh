#!/usr/bin/env bash
# Starts Areamark in a real X server with a phone-style JPEG (stored 300 x 150, Exif orientation
# "turned right") on its command line, draws two rectangles, writes the map into a page that has
# no end of body and two hard-linked names, and compares the page byte for byte. A read-only
# page gets the "Cannot write" box and stays as it was. Chromium then loads the page and hits
# the map with document.elementFromPoint where a browser shows the picture.
# Usage: xtest_savehtml.sh PROGRAM HELPERS_DIR WORK_DIR
set -u
program=$1 helpers=$2 work=$3
source "$helpers/xtest.sh"
xtest_require convert import python3

rm -rf "$work"
mkdir -p "$work/web/img"
web="$work/web"
photo="$web/img/photo.jpg"
# White with a red block in the stored top left corner, which the turn puts top right.
convert -size 300x150 xc:white -fill red -draw 'rectangle 0,0,39,39' -quality 95 "$work/plain.jpg" ||
    xtest_fail "cannot make the test picture"
python3 - "$work/plain.jpg" "$photo" <<'EOF' || xtest_fail "cannot write the Exif orientation"
import struct, sys
jpeg = open(sys.argv[1], "rb").read()
exif = b"Exif\0\0" + b"MM\0*\0\0\0\x08" + b"\0\x01" + b"\x01\x12\0\x03\0\0\0\x01" + struct.pack(">H", 6) + b"\0\0" * 3
open(sys.argv[2], "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(exif) + 2) + exif + jpeg[2:])
EOF

# LF line ends, no "</body>", no line end after the last line.
printf '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Map</title>\n<style>body{margin:0}img{display:block}</style></head>\n<body>\n<img src="img/photo.jpg" alt="Photo">' \
    >"$web/index.htm"
ln "$web/index.htm" "$web/same.htm"
printf '<img src="img/photo.jpg">\r\n</body>\r\n' >"$web/locked.htm"
chmod 0444 "$web/locked.htm"
cp "$web/locked.htm" "$work/locked.expected"

# The link prompt alone after each shape: the alternative text is given elsewhere or not at all.
printf '[edit]\naskAlternativeText=false\n' >"$XDG_CONFIG_HOME/areamark.conf"
xtest_start_display
xtest_start "$program" "$photo"
wid=$(xtest_wait_window Areamark) || exit 1
sleep 0.5

# The picture as shown: the red block is 40 x 40 at the top right of a 150 x 300 picture.
import -window "$wid" "$work/window.png" || xtest_fail "cannot take a picture of the window"
box=$(convert "$work/window.png" -fuzz 25% -fill black +opaque '#ff0000' -format '%@' info:)
[[ $box =~ ^(39|40|41)x(39|40|41)\+([0-9]+)\+([0-9]+)$ ]] || xtest_fail "red block not found in the window ($box)"
ox=$((BASH_REMATCH[3] - 110)) oy=${BASH_REMATCH[4]}
white=$(convert "$work/window.png" -crop "150x300+$ox+$oy" +repage -fill black -fuzz 25% +opaque white \
    -format '%[fx:mean*3]' info:)
python3 -c "import sys; sys.exit(0 if float('$white') > 2.5 * (1 - 1600 / 45000) else 1)" ||
    xtest_fail "the picture is not shown turned (white share $white)"

rectangle() {
    local x1=$1 y1=$2 x2=$3 y2=$4 link=$5 prompt
    xtest_focus "$wid"
    xtest_drag "$wid" $((ox + x1)) $((oy + y1)) $((ox + x2)) $((oy + y2))
    prompt=$(xtest_other_window "$wid" '^Areamark$' "link prompt after the drag") || exit 1
    xtest_focus "$prompt"
    xdotool type --delay 20 "$link"
    xdotool key Return
    sleep 0.3
}
rectangle 115 5 145 35 red.html
rectangle 10 250 60 290 '#bottom'

# Into HTML: the save dialog, the page's path typed, Return.
save_into() {
    local page=$1 dialog
    xtest_focus "$wid"
    xdotool key ctrl+h
    dialog=$(xdotool search --sync --onlyvisible --name '^Save' 2>/dev/null | head -n 1)
    [ -n "$dialog" ] || xtest_fail "no save dialog"
    xtest_focus "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 10 "$page"
    xdotool key Return
    for ((i = 0; i < 50; i++)); do
        xdotool search --onlyvisible --name '^Save' >/dev/null 2>&1 || break
        sleep 0.1
    done
}
save_into "$web/index.htm"
sleep 0.5

printf '%s\n' '<!DOCTYPE html>' '<html><head><meta charset="utf-8"><title>Map</title>' \
    '<style>body{margin:0}img{display:block}</style></head>' '<body>' \
    '<img src="img/photo.jpg" usemap="#imapa" alt="Photo">' '' '<map name="imapa">' \
    '<area shape=rect coords="115,5,145,35" href="red.html">' \
    '<area shape=rect coords="10,250,60,290" href="#bottom">' '</map>' >"$work/expected.htm"
for name in index.htm same.htm; do
    if ! cmp -s "$work/expected.htm" "$web/$name"; then
        diff <(od -c "$work/expected.htm") <(od -c "$web/$name") | head -20 >&2
        xtest_fail "$name is not the expected page"
    fi
done
echo "map written after the last line, under both names of the page"

save_into "$web/locked.htm"
box=$(xtest_other_window "$wid" '^Areamark$' "message for the read-only page") || exit 1
xtest_focus "$box"
xdotool key Return
cmp -s "$work/locked.expected" "$web/locked.htm" || xtest_fail "the read-only page was changed"
[ "$(stat -c %a "$web/locked.htm")" = 444 ] || xtest_fail "the read-only page's mode changed"
echo "read-only page left as it was"

xtest_browser_or_pass
# The page as written, with a script after it that asks what lies under a few points.
cp "$web/index.htm" "$web/check.htm"
cat >>"$web/check.htm" <<'EOF'
<script>
window.addEventListener('load', () => {
  const img = document.querySelector('img');
  const at = (x, y) => { const e = document.elementFromPoint(x, y); return e.tagName + (e.getAttribute('href') || ''); };
  const out = document.createElement('pre');
  out.id = 'hits';
  out.textContent = ['size ' + img.width + 'x' + img.height, 'red ' + at(130, 20), 'bottom ' + at(35, 270),
                     'between ' + at(75, 150), 'corner ' + at(10, 10)].join('|');
  document.body.appendChild(out);
});
</script>
EOF
xtest_browser_hits "$web/check.htm" "$work" 'size 150x300|red AREAred.html|bottom AREA#bottom|between IMG|corner IMG'
echo "chromium follows the map where it shows the picture"
