#!/usr/bin/env bash
# VorlundEndsCleanlyTest.sh <Vorlund> <demo media folder> <case>
# Runs the program on a copy of the demo title until its window shows the first screen,
# ends the run from outside, and checks that it shut down in its ordinary way: the exit
# code the README gives, within two seconds, and no sanitizer report.
#   Interrupted          SIGINT and SIGTERM, headless and on an Xvfb server: exit 0
#   WindowDestroyed      the window destroyed by another X client: exit 2
#   DisplayLost          the X server killed: exit 2
set -uo pipefail
# Job control: the program runs in a process group of its own, not ignoring SIGINT as a
# background job of a script would.
set -m
program=$1
media=$2
case=$3
source_root=$(cd "$(dirname "$0")/../../.." && pwd)

work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$source_root/tests/product/main/DemoTitle.sh"
prepare_title "$work" "$media" "$(dirname "$program")" || { echo "FAIL: the title cannot be prepared"; exit 1; }

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Starts an Xvfb server of its own and sets DISPLAY.
start_server() {
    exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
    read -r _ server <&3
    local number
    read -r number <&3
    export DISPLAY=":$number"
}

stop_server() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=
    unset DISPLAY
}

# Whether the program's window titled "Vorlund" is shown: its entry among the windows of the
# run's runtime folder.
window_shown() {
    local entry
    for entry in "$work/State/runtime/windows/w$1-"*; do
        [ -f "$entry" ] && grep -qx 'title=Vorlund' "$entry" && grep -qx 'visible=1' "$entry" && return 0
    done
    return 1
}

# run <label> <expected exit code> <action>: starts the program, waits for its window, runs
# the action (with $pid the program's), and checks how the run ended.
run() {
    local label=$1 expected=$2 action=$3
    # Emptied before the start, so that the wait below never sees the last run's end.
    : >"$work/out"
    : >"$work/err"
    (cd "$work" && exec env VORLUND_PLATFORM="$settings" "$program" >"$work/out" 2>"$work/err") &
    pid=$!
    local waited=0
    until window_shown "$pid"; do
        if ! kill -0 "$pid" 2>/dev/null || [ $waited -ge 600 ]; then
            fail "$label: the program's window did not show"
            cat "$work/err"
            kill -9 "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            return
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    eval "$action"
    local tenths=0
    while kill -0 "$pid" 2>/dev/null && [ $tenths -lt 20 ]; do
        sleep 0.1
        tenths=$((tenths + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$label: still running two seconds after the end was asked for"
        kill -9 "$pid" 2>/dev/null
    fi
    wait "$pid"
    local code=$?
    [ "$code" -eq "$expected" ] || fail "$label: exit code $code, expected $expected"
    if grep -qE "Sanitizer|runtime error|double free" "$work/err"; then
        fail "$label: a sanitizer report"
        head -40 "$work/err"
    fi
}

# SDL's software renderer, as the other tests on Xvfb use; the dummy sound driver.
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS=suppressions=$source_root/tests/platform/backend/sdl/lsan.supp

case $case in
Interrupted)
    for signal in INT TERM; do
        unset DISPLAY WAYLAND_DISPLAY
        run "headless, SIG$signal" 0 "kill -$signal \$pid"
        start_server
        run "on a display, SIG$signal" 0 "kill -$signal \$pid"
        stop_server
    done
    ;;
WindowDestroyed)
    start_server
    run "window destroyed" 2 'xdotool search --pid $pid --name . windowclose'
    ;;
DisplayLost)
    start_server
    run "display lost" 2 'kill $server'
    grep -q "the connection to the X display was lost" "$work/err" || fail "display lost: no report of the lost connection"
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac

[ $failures -eq 0 ] && echo "PASS: $case"
exit $((failures > 0))
