#!/usr/bin/env bash
# CheckLayeringTest.sh <source tree>
# Runs the layering check on a copy of the platform layer with one include planted at a
# time, and compares its verdict with the expected one.
set -uo pipefail
source_tree=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/layering-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tools"
cp -R "$source_tree/platform" "$work/"
cp "$source_tree/tools/check-layering" "$work/tools/"

failures=0

# expect <pass|fail> <file> <include line>: plants the line in a new file of the copy,
# runs the check, and removes the file again.
expect() {
    local verdict=$1 file=$2 line=$3
    mkdir -p "$work/$(dirname "$file")"
    printf '%s\n' "$line" >"$work/$file"
    "$work/tools/check-layering" "$work" >"$work/out" 2>&1
    local code=$?
    rm -f "$work/$file"
    if [ "$verdict" = pass ] && [ $code -ne 0 ]; then
        echo "FAILED: '$line' in $file was refused:" >&2
        sed 's/^/  /' "$work/out" >&2
        failures=$((failures + 1))
    elif [ "$verdict" = fail ] && { [ $code -eq 0 ] || ! grep -qF "$file" "$work/out"; }; then
        echo "FAILED: '$line' in $file was not refused by name:" >&2
        sed 's/^/  /' "$work/out" >&2
        failures=$((failures + 1))
    fi
}

expect pass platform/src/files/Planted.cpp   '#include <sys/stat.h>'
expect fail platform/src/files/Planted.cpp   '#include <SDL.h>'
expect fail platform/src/user/Planted.h      '#include "SDL_scancode.h"'
expect fail platform/src/backend/Planted.cpp '#include <SDL_video.h>'
expect fail platform/include/win32/planted.h '#include <SDL.h>'
expect pass platform/src/backend/sdl/Planted.cpp '#include <SDL.h>'
expect fail platform/src/backend/sdl/Planted.cpp '#include <libavcodec/avcodec.h>'
expect fail platform/src/files/Planted.cpp   '#include <ft2build.h>'
expect fail framework/core/Planted.cpp       '#include <SDL.h>'
expect fail framework/core/Planted.cpp       '#include <unistd.h>'
# The allow-list: the JPEG codec's own sources, and only they, include the JPEG library.
expect pass framework/graphics/images/JpegPlanted.cpp '#include <jpeglib.h>'
expect pass framework/graphics/images/JpegPlanted.h   '#include "jpeglib.h"'
expect fail framework/graphics/images/Planted.cpp     '#include <jpeglib.h>'
expect fail framework/graphics/images/JpegPlanted.cpp '#include <SDL.h>'
expect fail framework/graphics/JpegPlanted.cpp        '#include <jpeglib.h>'
expect fail framework/graphics/images/sub/JpegPlanted.cpp '#include <jpeglib.h>'
# The floors: each includes itself and the floors below it, never one above or beside it.
expect pass engine/Planted.cpp                '#include "framework/core/Types.h"'
expect fail framework/core/Planted.cpp        '#include "engine/Script.h"'
expect pass app/Planted.cpp                   '#include "app/display/Viewport.h"'
expect fail app/display/Planted.h             '#include "app/Application.h"'
expect fail controls/Planted.cpp              '#include "product/bi/Player.h"'
expect pass product/bi/Planted.cpp            '#include "product/Floater.h"'
expect fail product/Planted.cpp               '#include "product/bi/Player.h"'
expect pass product/main/Planted.cpp          '#include "product/bi/Player.h"'
# The companion programs stand on the platform layer alone.
expect pass launcher/Planted.cpp              '#include <win32/user.h>'
expect pass launcher/Planted.cpp              '#include "launcher/Dib.h"'
expect fail launcher/Planted.cpp              '#include "framework/core/Types.h"'
expect fail pilotdeck/Planted.cpp             '#include "engine/Messenger.h"'

# The layer's modules: each includes the modules its line in platform/CMakeLists.txt USES.
expect pass platform/src/display/Planted.cpp '#include "user/WindowTable.h"'
expect fail platform/src/user/Planted.cpp    '#include "display/Presenter.h"'
expect fail platform/src/backend/Planted.h   '#include "user/Input.h"'
expect fail platform/src/backend/Planted.cpp '#include "backend/headless/HeadlessBackend.h"'
expect pass platform/src/backend/choice/Planted.cpp '#include "backend/headless/HeadlessBackend.h"'

# expect_declaration <pass|fail> <sed expression> <text>: edits the copy's module lines,
# runs the check and restores them; a refusal must name the text.
expect_declaration() {
    local verdict=$1 edit=$2 text=$3
    cp "$work/platform/CMakeLists.txt" "$work/CMakeLists.saved"
    sed -i -E "$edit" "$work/platform/CMakeLists.txt"
    "$work/tools/check-layering" "$work" >"$work/out" 2>&1
    local code=$?
    mv "$work/CMakeLists.saved" "$work/platform/CMakeLists.txt"
    if [ "$verdict" = pass ] && [ $code -ne 0 ]; then
        echo "FAILED: the module lines after '$edit' were refused:" >&2
        sed 's/^/  /' "$work/out" >&2
        failures=$((failures + 1))
    elif [ "$verdict" = fail ] && { [ $code -eq 0 ] || ! grep -qF -- "$text" "$work/out"; }; then
        echo "FAILED: the module lines after '$edit' were not refused with '$text':" >&2
        sed 's/^/  /' "$work/out" >&2
        failures=$((failures + 1))
    fi
}

expect_declaration pass 's/^vorlund_platform_module\(pixels\)/vorlund_platform_module(pixels USES core)/' ''
expect_declaration fail 's/^vorlund_platform_module\(backend USES core\)/vorlund_platform_module(backend USES user core)/' \
    'backend -> user -> backend'
expect_declaration fail 's/^vorlund_platform_module\(core\)/vorlund_platform_module(core USES gdi)/' 'core -> gdi'
expect_declaration fail 's/^vorlund_platform_module\(pixels\)/vorlund_platform_module(pixels USES nowhere)/' \
    'pixels USES nowhere'

exit $((failures > 0))
