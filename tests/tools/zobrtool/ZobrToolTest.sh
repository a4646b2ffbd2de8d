#!/usr/bin/env bash
# ZobrToolTest.sh <zobrtool> <case>
# Runs one case of the tool's tests in a fresh temporary folder, with the tool's platform
# settings (one drive on the host's root folder). The golden containers are annotated hex
# in golden/*.hex; golden/*.dump hold what dump writes for them.
set -uo pipefail
tool=$1
case=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zobrtool-test-XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# The bytes of an annotated hex file: comments from '#' on and blanks left out.
unhex() {
    sed 's/#.*//' "$1" | tr -d ' \t\n' | sed 's/../\\x&/g' | xargs -0 printf '%b'
}

# run <expected exit code> <command...>: runs the tool; its output is in out and err.
run() {
    local expected=$1
    shift
    "$tool" "$@" >out 2>err
    local code=$?
    if [ "$code" -ne "$expected" ]; then
        fail "zobrtool $* ended with $code, not $expected"
        sed 's/^/  out: /' out >&2
        sed 's/^/  err: /' err >&2
    fi
}

# contains <file> <text>: the file holds the text.
contains() {
    grep -qF -- "$2" "$1" || { fail "$1 does not hold \"$2\""; sed "s/^/  $1: /" "$1" >&2; }
}

# Overwrites bytes of a file at an offset with the bytes of a printf format.
put() {
    printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

golden() {
    for hex in "$here"/golden/*.hex; do
        local name
        name=$(basename "$hex" .hex)
        unhex "$hex" >"$name.zob"
    done
}

case_DumpsAndVerifiesGoldenContainers() {
    golden
    for hex in "$here"/golden/*.hex; do
        local name
        name=$(basename "$hex" .hex)
        run 0 dump "$name.zob"
        diff -u "$here/golden/$name.dump" out >&2 || fail "dump of $name.zob differs from golden/$name.dump"
        run 0 verify "$name.zob"
        contains out "$name.zob: valid, $(stat -c %s "$name.zob") bytes"
    done
    # A new archive is the golden one, byte for byte.
    mkdir empty
    run 0 pack empty made.zob
    cmp made.zob new-archive.zob || fail "a new archive differs from golden/new-archive.hex"
}

case_NamesTheFaultOfDamagedContainers() {
    golden
    # name | golden base | offset | bytes (or "cut N": keep N bytes) | what verify says
    local rows=(
        "body byte|new-archive|58|\\x00\\x02|chunk 1.2 at offset 38: the checksum is 0x8CA28813, its data give 0x"
        "child header|new-archive|66|\\x00\\x04|chunk 1.1 at offset 18: the checksum is 0x6572BDD3, the headers of its children give 0x"
        "header crc|one-container|17|\\x00|the file header's checksum is 0xAEBDC300, the top-level chunk headers give 0xAEBDC3EB"
        "size 0|new-archive|49|\\x00|chunk 1.2 at offset 38: its size 0 is below the 20-byte chunk header"
        "size 19|new-archive|49|\\x13|chunk 1.2 at offset 38: its size 19 is below the 20-byte chunk header"
        "size past parent|new-archive|49|\\x58|chunk 1.2 at offset 38: its size 88 reaches past the end of chunk 1.1 at offset 18 (86 bytes left)"
        "size past file|one-container|29|\\x15|chunk 1.1 at offset 18: its size 21 reaches past the end of the file (20 bytes left)"
        "huge size|data-chunk|22|\\xff|chunk 1.2 at offset 18: its size 18374686479671623706 reaches past the end of the file"
        "truncated|new-archive|cut 100|the file header gives the length 124, the file has 100 bytes"
        "short header|empty|cut 17|the file is 17 bytes, too short for the 18-byte file header"
        "magic case|empty|0|zobr|the file does not begin with the magic \"ZOBR\""
        "version 2|empty|13|\\x02|the file header gives version 2, not 1"
        "length one more|empty|11|\\x13|the file header gives the length 19, the file has 18 bytes"
        "bytes after the header|one-container|cut 30|12 bytes are left at the end of the file, too few for a 20-byte chunk header"
    )
    for row in "${rows[@]}"; do
        IFS='|' read -r name base offset bytes message <<<"$row"
        local file="damaged.zob"
        if [[ $offset == cut* ]]; then
            message=$bytes
            head -c "${offset#cut }" "$base.zob" >"$file"
        else
            cp "$base.zob" "$file"
            put "$file" "$offset" "$bytes"
        fi
        cp "$file" before.zob
        echo "row: $name" >&2
        run 1 verify "$file"
        contains err "zobrtool: verify: $file: $message"
        run 1 dump "$file"
        contains out "$message"
        cmp -s "$file" before.zob || fail "$name: verify or dump changed the file"
    done

    # An archive whose tree (chunk 1.5, the names and sizes) is damaged is not listed or
    # extracted from it: its sizes would be wrong.
    mkdir -p src/sub
    printf 'some bytes' >src/sub/a.txt
    run 0 pack src tree.zob
    # The tree is the last chunk: a byte of it near the end of the file.
    put tree.zob $(($(stat -c %s tree.zob) - 20)) '\x07'
    for command in list extract; do
        run 1 $command tree.zob $([ $command = extract ] && echo unpacked)
        contains err "zobrtool: $command: tree.zob: the archive's tree of names and sizes is damaged (its checksum does not match; see zobrtool verify)"
    done
    [ ! -e unpacked ] || fail "extract made the folder of an archive with a damaged tree"
    run 1 verify tree.zob
}

# The files of a folder by path, each with its size and checksum; folders end in '/'.
manifest() {
    (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while read -r path; do
        if [ -d "$path" ]; then echo "$path/"; else echo "$path $(stat -c %s "$path") $(cksum <"$path" | cut -d' ' -f1)"; fi
    done)
}

case_PacksListsAndExtractsAFolderUnchanged() {
    # Blanks in the names of the arguments and of the entries.
    local src="source folder"
    mkdir -p "$src/Movies/Deeper" "$src/Nothing"
    printf 'Read me first.\r\n' >"$src/readme.txt"
    : >"$src/empty.bin"
    head -c 1572864 /dev/urandom >"$src/big.bin"
    head -c 5000 /dev/zero | tr '\0' 'm' >"$src/Movies/intro.mov"
    printf 'a' >"$src/Movies/Deeper/with blank.txt"
    printf 'hidden' >"$src/.settings"
    cp "$src/readme.txt" "$src/Movies/readme.txt"

    run 0 pack "$src" "packed archive.zob"
    contains out "packed archive.zob: packed 7 files, 3 folders, 1577903 bytes"
    run 0 verify "packed archive.zob"

    run 0 list "packed archive.zob"
    cat >expected <<'LIST'
           6  .settings
     1572864  big.bin
           0  empty.bin
           -  Movies/
           -  Movies/Deeper/
           1  Movies/Deeper/with blank.txt
        5000  Movies/intro.mov
          16  Movies/readme.txt
           -  Nothing/
          16  readme.txt
7 files, 3 folders, 1577903 bytes
LIST
    diff -u expected out >&2 || fail "list differs from the packed folder"

    run 0 extract "packed archive.zob" "back here"
    contains out "extracted 7 files, 3 folders, 1577903 bytes into back here"
    diff -u <(manifest "$src") <(manifest "back here") >&2 || fail "the extracted folder differs from the packed one"

    # A second extract keeps what is there, says so, and changes nothing.
    printf 'changed' >"back here/readme.txt"
    run 1 extract "packed archive.zob" "back here"
    contains err "zobrtool: extract: back here/readme.txt: exists already and is left as it is"
    contains err "zobrtool: extract: back here/Movies/Deeper/with blank.txt: exists already and is left as it is"
    [ "$(cat "back here/readme.txt")" = changed ] || fail "extract replaced an existing file"
}

case_RefusesWrongUsageAndUnsafeRequests() {
    run 2
    contains err "zobrtool: no command given"
    contains err "usage: zobrtool <command> <arguments>"
    run 2 unpack a.zob
    contains err "zobrtool: unknown command \"unpack\""
    run 2 pack onlyone
    contains err "zobrtool: pack takes 2 arguments, 1 given"
    run 2 verify a.zob b.zob
    contains err "zobrtool: verify takes 1 argument, 2 given"
    run 0 help
    contains out "extract <archive.zob> <folder>"

    golden
    mkdir -p src/inner
    printf 'x' >src/inner/x.txt
    run 1 verify missing.zob
    contains err "zobrtool: verify: missing.zob: no such file"
    run 1 dump src
    contains err "zobrtool: dump: src: is a folder, not a file"
    run 1 list data-chunk.zob
    contains err "zobrtool: list: data-chunk.zob: does not open as an archive"
    run 1 pack src new-archive.zob
    contains err "zobrtool: pack: new-archive.zob: exists already (pack makes a new archive)"
    run 1 pack src src/inner/self.zob
    contains err "zobrtool: pack: src/inner/self.zob: lies inside the folder that it would hold"
    run 1 pack src archive.zip
    contains err "zobrtool: pack: archive.zip: the name of an archive ends in \".zob\""
    run 1 pack nowhere a.zob
    contains err "zobrtool: pack: nowhere: no such folder"
    [ ! -e a.zob ] && [ ! -e src/inner/self.zob ] || fail "a refused pack left an archive"

    # A folder that holds itself through a link is not packed.
    mkdir -p looped/sub
    ln -s .. looped/sub/up
    run 1 pack looped looped.zob
    contains err "zobrtool: pack: looped: holds a link to a folder that holds it (sub/up); nothing packed"

    # Links that lead out of the folder, or nowhere, are refused before anything is written;
    # a link inside the folder is packed as what it points at.
    mkdir -p linked/inner elsewhere
    printf 'outside' >elsewhere/secret.txt
    printf 'in' >linked/inner/a.txt
    ln -s ../elsewhere linked/out
    run 1 pack linked linked.zob
    contains err "zobrtool: pack: linked: holds a link that leads out of the folder (out -> $(cd elsewhere && pwd -P)); nothing packed"
    rm linked/out
    ln -s missing linked/nowhere
    run 1 pack linked linked.zob
    contains err "zobrtool: pack: linked: holds a link that leads nowhere (nowhere); nothing packed"
    rm linked/nowhere
    ln -s inner linked/alias
    ln -s inner/a.txt linked/b.txt
    run 0 pack linked linked.zob
    run 0 list linked.zob
    contains out "           2  alias/a.txt"
    contains out "           2  b.txt"
    [ ! -e linked.zob ] || rm linked.zob
    # A file of 4 GiB or more is refused before anything is written (the file is sparse).
    mkdir huge
    truncate -s 4G huge/big.bin
    run 1 pack huge huge.zob
    contains err "zobrtool: pack: huge/big.bin: is 4 GiB or larger, more than an archive holds; nothing packed"
    [ -z "$(ls -A | grep -F 'huge.zob')" ] || fail "a refused pack left a file"

    # Nothing is extracted into the archive itself.
    mkdir marked
    printf 'a marked file' >marked/file.txt
    run 0 pack marked good.zob
    cp good.zob good-before.zob
    run 1 extract good.zob good/inner
    contains err "zobrtool: extract: good/inner: lies inside the archive"
    cmp -s good.zob good-before.zob || fail "extract into the archive changed it"

    # An archive whose file data are damaged opens, but is not extracted.
    run 0 pack marked broken.zob
    local at
    at=$(grep -obaF 'marked' broken.zob | cut -d: -f1)
    put broken.zob "$at" 'M'
    run 1 extract broken.zob out-folder
    contains err "zobrtool: extract: broken.zob: the archive fails its verification (see zobrtool verify); nothing extracted"
    [ ! -e out-folder ] || fail "extract made the folder of a damaged archive"
}

# as_nobody <command...>: runs the command as an unprivileged user; returns 125 when the
# machine cannot (not root, or no setpriv).
as_nobody() {
    [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null || return 125
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
}

case_ReadingLeavesTheArchiveAsItWas() {
    mkdir -p src/sub
    printf 'some bytes' >src/sub/a.txt
    run 0 pack src good.zob
    touch -d '2001-02-03 04:05:06' good.zob
    cp -p good.zob before.zob
    run 0 list good.zob
    run 0 verify good.zob
    run 0 dump good.zob
    run 0 extract good.zob back
    cmp -s good.zob before.zob || fail "reading changed the archive's bytes"
    [ "$(stat -c %Y good.zob)" = "$(stat -c %Y before.zob)" ] || fail "reading changed the archive's time"

    # A damaged header checksum is not mended by reading: verify still finds it.
    cp good.zob header.zob
    put header.zob 17 '\x00'
    cp header.zob header-before.zob
    run 0 list header.zob
    run 1 extract header.zob elsewhere
    contains err "zobrtool: extract: header.zob: the archive fails its verification (see zobrtool verify); nothing extracted"
    run 1 verify header.zob
    cmp -s header.zob header-before.zob || fail "reading mended the damaged archive"

    # Another user's archive (mode 644) is read by a user that cannot write it. That user
    # may not reach the clone (a home folder of mode 0700): it runs a copy of the tool with
    # a copy of the settings, both in the temporary folder.
    chmod 755 "$work"
    mkdir theirs readable
    chmod 777 theirs
    cp "$tool" readable/zobrtool
    cp "$VORLUND_PLATFORM" readable/platform.ini
    chmod -R a+rX readable
    nobody_tool() { as_nobody env VORLUND_PLATFORM="$work/readable/platform.ini" "$work/readable/zobrtool" "$@"; }
    nobody_tool list good.zob >out 2>err
    local code=$?
    if [ "$code" -eq 125 ]; then
        echo "skipped: the reads as another user (needs root and setpriv)" >&2
        return
    fi
    [ "$code" -eq 0 ] || { fail "list as another user ended with $code"; sed 's/^/  err: /' err >&2; }
    contains out "          10  sub/a.txt"
    nobody_tool extract good.zob theirs/out >out 2>err || { fail "extract as another user failed"; sed 's/^/  err: /' err >&2; }
    [ "$(cat theirs/out/sub/a.txt 2>/dev/null)" = "some bytes" ] || fail "extract as another user lost the file"
    cmp -s good.zob before.zob || fail "reading as another user changed the archive"
}

# The CRC-32 of standard input as a printf format, big-endian (gzip keeps it little-endian).
crc32() {
    gzip -c | tail -c 8 | head -c 4 | od -An -tx1 | awk '{ printf "\\x%s\\x%s\\x%s\\x%s", $4, $3, $2, $1 }'
}

# bytes <file> <offset> <count>: count bytes of the file from offset.
bytes() {
    tail -c +$(($2 + 1)) "$1" | head -c "$3"
}

case_ExtractLeavesNoWrongFilesBehind() {
    # A tree that says the file is a byte longer than its chunk, every checksum made to fit:
    # the archive verifies, but the file does not open, and nothing is left of it.
    mkdir one
    printf 'hello' >one/a.txt
    run 0 pack one one.zob
    put one.zob 167 '\x00\x00\x00\x00\x00\x00\x00\x1a'
    put one.zob 125 "$(bytes one.zob 129 70 | crc32)"
    put one.zob 34 "$({ bytes one.zob 38 20; bytes one.zob 64 20; bytes one.zob 109 20; } | crc32)"
    put one.zob 14 "$(bytes one.zob 18 20 | crc32)"
    run 0 verify one.zob
    run 1 extract one.zob short
    contains err "zobrtool: extract: short/a.txt: cannot be opened in the archive"
    [ -z "$(ls -A short)" ] || fail "a file that fell short was left: $(ls -A short | tr '\n' ' ')"

    mkdir -p src
    head -c 2097152 /dev/urandom >src/a-big.bin
    printf 'small' >src/b-small.txt
    run 0 pack src two.zob
    mkdir full
    if ! mount -t tmpfs -o size=1m tmpfs full 2>/dev/null; then
        echo "skipped: the full disk (a 1 MiB tmpfs cannot be mounted here)" >&2
        return
    fi
    trap 'umount "$work/full" 2>/dev/null; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
    # The big file does not fit: it goes, the next one is extracted, the summary names it.
    run 1 extract two.zob full/out
    contains err "zobrtool: extract: full/out/a-big.bin: cannot be written (is the disk full?)"
    contains err "zobrtool: extract: two.zob: 1 entry not extracted"
    [ "$(ls -A full/out)" = "b-small.txt" ] || fail "a failed extract left $(ls -A full/out | tr '\n' ' ')"
    [ "$(cat full/out/b-small.txt)" = small ] || fail "the small file was not extracted"
    # With room, a second run extracts what failed.
    mount -o remount,size=4m full
    run 1 extract two.zob full/out
    contains err "zobrtool: extract: full/out/b-small.txt: exists already and is left as it is"
    cmp -s src/a-big.bin full/out/a-big.bin || fail "the retried file differs from the packed one"
    # A pack that does not fit leaves nothing.
    rm -rf full/out
    mount -o remount,size=1m full
    run 1 pack src full/made.zob
    contains err "zobrtool: pack: full/made.zob: packing failed; the half-made archive is removed"
    [ -z "$(ls -A full)" ] || fail "a failed pack left $(ls -A full | tr '\n' ' ')"
    umount full
}

case_ExtractRefusesLinksAndNameClashes() {
    mkdir -p src/sub elsewhere
    printf 'b' >src/sub/b.txt
    printf 'lower' >src/a.txt
    printf 'UPPER' >src/A.TXT
    run 0 pack src archive.zob
    # A link inside the target would lead the entry out of it.
    mkdir t
    ln -s ../elsewhere t/sub
    run 1 extract archive.zob t
    contains err "zobrtool: extract: t/sub/: the folder holds a link at sub, which extract does not follow"
    contains err "zobrtool: extract: t/sub/b.txt: lies in a folder that is not extracted"
    [ -z "$(ls -A elsewhere)" ] || fail "extract wrote through a link"
    # Names that the drive takes for one: the first is extracted, the second refused.
    run 1 extract archive.zob clash
    contains err "zobrtool: extract: clash/a.txt: takes the place of A.TXT extracted before it (names on the drive do not tell case apart)"
    contains err "zobrtool: extract: archive.zob: 1 entry not extracted"
    [ "$(cat clash/A.TXT)" = UPPER ] || fail "the first of two clashing names was not extracted"

    # Names are printed escaped, and as the drive writes them.
    mkdir odd
    printf 'x' >"odd/caf$(printf '\xc3\xa9').txt"
    run 0 pack odd odd.zob
    run 0 list odd.zob
    contains out "caf$(printf '\xc3\xa9').txt"
    # A name that the drive does not show is named, escaped, and nothing is packed:
    # name on the host | as printed.
    local rows=("a$(printf '\xff')b|a\\xFFb" 'back\slash|back\\slash') row hidden printed
    for row in "${rows[@]}"; do
        IFS='|' read -r hidden printed <<<"$row"
        mkdir -p hides/inner
        printf 'x' >"hides/inner/$hidden"
        run 1 pack hides hides.zob
        contains err "zobrtool: pack: hides/inner/$printed: the drive does not show this name (a byte outside the code page, or a backslash); nothing packed"
        [ ! -e hides.zob ] || fail "a pack that hid a name made an archive"
        rm -rf hides
    done
    printf 'x' >"odd/$(printf '\033')[31mred"
    run 1 pack odd odd2.zob
    contains err 'zobrtool: pack: odd/\x1B[31mred: cannot be opened for reading'
    ! grep -q "$(printf '\033')" err || fail "pack printed a terminal escape"
}

# interrupt <name of the hidden work file> <command...>: runs the tool, stops it once the
# work file is there, and sends SIGINT; sets code (125 when the command ended first).
interrupt() {
    local working=$1 seen=0
    shift
    "$tool" "$@" >out 2>err &
    local pid=$!
    for _ in $(seq 500); do
        if [ -n "$(find . -name "$working" -print -quit)" ]; then kill -STOP "$pid"; seen=1; break; fi
        sleep 0.01
    done
    kill -INT "$pid"
    kill -CONT "$pid"
    wait "$pid"
    code=$?
    [ "$seen" -eq 1 ] || code=125
}

case_PackAndExtractAreInterruptedCleanly() {
    mkdir src
    head -c 268435456 /dev/zero >src/big.bin
    local code
    interrupt .slow.zob.packing pack src slow.zob
    if [ "$code" -eq 125 ]; then
        echo "skipped: the pack ended before it could be interrupted" >&2
    else
        [ "$code" -eq 130 ] || fail "an interrupted pack ended with $code, not 130"
        contains err "zobrtool: pack: slow.zob: interrupted; the half-made archive is removed"
        [ ! -e slow.zob ] && [ ! -e .slow.zob.packing ] || fail "an interrupted pack left $(ls -A | tr '\n' ' ')"
    fi

    run 0 pack src whole.zob
    # A command that makes nothing ends by the signal at once (SIGTERM: a job that the shell
    # starts in the background ignores SIGINT).
    "$tool" verify whole.zob >out 2>err &
    local pid=$!
    sleep 0.2
    if kill -STOP "$pid" 2>/dev/null; then
        kill -TERM "$pid"
        kill -CONT "$pid"
        wait "$pid"
        code=$?
        [ "$code" -eq 143 ] || fail "a verify ended by SIGTERM ended with $code, not 143"
    else
        wait "$pid"
        echo "skipped: the verify ended before it could be interrupted" >&2
    fi
    interrupt .big.bin.extracting extract whole.zob back
    if [ "$code" -eq 125 ]; then
        echo "skipped: the extract ended before it could be interrupted" >&2
        return
    fi
    [ "$code" -eq 130 ] || fail "an interrupted extract ended with $code, not 130"
    contains err "zobrtool: extract: back/big.bin: interrupted; the partial file is removed"
    contains err "zobrtool: extract: whole.zob: interrupted"
    [ -z "$(ls -A back)" ] || fail "an interrupted extract left $(ls -A back | tr '\n' ' ')"
}

case_DumpIsBoundedAndOutputFailuresFail() {
    # 5,000 container chunks, each the only child of the one before (shell built-ins only).
    local levels=5000 i
    u64() {
        local h
        printf -v h '%016x' "$1"
        printf "\\x${h:0:2}\\x${h:2:2}\\x${h:4:2}\\x${h:6:2}\\x${h:8:2}\\x${h:10:2}\\x${h:12:2}\\x${h:14:2}"
    }
    {
        printf 'ZOBR'
        u64 $((18 + levels * 20))
        printf '\x00\x01\x00\x00\x00\x00'
        for ((i = levels; i > 0; i--)); do
            printf '\x00\x01\x00\x01'
            u64 $((i * 20))
            printf '\x00\x00\x00\x00\x00\x00\x00\x00'
        done
    } >nested.zob
    [ "$(stat -c %s nested.zob)" -eq $((18 + levels * 20)) ] || fail "the nested container is not what it should be"
    run 1 dump nested.zob
    contains out "lines deeper than 32 levels not shown"
    [ "$(awk '{ if (length($0) > longest) longest = length($0) } END { print longest }' out)" -lt 300 ] \
        || fail "dump indents without bound"

    golden
    for command in "dump empty.zob" "verify empty.zob" "list new-archive.zob" "help"; do
        # shellcheck disable=SC2086
        "$tool" $command >/dev/full 2>err
        local code=$?
        [ "$code" -eq 1 ] || fail "zobrtool $command into a full output ended with $code, not 1"
        contains err "zobrtool: the output cannot be written"
    done
    # A pack keeps its complete archive, says so, and succeeds.
    mkdir src
    printf 'kept' >src/a.txt
    "$tool" pack src kept.zob >/dev/full 2>err
    code=$?
    [ "$code" -eq 0 ] || fail "a pack into a full output ended with $code, not 0"
    contains err "zobrtool: the output cannot be written; kept.zob is complete"
    run 0 verify kept.zob
}

"case_$case"
if [ "$failures" -ne 0 ]; then
    echo "$failures failures in $case" >&2
    exit 1
fi
echo "$case passed"
