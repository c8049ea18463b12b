# What the Tintwell X tests share. Source it with PROGRAM DATA_FOLDER XTEST_HELPERS_FOLDER as
# the script's own arguments; it leaves a copy of the program beside the test data in $work.
source "$3/xtest.sh"
xtest_require xclip

# The program reads its data beside itself: run a copy beside the test data.
work=$(mktemp -d)
trap 'xtest_exit; rm -rf "$work"' EXIT
cp "$1" "$work/tintwell"
# The palettes too stay out of the user's.
export XDG_DATA_HOME="$work/data"
cp "$2"/color_names.txt "$2"/netscape.pal "$2"/windows.pal "$work/"

key() { xdotool key --clearmodifiers "$@"; sleep 0.15; }

# Types the current color into the three byte fields; the focus must be in redByte and ends
# in byteShow.
type_bytes() {
    local value
    for value in "$@"; do
        key ctrl+a; xdotool type "$value"; key Tab
    done
}
