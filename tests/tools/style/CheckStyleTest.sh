#!/usr/bin/env bash
# CheckStyleTest.sh <source tree>
# Runs the style check on a small tree with one file planted at a time, and compares its
# verdict (and, for a refusal, the advice it prints) with the expected one.
set -uo pipefail
source_tree=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/style-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tools" "$work/framework/core"
cp "$source_tree/tools/check-style" "$work/tools/"
cp "$source_tree/framework/core/ErrorFacilities.h" "$source_tree/framework/core/ErrorId.h" "$work/framework/core/"
# The codes that the advice names.
cat >"$work/framework/core/PlantedErrors.h" <<'END'
#pragma once
#include "framework/core/ErrorFacilities.h"
namespace Ravo::Omk {
namespace PlantedSystemError {
// The planted handle is missing.
inline constexpr ErrorId kNoPlantedHandle = MakeErrorId(kResourceSystemFacility, 31);
}
namespace PlantedStateError {
// The planted state refused.
inline constexpr ErrorId kRefused = MakeErrorId(kStateFacility, 3);
}
}
END

failures=0

# expect <pass|fail> <file> <text> [<advice>]: plants the text as a new file of the tree,
# runs the check and removes the file again. A refusal must name the file, and print the
# advice when one is given.
expect() {
    local verdict=$1 file=$2 text=$3 advice=${4:-}
    mkdir -p "$work/$(dirname "$file")"
    printf '%s\n' "$text" >"$work/$file"
    "$work/tools/check-style" "$work" >"$work/out" 2>&1
    local code=$?
    rm -f "$work/$file"
    if [ "$verdict" = pass ] && [ $code -ne 0 ]; then
        echo "FAILED: $file was refused:" >&2
        sed 's/^/  /' "$work/out" >&2
        failures=$((failures + 1))
    elif [ "$verdict" = fail ] && { [ $code -eq 0 ] || ! grep -qF "$file:" "$work/out" \
                                    || { [ -n "$advice" ] && ! grep -qF -- "$advice" "$work/out"; }; }; then
        echo "FAILED: $file was not refused with '${advice:-its name}':" >&2
        sed 's/^/  /' "$work/out" >&2
        failures=$((failures + 1))
    fi
}

# The tree as it is passes.
expect pass framework/core/Empty.h '#pragma once'

# codes-by-name: a code cited by its number, in any of the usual forms; the advice names
# the constant when the tree defines it.
expect fail framework/graphics/Planted.h '// Reports ResourceSystem 31 without a handle.' \
    '"ResourceSystem 31" is PlantedSystemError::kNoPlantedHandle'
expect fail framework/media/Planted.h    "    // Null after the movie engine's code 7." '[codes-by-name]'
expect fail framework/media/Planted.h    '    // False after a report: QuickTimeMovieEngineError 11 for a flag.' '"QuickTimeMovieEngineError 11"'
expect fail engine/Planted.h             '// Reports graphic error 61 while locked.' '"error 61"'
expect fail product/Planted.h            '// Graphic errors 50, 51 and 53.' '"errors 50"'
expect pass framework/graphics/Planted.h '// Reports PlantedSystemError::kNoPlantedHandle without a handle.'
expect pass framework/graphics/Planted.h '// The depth codes 1 to 4; ends with exit code 0; key code 255; 3 axes.'
expect pass product/bi/Planted.h          '// State 3 plays forward; Script 2 is the second; Application 1 of 2.'
expect fail product/bi/Planted.h          '// Reports StateError 3 when the state refuses.' '"StateError 3" is PlantedStateError::kRefused'
expect fail controls/Planted.h            '// Every failure reports Messenger 25, without context.' '"Messenger 25"'
expect pass framework/graphics/Planted.cpp '// ResourceSystem 31 in a source is not a header comment.'

# operation-comment: public operations of the upper half's headers.
expect fail app/Planted.h $'class Planted {\npublic:\n    int Width() const;\n};' 'app/Planted.h:3: int Width() const;'
expect pass app/display/Planted.h $'class Planted {\npublic:\n    explicit Planted(int size);\n    Planted(int a, int b);\n};'
expect pass app/display/Planted.h $'class Cache {\nprivate:\n    struct Less {\n        bool operator()(int a, int b) const;\n    };\npublic:\n    // Orders by size.\n    struct BySize {\n        bool operator()(int a, int b) const;\n    };\n};'
expect fail app/display/Planted.h $'class Cache {\npublic:\n    struct BySize {\n        bool operator()(int a, int b) const;\n    };\n};' 'app/display/Planted.h:4: bool operator()'
expect fail controls/Planted.h $'struct Planted {\n    // The width.\n    int Width() const;\n\n    bool Load(int a,\n              int b);\n};' \
    'controls/Planted.h:5: bool Load(int a,'
expect pass product/Planted.h $'class Planted : public Base {\npublic:\n    // The width and height.\n    int Width() const;\n    int Height() const;\n    ~Planted() override;\n    bool Load() override;\n    Planted();\n    Planted(Planted const&) = delete;\n\nprivate:\n    int Hidden();\n};'
expect pass product/bi/Planted.h $'class Planted {\n    int Hidden();\nprotected:\n    int AlsoHidden();\npublic:\n    // Reads the thing; false on failure.\n    bool Read(int size,\n              int count);\n};'
expect pass framework/core/Planted.h $'class Planted {\npublic:\n    int Width() const;\n};'

# platform-call-comment: each emulated call has its comment on the line above.
expect fail platform/include/win32/planted.h $'// Fills a rectangle; FALSE on failure.\nBOOL WINAPI FillRect(HDC context, const RECT* rect, HBRUSH brush);\nBOOL WINAPI PaintRgn(HDC context, HRGN region);' \
    'platform/include/win32/planted.h:3: BOOL WINAPI PaintRgn'
expect fail platform/include/directx/planted.h $'class IPlanted : public IUnknown {\npublic:\n    virtual HRESULT Lock() = 0;\n};' '[platform-call-comment]'
expect pass platform/include/win32/planted.h $'// Fills a rectangle; FALSE on failure.\nBOOL WINAPI FillRect(HDC context, const RECT* rect,\n    HBRUSH brush);\nusing CALLBACKPROC = BOOL(WINAPI*)(HWND window);'

# owner-not-delete: a local made by new and deleted by hand on the way out with null.
expect fail framework/core/Planted.cpp $'Thing* Make()\n{\n    auto* thing = new Thing;\n    if (!thing->Init()) {\n        delete thing;\n        return nullptr;\n    }\n    return thing;\n}' \
    'framework/core/Planted.cpp:5: delete thing; return nullptr;'
expect fail engine/Planted.cpp $'Thing* Make()\n{\n    Thing* const thing = Factory();\n    if (!thing)\n        return nullptr;\n    if (!thing->Init()) {\n        delete thing;\n\n        return ReportFailureNull(kBroken);\n    }\n    return thing;\n}' '[owner-not-delete]'
expect pass framework/core/Planted.cpp $'bool Close(Thing* thing)\n{\n    delete thing;\n    return true;\n}\nvoid Thing::Reset()\n{\n    delete m_part;\n    m_part = nullptr;\n}\nThing* Other()\n{\n    delete thing;\n    return nullptr;\n}'

exit $((failures > 0))
