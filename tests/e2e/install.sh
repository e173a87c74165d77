#!/bin/bash
# SPDX-License-Identifier: Zlib
# cmake --install puts a playable game under a prefix: the launcher on PATH starts the installed
# binary from the installed data, from any working directory, with its arguments passed on, and
# also after DESTDIR staging. The desktop entry, the AppStream description and the manual page
# are checked by their own tools where those are installed.
set -u
source "$(dirname "$0")/lib.sh"
BUILD=$(dirname "$(realpath "$GAME")")
e2e_start_x

# A blank in the prefix catches a launcher that does not quote its paths.
PREFIX="$E2E_TMP/pre fix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$E2E_TMP/install.log" 2>&1 ||
    { cat "$E2E_TMP/install.log"; e2e_fail "cmake --install failed"; }

icons=$(for f in $E2E_ICONS; do echo "share/$f"; done)
for f in bin/tavlo libexec/tavlo/tavlo share/tavlo/Graphics/font01.png \
    share/tavlo/Graphics/tavloicon.png share/tavlo/Sound/hit.wav \
    share/applications/tavlo.desktop share/metainfo/org.tavlo.tavlo.metainfo.xml \
    share/man/man6/tavlo.6 $icons; do
    [ -f "$PREFIX/$f" ] || e2e_fail "$f is not installed"
done
[ -x "$PREFIX/bin/tavlo" ] || e2e_fail "the launcher is not executable"
extra=$(cd "$PREFIX" && find . -type f | grep -Ev '^\./(bin/tavlo|libexec/tavlo/tavlo|share/tavlo/(Graphics/[a-z0-9_]+\.(bmp|png)|Sound/[a-z0-9_]+\.wav)|share/applications/tavlo\.desktop|share/metainfo/org\.tavlo\.tavlo\.metainfo\.xml|share/icons/hicolor/([0-9]+)x\4/apps/tavlo\.png|share/man/man6/tavlo\.6)$')
[ -z "$extra" ] || e2e_fail "installed beyond the game: $extra"

# From an unrelated folder only the installed data can be found.
mkdir "$E2E_TMP/elsewhere"
cd "$E2E_TMP/elsewhere" || exit 1
e2e_play_and_quit "$PREFIX/bin/tavlo"

# The arguments reach the game: a port of 0 is refused with status 1.
"$PREFIX/bin/tavlo" host 0 >"$E2E_TMP/args.out" 2>&1
status=$?
{ [ "$status" = 1 ] && grep -q 'Bad port "0"' "$E2E_TMP/args.out"; } ||
    e2e_fail "tavlo host 0: status $status, said: $(cat "$E2E_TMP/args.out")"

# Staged for packaging: the tree under DESTDIR plays as it is.
STAGE="$E2E_TMP/stage"
DESTDIR=$STAGE cmake --install "$BUILD" --prefix /usr/local >"$E2E_TMP/install.log" 2>&1 ||
    { cat "$E2E_TMP/install.log"; e2e_fail "cmake --install with DESTDIR failed"; }
e2e_play_and_quit "$STAGE/usr/local/bin/tavlo"

e2e_validate_desktop_files "$PREFIX/share"
if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$PREFIX/share/man/man6/tavlo.6" 2>&1 >/dev/null)
    [ -z "$warnings" ] || e2e_fail "the manual page renders with warnings: $warnings"
fi
# mandoc's lint is stricter than man's warnings: it reads the date, and wants source lines of
# at most 80 bytes.
if command -v mandoc >/dev/null; then
    lint=$(mandoc -Tlint "$PREFIX/share/man/man6/tavlo.6" 2>&1) ||
        e2e_fail "mandoc -Tlint finds fault with the manual page: $lint"
fi
echo "ok"
