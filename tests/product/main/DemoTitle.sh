# Sourced by the tests that run the main program on the demo title.
# prepare_title <work folder> <media folder> <bin folder> [cogsuite|detecta]: a copy of the
# demo title in the work folder with the generated media in its Media folder, and the state
# of a run in <work>/State (demo/make-state, with the robotics software given), whose
# settings file then is $settings; false when any of it cannot be made. The program runs
# with the work folder as its current folder.
prepare_title() {
    local work=$1 media=$2 bin=$3 robotics=${4:-cogsuite}
    local source_root
    source_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
    cp -r "$source_root/demo/Installed" "$source_root/demo/Disc" "$source_root/demo/platform.ini" "$work/" || return 1
    mkdir -p "$work/Installed/Media"
    cp "$media"/* "$work/Installed/Media/" || return 1
    "$source_root/demo/make-state" "$work" "$work/State" "$bin" "$robotics" || return 1
    settings=$work/State/platform.ini
}
