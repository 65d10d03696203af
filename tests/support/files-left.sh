#!/bin/sh
# The check that a test run leaves nothing behind (CTest fixture "files_left",
# tests/CMakeLists.txt). Every test runs with HOME at a folder of the check's
# own, and every test program moves its home, XDG folders and temporary folder
# into a private folder it removes (support/TestProgram.cpp). `start` empties
# the check's home and marks the time; `check` fails, naming them, when the
# home is no longer empty or the temporary folder holds folders the tests'
# programs make (tst_*, fuzz_*, <area>_tests_*) that appeared since the start.
set -eu
mode=$1
folder=$2
tmp=${TMPDIR:-/tmp}
case "$mode" in
start)
    rm -rf "$folder"
    mkdir -p "$folder/home"
    touch "$folder/started"
    ;;
check)
    # A test program's folder names the home of the run that made it
    # (.heyin-run-home): one of another checkout's run is not ours to judge.
    left=$(
        find "$folder/home" -mindepth 1 -maxdepth 3
        find "$tmp" -mindepth 1 -maxdepth 1 -newer "$folder/started" \
            \( -name 'tst_*' -o -name 'fuzz_*' -o -name '*_tests_*' \) 2>/dev/null |
            while read -r found; do
                owner=$(cat "$found/.heyin-run-home" 2>/dev/null || true)
                [ -e "$found" ] || continue # removed by its test meanwhile
                if [ -z "$owner" ] || [ "$owner" = "$folder/home" ]; then
                    echo "$found"
                fi
            done
    )
    if [ -n "$left" ]; then
        echo "the tests left files outside their temporary folders:" >&2
        echo "$left" >&2
        exit 1
    fi
    echo "no files left"
    ;;
*)
    echo "usage: files-left.sh start|check <folder>" >&2
    exit 2
    ;;
esac
