#!/usr/bin/env bash
# Starts Areamark in a real X server, opens the map of a page with two pictures through the
# File menu (the file dialog, then the choice of picture), moves a rectangle with the Select tool,
# writes the map back with Ctrl+Shift+H and compares the page whole; then asks Chromium what lies
# under the moved rectangle and tidy whether the page is still sound.
# Usage: xtest_openmap.sh PROGRAM HELPERS_DIR WORK_DIR
set -u
program=$1 helpers=$2 work=$3
source "$helpers/xtest.sh"
xtest_require convert import

rm -rf "$work"
site="$work/site"
mkdir -p "$site/img"
convert -size 200x150 xc:'#ff0000' "$site/img/red pic.gif" || xtest_fail "cannot make the test picture"
convert -size 40x40 xc:'#0000ff' "$site/img/other.gif" || xtest_fail "cannot make the test picture"

# A page in CR LF whose second map is as into HTML writes it.
page() {
    printf '<!DOCTYPE html>\r\n<html lang="de"><head><meta charset="utf-8"><title>Grüße</title></head>\r\n<body>\r\n'
    printf '<p>Erste Karte: <img src="img/other.gif" alt="Blau" usemap="#first"></p>\r\n'
    printf '<map name="first"><area shape=rect coords="0,0,10,10" href="first.html" alt="Erste"></map>\r\n'
    printf '<p>Zweite: <img src="img/red%%20pic.gif" alt="Rot" width="200" height="150" usemap="#imapa"></p>\r\n'
    printf '\r\n<map name="imapa">\r\n'
    printf '<area shape=rect coords="%s" href="folder/file.html" alt="Red &quot;box&quot;">\r\n' "$1"
    printf '<area shape=circle coords="160,40,20" nohref alt="Kreis">\r\n</map>\r\n</body>\r\n</html>\r\n'
}
page 20,30,120,90 >"$site/index.htm"
page 30,35,130,95 >"$work/expected.htm"

xtest_start_display
xtest_start "$program"
wid=$(xtest_wait_window Areamark) || exit 1
sleep 0.5

xtest_open_page_map "$wid" "$site/index.htm" || exit 1
# Two pictures use maps: the second one is chosen from the list.
choice=$(xtest_other_window "$wid" '^Areamark$' "choice of picture") || exit 1
xtest_focus "$choice"
xdotool key Down
sleep 0.1
xdotool key Return
sleep 0.8

read -r ox oy < <(xtest_picture_at "$wid" "$work" '#ff0000' 200x150 "the page's second picture") || exit 1

# The Select tool from the right-button pop-up menu, then the rectangle dragged by 10 and 5.
xtest_move_and_write_back "$wid" $((ox + 60)) $((oy + 60)) 10 5
xtest_same_bytes "$work/expected.htm" "$site/index.htm" "the page does not hold the moved rectangle in place of the old map"
echo "page written back with the moved rectangle, every other byte as it was"

if command -v tidy >/dev/null 2>&1; then
    # 0: nothing to say, 1: warnings only; 2 would be errors.
    tidy -q -e "$site/index.htm" 2>"$work/tidy.txt"
    [ $? -le 1 ] || { cat "$work/tidy.txt" >&2; xtest_fail "tidy finds errors in the written page"; }
    echo "tidy finds no errors"
fi

xtest_browser_or_pass
cp "$site/index.htm" "$site/check.htm"
cat >>"$site/check.htm" <<'EOF'
<script>
window.addEventListener('load', () => {
  const box = document.querySelector('img[usemap="#imapa"]').getBoundingClientRect();
  const at = (x, y) => {
    const e = document.elementFromPoint(box.left + x, box.top + y);
    return e.tagName + (e.getAttribute('href') || '');
  };
  const out = document.createElement('pre');
  out.id = 'hits';
  out.textContent = ['moved ' + at(125, 92), 'left behind ' + at(22, 32), 'circle ' + at(160, 40)].join('|');
  document.body.appendChild(out);
});
</script>
EOF
xtest_browser_hits "$site/check.htm" "$work" 'moved AREAfolder/file.html|left behind IMG|circle AREA'
echo "chromium follows the moved rectangle"
