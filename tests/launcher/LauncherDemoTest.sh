#!/usr/bin/env bash
# LauncherDemoTest.sh <bin folder> <demo media folder>
# Runs the disc's launcher of the demo (demo/make-launcher) headless, on the virtual clock,
# with its scripted run (demo/launcher-headless.ini), which walks its screens by their
# buttons and writes a frame of each. Installed: the product's screen, the product support,
# back, the online screen, back, and Run, which must start the installed title (its window
# "Vorlund" appears; the test then ends it); each screen's buttons differ from the others'
# and Back shows the first again. Not installed: the first screen differs from the installed
# one, its last button ends the launcher and nothing is started. Both end with exit code 0
# and no message box.
set -uo pipefail
bin=$1
media=$2
source_root=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
title=
cleanup() {
    [ -n "$title" ] && kill "$title" 2>/dev/null
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# launch <installation>: the launcher's demo made afresh in $work/<installation>, run
# headless with the scripted walk; its frames in $run/frames.
launch() {
    run=$work/$1
    "$source_root/demo/make-launcher" "$run" "$bin" "$1" || { fail "$1: the launcher's demo cannot be made"; return 1; }
    mkdir -p "$run/C/Media"
    cp "$media"/* "$run/C/Media/"
    {
        echo
        cat "$source_root/demo/launcher-headless.ini"
        echo "frames = $run/frames"
        echo "[message_box]"
        echo "log = $run/boxes.log"
    } >>"$run/platform.ini"
    (cd "$run" && exec env VORLUND_PLATFORM="$run/platform.ini" "$bin/LaunchVLD" >"$run/out" 2>"$run/err")
    local code=$?
    [ "$code" -eq 0 ] || fail "$1: the launcher's exit code $code, expected 0"
    [ -s "$run/boxes.log" ] && fail "$1: message boxes were shown: $(cat "$run/boxes.log")"
    if grep -qE "Sanitizer|runtime error" "$run/err"; then
        fail "$1: a sanitizer report"
        head -40 "$run/err"
    fi
    return 0
}

# The captions of a frame's five buttons: the inside of each, within the focus rectangle.
column() {
    local top
    for top in 236 273 310 347 384; do
        convert "$1" -crop "198x18+34+$((top + 6))" +repage -depth 8 rgb:-
    done
}

# same|differs <frame A> <frame B> <what>
buttons() {
    local a=$2 b=$3
    if [ ! -f "$a" ] || [ ! -f "$b" ]; then
        fail "$4: a frame is missing ($(basename "$a"), $(basename "$b"))"
        return
    fi
    if cmp -s <(column "$a") <(column "$b"); then
        [ "$1" = same ] || fail "$4: the buttons did not change"
    else
        [ "$1" = differs ] || fail "$4: the buttons differ"
    fi
}

# The title that Run started: the process of the top-level window titled "Vorlund" in the
# run's runtime folder, awaited for up to 30 seconds.
started_title() {
    local entry
    for _ in $(seq 300); do
        entry=$(grep -lx "title=Vorlund" "$1"/runtime/windows/w* 2>/dev/null | head -1)
        if [ -n "$entry" ]; then
            sed -n 's/^pid=//p' "$entry"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

if launch installed; then
    frames=$run/frames
    buttons differs "$frames/first.png" "$frames/support.png" "the product support"
    buttons differs "$frames/first.png" "$frames/online.png" "the online screen"
    buttons differs "$frames/support.png" "$frames/online.png" "the online screen after the support"
    buttons same "$frames/first.png" "$frames/back.png" "back on the first screen"
    if title=$(started_title "$run"); then
        # Ended as its user would close it: SIGTERM closes its window.
        kill -TERM "$title"
        for _ in $(seq 100); do
            kill -0 "$title" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$title" 2>/dev/null && fail "the started title did not end on SIGTERM"
        title=
    else
        fail "Run did not start the installed title (no window \"Vorlund\"): $(cat "$run/err")"
    fi
    installed_first=$frames/first.png
fi

if launch not-installed; then
    frames=$run/frames
    buttons differs "$installed_first" "$frames/first.png" "the first screen without the installation"
    buttons differs "$frames/first.png" "$frames/support.png" "the product support without the installation"
    # The online button does nothing there, and Exit ends the launcher before the last frame.
    buttons same "$frames/first.png" "$frames/online.png" "the online button without the installation"
    [ -f "$frames/back.png" ] && fail "the launcher did not end by its Exit button"
    ls "$run"/runtime/windows/w* >/dev/null 2>&1 && fail "a window stays after the launcher: $(cat "$run"/runtime/windows/w*)"
fi

[ $failures -eq 0 ] && echo "PASS: the demo's launcher"
exit $((failures > 0))
