#!/usr/bin/env bash
# DemoTitleTest.sh <Vorlund> <demo media folder> [cogsuite|detecta]
# Runs the main program on a copy of the demo title headless, on the virtual clock, with the
# title's scripted run (demo/headless.ini): the input of a person's way through the screens
# and the frames written on the way. Checks that the title ends by its own way out with exit
# code 0, before the run's length, with no message box (the title shows every report) and no
# sanitizer report, that the frames show each screen's pictures at known pixels, and what
# the programs it started were given: the text viewer the readme, the robotics software
# (Cogsuite, or Detecta with the Pilotdeck module) the robot program, and that nothing of the
# hand-over to Detecta is left in its folders.
set -uo pipefail
program=$1
media=$2
robotics=${3:-cogsuite}
source_root=$(cd "$(dirname "$0")/../../.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source_root/tests/product/main/DemoTitle.sh"
prepare_title "$work" "$media" "$(dirname "$program")" "$robotics" || { echo "FAIL: the title cannot be prepared"; exit 1; }
frames=$work/frames
{
    echo
    cat "$source_root/demo/headless.ini"
    echo "frames = $frames"
    # Written only when the run is still going just before its length.
    length=$(sed -n 's/^length_ms *= *//p' "$source_root/demo/headless.ini")
    echo "event = at $((length - 1)) frame not-ended"
    echo "[message_box]"
    echo "log = $work/boxes.log"
} >>"$settings"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

(cd "$work" && exec env VORLUND_PLATFORM="$settings" "$program" >"$work/out" 2>"$work/err")
code=$?
[ "$code" -eq 0 ] || fail "exit code $code, expected 0"
[ -f "$frames/not-ended.png" ] && fail "the title did not end by its own way out before the run's length"
# Until the title has its login, the launch's lookup of the user's name reports that no user
# is logged in: that one box is expected.
if [ ! -f "$work/Installed/Scripts/Login.ini" ] && [ -s "$work/boxes.log" ]; then
    grep -v 'Facility: Messenger\\nCode: 25"' "$work/boxes.log" >"$work/boxes.unexpected"
    [ "$(grep -c . "$work/boxes.log")" -eq 1 ] || cp "$work/boxes.log" "$work/boxes.unexpected"
    mv "$work/boxes.unexpected" "$work/boxes.log"
fi
[ -s "$work/boxes.log" ] && fail "message boxes were shown: $(cat "$work/boxes.log")"
if grep -qE "Sanitizer|runtime error|double free" "$work/err"; then
    fail "a sanitizer report"
    head -40 "$work/err"
fi

# The colour of a pixel, RRGGBB.
pixel() {
    convert "$1" -alpha off -format "%[hex:p{$2,$3}]" info:
}

# frame <frame> <x> <y> <expected RRGGBB> <what it shows>
frame() {
    local file=$frames/$1.png
    if [ ! -f "$file" ]; then
        fail "$1: no frame written"
        return
    fi
    local got
    got=$(pixel "$file" "$2" "$3")
    [ "$got" = "$4" ] || fail "$1 at ($2, $3): $got, expected $4 ($5)"
}

# picture <frame> <x> <y> <picture> <left> <top> <what it shows>: the frame shows the
# picture's pixel there, the picture's corner at (left, top).
picture() {
    frame "$1" "$2" "$3" "$(pixel "$work/Installed/Media/$4" $(($2 - $5)) $(($3 - $6)))" "$7"
}

# between <frame> <x> <y> <picture A> <picture B> <what it shows>: each channel of the frame's
# pixel lies strictly between those of the two full-window pictures' pixels there, or equals
# them where they agree, and the pixel is neither picture's.
between() {
    local file=$frames/$1.png
    if [ ! -f "$file" ]; then
        fail "$1: no frame written"
        return
    fi
    local got a b
    got=$(pixel "$file" "$2" "$3")
    a=$(pixel "$work/Installed/Media/$4" "$2" "$3")
    b=$(pixel "$work/Installed/Media/$5" "$2" "$3")
    local channel ok=yes
    for channel in 0 2 4; do
        local g=$((16#${got:channel:2})) x=$((16#${a:channel:2})) y=$((16#${b:channel:2}))
        local low=$((x < y ? x : y)) high=$((x > y ? x : y))
        if [ $low -eq $high ]; then
            [ $g -eq $low ] || ok=no
        elif [ $g -le $low ] || [ $g -ge $high ]; then
            ok=no
        fi
    done
    [ $ok = yes ] || fail "$1 at ($2, $3): $got, not between $a and $b ($6)"
}

# shows <frame> <left> <top> <width> <height> <RRGGBB> <what it shows>: some pixel of the
# rectangle has the colour.
shows() {
    local file=$frames/$1.png
    if [ ! -f "$file" ]; then
        fail "$1: no frame written"
        return
    fi
    convert "$file" -alpha off -crop "$4x$5+$2+$3" +repage -unique-colors txt:- | grep -qi "#$6" \
        || fail "$1: no pixel of $6 in the $4 by $5 rectangle at ($2, $3) ($7)"
}

for name in intro login login-typing login-players login-picked login-anna menu-fading menu menu-bye menu-quit-corner menu-quit menu-quit-pressed build build-playing \
    build-next build-last gallery gallery-scrolled help robots robots-launched bye; do
    [ -f "$frames/$name.png" ] && [ "$(identify -format %wx%h "$frames/$name.png")" != 640x480 ] \
        && fail "$name: the frame is not 640 by 480"
done

# The intro at twice its size: black bands above and below, its flat blue, its name and frame
# number in the middle, and no pointer.
frame intro 5 5 000000 "the black band above the intro"
frame intro 635 475 000000 "the black band below the intro"
frame intro 20 60 1C2A4A "the intro's background"
frame intro 320 420 1C2A4A "the intro's background above its lower edge"
shows intro 160 200 320 80 F0C840 "the intro's name and frame number"
frame intro 120 220 1C2A4A "no pointer where the menu's pointer will be"

# region <frame> <x> <y> <width> <height> <flat|ink> <what it shows>: the region is one colour
# (flat) or holds more than one, as text does (ink).
region() {
    local file=$frames/$1.png
    [ -f "$file" ] || return
    local colours
    colours=$(convert "$file" -alpha off -crop "$4x$5+$2+$3" +repage -format %k info:)
    case $6 in
    flat) [ "$colours" -eq 1 ] || fail "$1: $7 shows $colours colours, expected one" ;;
    ink) [ "$colours" -gt 1 ] || fail "$1: $7 is one colour, expected text" ;;
    esac
}

# The login screen: no players at first and the buttons disabled; the name typed in the field;
# Bert and Anna listed one below the other; Bert picked into the field, the buttons enabled;
# Bert deleted, Anna alone in the list.
region login 48 104 244 60 flat "the empty list"
region login 348 116 244 40 flat "the empty name field"
frame login 350 260 5A6470 "the disabled OK button"
region login-typing 348 116 244 40 ink "the name typed"
region login-players 48 104 244 20 ink "the first row, Bert"
region login-players 48 124 244 20 ink "the second row, Anna"
region login-players 48 144 244 40 flat "the list below its rows"
region login-players 348 116 244 40 flat "the field emptied after New"
region login-picked 348 116 244 40 ink "the name picked"
frame login-picked 345 190 2F6FB0 "the New button, enabled"
frame login-picked 485 190 2F6FB0 "the Delete button, enabled"
frame login-picked 345 258 2F6FB0 "the OK button, enabled"
region login-anna 48 104 244 20 ink "Anna, the list's first row after Bert's deletion"
region login-anna 130 124 160 40 flat "the list below Anna, right of the pointer"

# The accounts: Bert's file deleted, Anna's saved at the end.
[ -f "$work/State/Users/0.ini" ] && fail "Bert's account is still there"
[ "$(cat "$work/State/Users/1.ini" 2>/dev/null)" = "$(printf 'User=Anna\r\n\r')" ] \
    || fail "Anna's account: $(od -c "$work/State/Users/1.ini" 2>&1 | head -3)"

# The menu: the player's name in the band.
region menu 286 18 128 30 ink "the player's name"

# The menu while it opens: the background half way from one picture to the other, the
# tiles' panel on its way up.
between menu-fading 620 250 MenuBackground.bmp MenuBackgroundLate.bmp "the background fading"
frame menu-fading 320 10 F0C840 "the band, the same in both pictures"
frame menu-fading 60 430 B04030 "the Build tile on the way up"
between menu-fading 60 180 MenuBackground.bmp MenuBackgroundLate.bmp "the background where the tile will be"
# The buttons' panel on its way in from the right, about half way (Start's plate shades from top
# to bottom only, so any column away from its rim and caption shows the same colour).
between menu-fading 215 324 MenuBackground.bmp MenuBackgroundLate.bmp "the background where Start will be"
picture menu-fading 560 324 MenuButtonUp.bmp 450 300 "Start's plate on the way in"
# The menu: the background faded, the tiles in place, one with the pointer's tip on it, the
# heading, the door's keyed corners.
frame menu 320 10 F0C840 "the background's band"
picture menu 320 470 MenuBackgroundLate.bmp 0 0 "the background's second gradient"
picture menu 620 300 MenuBackgroundLate.bmp 0 0 "the second background beside the tiles"
shows menu 40 80 560 40 F0F0F0 "the heading in the system font"
shows menu 164 432 312 48 FFD24A "the hint in the bitmap font"
frame menu 60 180 B04030 "the Build tile"
picture menu 300 200 MenuGallery.bmp 240 160 "the Gallery tile"
picture menu 599 279 MenuRobots.bmp 440 160 "the Robots tile's last pixel"
frame menu 120 220 000000 "the pointer's tip, the hot spot of its sheet's cell, on the Build tile"
frame menu 529 5 F0C840 "the band behind the door's transparent corner"
frame menu 540 28 C02828 "the door"
picture menu-bye 560 20 MenuBye.bmp 528 4 "the door with the pointer beside it"

# The menu's buttons below the tiles: Start up, its caption in the bitmap font; Quit up,
# its caption in the system font; their keyed corners; Quit not entered on its corner, rolled
# over, then pressed one pixel down and right.
picture menu 210 300 MenuBackgroundLate.bmp 0 0 "the background behind Start's keyed corner"
picture menu 211 324 MenuButtonUp.bmp 210 300 "Start's plate"
frame menu 237 323 FFD24A "the S of Start's caption in the bitmap font, after two blank cells"
picture menu 211 380 MenuButtonUp.bmp 210 356 "Quit's plate"
shows menu 210 356 220 48 FFFFFF "Quit's caption in the system font"
picture menu-quit-corner 428 380 MenuButtonUp.bmp 210 356 "Quit up, the pointer on its keyed corner"
picture menu-quit 211 380 MenuButtonRollover.bmp 210 356 "Quit rolled over"
picture menu-quit-pressed 212 381 MenuButtonDown.bmp 211 357 "Quit pressed"
picture menu-quit-pressed 210 380 MenuBackgroundLate.bmp 0 0 "the background left of the pressed plate"

# The building screen: step 1 at its first frame (the white bar at the left), its parts slid in
# at the player's top right, Prev disabled, Next enabled, the slider's thumb at a quarter.
frame build 45 100 FFFFFF "step 1's first frame: the bar at the left"
frame build 200 250 3060A0 "step 1's colour"
frame build 236 88 F4F0E0 "the parts of step 1 in the element display"
frame build 386 196 5A6470 "Prev, disabled at the first step's beginning"
frame build 486 196 2F6FB0 "Next, enabled"
frame build 118 333 F0C840 "the slider's thumb at step 1 of 4"
frame build-playing 45 100 3060A0 "step 1 playing: the bar has moved on"
frame build-playing 386 196 2F6FB0 "Prev, enabled once the movie has left its beginning"
frame build-next 200 250 A05030 "step 2 after Next and its transition"
frame build-next 192 333 F0C840 "the slider's thumb at step 2"
frame build-last 200 250 904090 "step 4, which the slider was dragged to"
frame build-last 486 196 5A6470 "Next, disabled at the last step"
frame build-last 340 333 F0C840 "the slider's thumb at its end"

# The gallery: the picture's top left in the view, both thumbs at their starts; then both
# thumbs dragged, the picture moved by their values (350 of 700 across, 285 of 570 down).
picture gallery 45 100 GalleryPicture.bmp 40 72 "the picture's top left"
frame gallery 45 415 F0C840 "the horizontal thumb at its start"
frame gallery 555 80 F0C840 "the vertical thumb at its start"
picture gallery 545 100 GalleryBackground.bmp 0 0 "the background right of the view"
picture gallery-scrolled 300 200 GalleryPicture.bmp -310 -213 "the picture scrolled by both thumbs"
frame gallery-scrolled 290 415 F0C840 "the horizontal thumb in the middle"
frame gallery-scrolled 555 237 F0C840 "the vertical thumb in the middle"


# The menu's help button, its rollover picture under the pointer.
picture menu-bye 430 28 MenuHelpUp.bmp 420 4 "the help button"

# The help: the readme handed to the text viewer, as its Linux path.
frame help 320 10 F0C840 "the help's band"
picture help 560 436 HelpBackUp.bmp 540 420 "the help's Back button"
programs=$work/State/Programs
record_is() {
    local record=$1 expected=$2 what=$3
    if [ ! -f "$record" ]; then
        fail "$what: not started (no $(basename "$record"))"
    elif [ "$(cat "$record")" != "$expected" ]; then
        fail "$what: the record differs:"
        diff <(echo "$expected") "$record"
    fi
}
record_is "$programs/Viewer/viewer.record" "command line=$programs/Viewer/viewer $work/Installed/readme.txt
folder=$work
argument=$programs/Viewer/viewer
argument=$work/Installed/readme.txt" "the text viewer"

# The robots: Launch under the pointer shows its rollover picture, and the screen is drawn
# again after the robotics software ended.
picture robots 300 220 RobotsLaunchRollover.bmp 220 200 "the Launch button's rollover picture"
picture robots 320 300 RobotsBackground.bmp 0 0 "the background below Launch"
picture robots-launched 300 220 RobotsLaunchRollover.bmp 220 200 "the Launch button after the launch"
picture robots-launched 560 436 RobotsBackUp.bmp 540 420 "the robots' Back button after the launch"
picture bye 320 300 ByeBackground.bmp 0 0 "the good-bye screen"

if [ "$robotics" = cogsuite ]; then
    # Started from its folder on exactly the program of the product folder and the player
    # logged in, byte for byte.
    record_is "$programs/Cogsuite/CGS2.exe.record" 'command line=CGS2.exe program="P:\Products\Vorlund\Program\Robo 1.cgp" username="Anna"
folder=P:\Cogsuite
argument=CGS2.exe
argument=program=P:\Products\Vorlund\Program\Robo 1.cgp
argument=username=Anna' "Cogsuite"
else
    record_is "$programs/Detecta/detecta.exe.record" 'folder=P:\Detecta\navigate
Prog.ini=P:\Products\Vorlund\Program\Robo 1.qbx
Startup=2000
NAVIGATE 2000=Pilotdeck,Core
module copy=yes
window
module started
message=1024 wParam=51 lParam=2000
module exit=0
closed' "Detecta"
    # Nothing of the hand-over is left: Detecta's folders hold what they held before and
    # Glyphrun's reset load file; its start-up file is back at its own start.
    left=$(cd "$programs" && find Detecta Windows | sort | tr '\n' ' ')
    [ "$left" = "Detecta Detecta/Tools Detecta/Tools/Glyphrun Detecta/Tools/Glyphrun/glyphrun.ini Detecta/detecta.exe Detecta/detecta.exe.record Detecta/navigate Windows Windows/Detecta.ist " ] \
        || fail "Detecta's folders hold: $left"
    [ "$(tr -d '\r' <"$programs/Detecta/Tools/Glyphrun/glyphrun.ini")" = $'[work]\nLOADFILE=###new.prg' ] \
        || fail "glyphrun.ini: $(cat "$programs/Detecta/Tools/Glyphrun/glyphrun.ini")"
    [ "$(tr -d '\r' <"$programs/Windows/Detecta.ist")" = $'[NAVIGATE]\n[INIT]\nStartup=16' ] \
        || fail "Detecta.ist: $(cat "$programs/Windows/Detecta.ist")"
fi

[ $failures -eq 0 ] && echo "PASS: the demo title ($robotics)"
exit $((failures > 0))
