#!/bin/bash
# The Debian package: built from a copy of the tracked files (dpkg-buildpackage writes beside
# the source tree, never beside the checkout) without its tests, it is lintian-clean, holds the
# game in the games layout with its desktop entry, icons, AppStream description and manual
# page, depends on every library the binary loads so that apt on a fresh system can install
# it, and the game it holds, extracted, opens its menu and leaves it with status 0.
# Skipped (status 77) where the packaging tools are not installed.
set -u
source "$(dirname "$0")/lib.sh"

for tool in dpkg-buildpackage dh lintian appstreamcli git; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (./test.sh installs the packaging tools)"
        exit 77
    fi
done

SRC="$E2E_TMP/src/tavlo"
mkdir -p "$SRC"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$SRC" || e2e_fail "cannot copy the tree"
(cd "$SRC" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES=nocheck \
    dpkg-buildpackage -us -uc -b) >"$E2E_TMP/build.log" 2>&1 ||
    { tail -40 "$E2E_TMP/build.log"; e2e_fail "dpkg-buildpackage failed"; }
DEB="$E2E_TMP/src/tavlo_0.6_amd64.deb"
[ -f "$DEB" ] || e2e_fail "no tavlo_0.6_amd64.deb: $(ls "$E2E_TMP/src")"

# Informational tags may stay; errors and warnings may not. Lintian says as root that it would
# rather not run as root: that goes to standard error and is no tag.
lintian --fail-on error,warning "$E2E_TMP/src/tavlo_0.6_amd64.changes" >"$E2E_TMP/lintian.out" \
    2>/dev/null || e2e_fail "lintian: $(cat "$E2E_TMP/lintian.out")"
echo "lintian: $(wc -l <"$E2E_TMP/lintian.out") informational tags"
cat "$E2E_TMP/lintian.out"

[ "$(dpkg-deb -f "$DEB" Section)" = games ] || e2e_fail "the package is not in section games"

# Every file is one of these, and each named one is there.
ICONS=$(for f in $E2E_ICONS; do echo "usr/share/$f"; done)
NEEDED="usr/games/tavlo usr/libexec/tavlo/tavlo usr/share/games/tavlo/Graphics/font01.png
    usr/share/games/tavlo/Graphics/tavloicon.png usr/share/games/tavlo/Sound/hit.wav
    usr/share/applications/tavlo.desktop usr/share/metainfo/org.tavlo.tavlo.metainfo.xml
    usr/share/man/man6/tavlo.6.gz usr/share/doc/tavlo/copyright usr/share/doc/tavlo/changelog.gz
    $ICONS"
ROOT="$E2E_TMP/root"
dpkg-deb -x "$DEB" "$ROOT" || e2e_fail "dpkg-deb cannot extract the package"
for f in $NEEDED; do
    [ -f "$ROOT/$f" ] || e2e_fail "$f is not in the package"
done
[ -x "$ROOT/usr/games/tavlo" ] || e2e_fail "/usr/games/tavlo is not executable"
extra=$(cd "$ROOT" && find . -type f | grep -Ev '^\./usr/(games/tavlo|libexec/tavlo/tavlo|share/games/tavlo/(Graphics/[a-z0-9_]+\.(bmp|png)|Sound/[a-z0-9_]+\.wav)|share/applications/tavlo\.desktop|share/metainfo/org\.tavlo\.tavlo\.metainfo\.xml|share/icons/hicolor/([0-9]+)x\4/apps/tavlo\.png|share/man/man6/tavlo\.6\.gz|share/doc/tavlo/(copyright|changelog\.gz))$')
[ -z "$extra" ] || e2e_fail "in the package beyond the game: $extra"

# Each icon is as large as its folder says, with an alpha channel: the PNG header's width,
# height and colour type 6 (RGB and alpha).
for f in $ICONS; do
    n=${f#usr/share/icons/hicolor/}
    n=${n%%x*}
    read -r w h type < <(od -An -j16 -N10 -tu1 "$ROOT/$f" |
        awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8, $10}')
    [ "$w x $h, type $type" = "$n x $n, type 6" ] || e2e_fail "$f: $w x $h, colour type $type"
done

e2e_validate_desktop_files "$ROOT/usr/share"

# Depends names the package of every library the game loads directly; on this machine, each
# is found where the dynamic linker finds it. sdl12-compat's shim is named itself, since the
# old SDL 1.2 library would also satisfy libSDL-1.2.so.0's dependency.
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $DEPENDS"
names=" $(echo "$DEPENDS" | tr ',|' '\n' | awk '{print $1}' | tr '\n' ' ') "
BIN="$ROOT/usr/libexec/tavlo/tavlo"
needed=$(readelf -d "$BIN" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | tr '\n' ' ')
[ -n "$needed" ] || e2e_fail "readelf finds no libraries in $BIN"
checked=0
while read -r soname path; do
    # dpkg knows a library under /usr/lib or /lib, whichever its package installs it to.
    held=
    for p in "$path" "/usr$path" "${path#/usr}"; do
        held=$(dpkg-query -S "$p" 2>/dev/null) && break
    done
    owner=${held%%:*}
    [ -n "$owner" ] || e2e_fail "no package holds $path ($soname)"
    [[ $names == *" $owner "* ]] || e2e_fail "Depends does not name $owner, which holds $soname"
    checked=$((checked + 1))
done < <(ldd "$BIN" | awk -v needed="$needed" '
    BEGIN { n = split(needed, list, " "); for (i = 1; i <= n; i++) want[list[i]] = 1 }
    $2 == "=>" && ($1 in want) { print $1, $3 }')
[ "$checked" = "$(echo "$needed" | wc -w)" ] ||
    e2e_fail "ldd finds $checked of the libraries $BIN needs: $needed"

# apt, on a system where nothing is installed yet, resolves the package from the archive with
# sdl12-compat. Needs apt's package lists; without them there is nothing to resolve against.
if apt-cache policy libc6 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    : >"$E2E_TMP/empty-status"
    apt-get -s -o Dir::State::status="$E2E_TMP/empty-status" -o Debug::NoLocking=1 \
        install "$DEB" >"$E2E_TMP/apt.out" 2>&1 || e2e_fail "apt cannot install it: $(cat "$E2E_TMP/apt.out")"
    grep -q '^Inst libsdl1.2-compat-shim ' "$E2E_TMP/apt.out" ||
        e2e_fail "apt would not install sdl12-compat: $(grep '^Inst' "$E2E_TMP/apt.out")"
else
    echo "no apt package lists (apt-get update makes them): the fresh install is not resolved"
fi

# The packaged game plays from the extracted tree: its launcher finds the binary and the data
# relative to itself, from an unrelated folder. The menu's entries are drawn, and Esc in the
# menu ends the game with status 0.
e2e_start_x
mkdir "$E2E_TMP/elsewhere"
cd "$E2E_TMP/elsewhere" || exit 1
GAME="$ROOT/usr/games/tavlo"
e2e_launch
win=$(e2e_wait_window "$GAME_PID") || e2e_fail "no window from the packaged game"
for _ in $(seq 50); do
    [ "$(e2e_lit "$win" 200 200 171 160)" -gt 0 ] && break
    sleep 0.2
done
[ "$(e2e_lit "$win" 200 200 171 160)" -gt 0 ] || e2e_fail "the menu entries are not drawn"
e2e_focus "$win"
e2e_key Escape
e2e_wait_exit "$GAME_PID" 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS after Esc in the menu"
echo "ok"
