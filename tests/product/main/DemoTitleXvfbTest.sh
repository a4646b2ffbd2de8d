#!/usr/bin/env bash
# DemoTitleXvfbTest.sh <Vorlund> <demo media folder>
# Runs the main program on a copy of the demo title in a real window of the X server it is
# given (DISPLAY, with SDL's X11 driver), takes a screenshot of its window once the intro has
# played, a player has logged in and the menu stands (its background faded, its panels in
# place) and checks the menu's pixels in it; then asks
# it to end (SIGTERM, which closes its window) and checks that it ends with exit code 0.
set -uo pipefail
program=$1
media=$2
source_root=$(cd "$(dirname "$0")/../../.." && pwd)

work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
source "$source_root/tests/product/main/DemoTitle.sh"
prepare_title "$work" "$media" "$(dirname "$program")" || { echo "FAIL: the title cannot be prepared"; exit 1; }
printf '[message_box]\nlog = %s\n' "$work/boxes.log" >>"$settings"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

(cd "$work" && exec env VORLUND_PLATFORM="$settings" "$program" >"$work/out" 2>"$work/err") &
pid=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --pid "$pid" --name '^Vorlund$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "FAIL: no window titled Vorlund: $(cat "$work/err")"
    exit 1
fi
# The intro (3 s) ends by itself; on the login screen a player types a name into the field and
# logs in with OK; the menu's fade (800 ms) and slides (600 ms) are over well before the shot.
sleep 4
xdotool mousemove --window "$window" 420 136 click 1
sleep 0.3
xdotool type --delay 50 Anna
sleep 0.5
xdotool mousemove --window "$window" 470 278 click 1
sleep 3
import -window "$window" "$work/menu.png" || fail "no screenshot of the window"

pixel() {
    convert "$1" -alpha off -format "%[hex:p{$2,$3}]" info:
}
if [ -f "$work/menu.png" ]; then
    [ "$(identify -format %wx%h "$work/menu.png")" = 640x480 ] || fail "the window is $(identify -format %wx%h "$work/menu.png"), not 640 by 480"
    check() {
        local got
        got=$(pixel "$work/menu.png" "$1" "$2")
        [ "$got" = "$3" ] || fail "the menu at ($1, $2): $got, expected $3 ($4)"
    }
    check 320 10 F0C840 "the background's band"
    check 60 180 B04030 "the Build tile, slid up into place"
    check 300 200 "$(pixel "$work/Installed/Media/MenuGallery.bmp" 60 40)" "the Gallery tile"
    check 620 300 "$(pixel "$work/Installed/Media/MenuBackgroundLate.bmp" 620 300)" "the background after its fade"
    check 540 28 C02828 "the door out"
fi

# Ended from outside: SIGTERM asks every window to close, as its user would.
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code after the close, expected 0"
[ -s "$work/boxes.log" ] && fail "message boxes were shown: $(cat "$work/boxes.log")"
grep -qE "Sanitizer|runtime error" "$work/err" && fail "a sanitizer report: $(head -20 "$work/err")"

[ $failures -eq 0 ] && echo "PASS: the demo title in a real window"
exit $((failures > 0))
