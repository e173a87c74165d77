#!/bin/bash
# SPDX-License-Identifier: Zlib
# The browser build's figures (bench/web_perf.py): page load against a bare SDL page, the
# page's CPU (renderer and GPU process) on the menu and over a match against the desktop
# game's on Xvfb alongside, the frame intervals and the size of what the page loads. Build the
# site first (./web.sh --no-serve) and the desktop game (cmake --build build). With BEFORE set
# to a commit, that commit's site is built once into build-web/before-COMMIT/ (from git
# archive, for the benchmark only) and measured beside this one in the same run.
#
# usage: [BEFORE=COMMIT] bench/web_perf.sh DESKTOP-BUILD-DIR [RUNS]   (PLAY_SECONDS=20 by default)
set -u
BUILD=$(realpath "${1:?usage: $0 DESKTOP-BUILD-DIR [RUNS]}")
RUNS=${2:-5}
cd "$(dirname "$0")/.." || exit 1
for f in "$BUILD/tavlo" build-web/site/index.html build-web/bare/index.html; do
    [ -e "$f" ] || { echo "$f is missing: build the game and the site first" >&2; exit 1; }
done
before=()
if [ -n "${BEFORE:-}" ]; then
    commit=$(git rev-parse --short "$BEFORE") || exit 1
    dir=build-web/before-$commit
    if [ ! -e "$dir/build-web/site/index.html" ]; then
        mkdir -p "$dir" && git archive "$commit" | tar -x -C "$dir" || exit 1
        (cd "$dir" && ./web.sh --no-serve) || exit 1
    fi
    before=("$dir/build-web/site")
fi
# The desktop game reads Graphics/ and Sound/ from here.
source tests/e2e/lib.sh "$BUILD/tavlo"
e2e_start_x
/usr/bin/python3 bench/web_perf.py build-web/site build-web/bare "$BUILD/tavlo" "$RUNS" \
    "${PLAY_SECONDS:-20}" "${before[@]}"
