#!/usr/bin/env bash
# Set up, build and start Shelfwise, or run its test suite.
#   ./shelfwise.sh run    install what is missing, build, start the program
#   ./shelfwise.sh test   install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
jobs=$(nproc 2>/dev/null || echo 2)

build_packages=(build-essential cmake qt6-base-dev qt6-base-dev-tools qt6-tools-dev
                qt6-l10n-tools libgl-dev zlib1g-dev libxml2-dev pkg-config libpoppler-qt6-dev
                libsqlite3-dev)
# Tools the tests compare our archives and books with, the validators of the
# desktop entry, the AppStream metainfo, the manual page (mandoc) and the
# Debian package (lintian), a FAT file system mounted through FUSE for the
# file operations, epubcheck for the converted books, and a private D-Bus with
# a stand-in UDisks2 for the eject.
test_packages=(zip unzip python3 libxml2-utils desktop-file-utils appstream mandoc lintian fusefat
               dosfstools epubcheck dbus-daemon python3-dbusmock)

need_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    else
        echo "Shelfwise needs these packages first:"
        echo "  sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
}

configure_and_build() {
    local dir=$1; shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
}

case "$mode" in
run)
    need_packages "${build_packages[@]}"
    configure_and_build build -DCMAKE_BUILD_TYPE=Release -DSHELFWISE_TESTS=OFF -DSHELFWISE_BENCH=OFF
    # Without an attached reader, open a simulated one so there is something to manage.
    if build/bin/shelfwise devices >/dev/null 2>&1; then
        exec build/bin/shelfwise "${@:2}"
    else
        echo "No reader attached: opening the demo reader."
        exec build/bin/shelfwise --demo "${@:2}"
    fi
    ;;
test)
    need_packages "${build_packages[@]}" "${test_packages[@]}"
    configure_and_build build-test -DCMAKE_BUILD_TYPE=Debug -DSHELFWISE_BENCH=OFF
    cd build-test
    ctest --output-on-failure -j"$jobs"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
