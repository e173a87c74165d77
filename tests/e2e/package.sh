#!/bin/bash
# SPDX-License-Identifier: Zlib
# The Debian package: built from a copy of the tracked files (dpkg-buildpackage writes beside
# the source tree, never beside the checkout) without its tests, the source and the binary
# package are lintian-clean, the source package holds the tracked files and no build tree, the
# binary package holds the game in the games layout with its desktop entry, icons, AppStream
# description and manual page, depends on every library the binary loads so that apt on a
# fresh system can install it, and the game it holds, extracted, opens its menu and leaves it
# with status 0. As root, the package is also installed for real, passes its own test
# (debian/tests) as Debian's archive runs it, and is purged again.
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
# As in a working checkout, build trees lie beside the sources.
mkdir "$SRC/build" "$SRC/build-asan"
touch "$SRC/build/CMakeCache.txt" "$SRC/build-asan/CMakeCache.txt"
(cd "$SRC" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES=nocheck \
    dpkg-buildpackage -us -uc) >"$E2E_TMP/build.log" 2>&1 ||
    { tail -40 "$E2E_TMP/build.log"; e2e_fail "dpkg-buildpackage failed"; }
DEB="$E2E_TMP/src/tavlo_0.6_amd64.deb"
[ -f "$DEB" ] || e2e_fail "no tavlo_0.6_amd64.deb: $(ls "$E2E_TMP/src")"

# The source package holds exactly the tracked files, less git's own (.gitignore).
tar -tJf "$E2E_TMP/src/tavlo_0.6.tar.xz" | grep -v '/$' | sed 's|^tavlo/||' | sort >"$E2E_TMP/source.list"
git ls-files | grep -Ev '(^|/)\.git' | sort | diff - "$E2E_TMP/source.list" >"$E2E_TMP/source.diff" ||
    e2e_fail "the source package differs from the tracked files (> only in the package): $(cat "$E2E_TMP/source.diff")"

# lintian, with its informational, pedantic and experimental tags too, has nothing to say on the
# source and the binary package, which the .changes names. Lintian says as root that it would
# rather not run as root: that goes to standard error and is no tag. A lintian older than the
# Policy the package follows (Debian 12's knows 4.6.2) says that much, and only that is let by.
CHANGES="$E2E_TMP/src/tavlo_0.6_amd64.changes"
grep -q ' tavlo_0\.6\.dsc$' "$CHANGES" || e2e_fail "the .changes names no source package"
lintian -EIL +pedantic "$CHANGES" 2>/dev/null | grep -v '^W: tavlo source: newer-standards-version ' \
    >"$E2E_TMP/lintian.out"
[ ! -s "$E2E_TMP/lintian.out" ] || e2e_fail "lintian: $(cat "$E2E_TMP/lintian.out")"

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

# licensecheck confirms debian/copyright: a file that names a licence (an SPDX-License-Identifier
# line) names the licence of its stanza, the last one whose Files patterns match it, and every
# C or C++ file, script and CMake file names one. LICENSE, README.md and debian/copyright are
# left out: they speak of both licences.
if command -v licensecheck >/dev/null; then
    mapfile -t STANZAS < <(awk '
        /^Files:/ { sub(/^Files: */, ""); files = $0; cont = 1; next }
        cont && /^ / { files = files " " $0; next }
        { cont = 0 }
        /^License:/ && files != "" { print $2 "\t" files; files = "" }' "$SRC/debian/copyright")
    problems=
    while IFS=$'\t' read -r f found; do
        want=
        for stanza in "${STANZAS[@]}"; do
            read -r -a patterns <<<"${stanza#*$'\t'}"
            for p in "${patterns[@]}"; do
                # shellcheck disable=SC2053 # the pattern is a glob on purpose
                [[ $f == $p ]] && want=${stanza%%$'\t'*}
            done
        done
        case $f in
        LICENSE | README.md | debian/copyright) ;;
        *)
            if [ "$found" = UNKNOWN ]; then
                if [[ $f =~ \.(c|cpp|h|sh)$|CMakeLists\.txt$ ]] || [ "$(head -c2 "$SRC/$f")" = '#!' ]; then
                    problems+=" $f (no licence)"
                fi
            elif [ "$found" != "$want" ]; then
                problems+=" $f ($found, debian/copyright: $want)"
            fi
            ;;
        esac
    done < <(git ls-files | grep -Ev '\.(png|bmp|wav)$' |
        (cd "$SRC" && xargs -d '\n' licensecheck --shortname-scheme=spdx --machine --check .))
    [ -z "$problems" ] || e2e_fail "licensecheck disagrees with debian/copyright:$problems"
    echo "licensecheck agrees with debian/copyright"
else
    echo "no licensecheck: the licences are not checked against debian/copyright"
fi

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
# sdl12-compat, and the build dependencies with its development files: on Debian 12 these are
# named libsdl1.2-compat-shim and libsdl1.2-compat-dev, while libsdl1.2debian and libsdl1.2-dev
# are the old SDL 1.2 library; from Debian 13 on (sdl12-compat 1.2.68 and later) the latter two
# are sdl12-compat itself. Needs apt's package lists; without them there is nothing to resolve
# against.
# Usage: fresh_apt PACKAGE-APT-MUST-PICK APT-GET-ARGUMENTS...
fresh_apt() {
    local wanted=$1
    shift
    apt-get -s -o Dir::State::status="$E2E_TMP/empty-status" -o Debug::NoLocking=1 "$@" \
        >"$E2E_TMP/apt.out" 2>&1 || e2e_fail "apt-get $*: $(cat "$E2E_TMP/apt.out")"
    grep -q "^Inst $wanted " "$E2E_TMP/apt.out" ||
        e2e_fail "apt-get $* would not install $wanted: $(grep '^Inst' "$E2E_TMP/apt.out")"
}
if apt-cache policy libc6 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    : >"$E2E_TMP/empty-status"
    sdl=$(apt-cache policy libsdl1.2debian | awk '/Candidate:/ {print $2}')
    if dpkg --compare-versions "$sdl" ge 1.2.68~; then
        fresh_apt libsdl1.2debian install "$DEB"
        fresh_apt libsdl1.2-dev build-dep "$SRC/"
    else
        fresh_apt libsdl1.2-compat-shim install "$DEB"
        fresh_apt libsdl1.2-compat-dev build-dep "$SRC/"
    fi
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

# The package's own test, debian/tests, run by autopkgtest against the package installed for
# real on this machine, as Debian runs it on every package in its archive. Only as root, and
# not where a tavlo package is installed already (this test would replace it); the package is
# purged again, also when the test fails.
if [ "$(id -u)" != 0 ] || ! command -v autopkgtest >/dev/null; then
    echo "not root, or no autopkgtest: the installed package's own test is not run"
elif dpkg-query -W -f='${Status}' tavlo 2>/dev/null | grep -q 'ok installed'; then
    echo "tavlo is installed on this machine already: its own test is not run against this build"
else
    trap 'dpkg --purge tavlo >/dev/null 2>&1; e2e_cleanup' EXIT
    apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=300 "$DEB" \
        >"$E2E_TMP/install.log" 2>&1 ||
        e2e_fail "apt-get cannot install the package: $(tail -20 "$E2E_TMP/install.log")"
    (cd "$SRC" && autopkgtest --no-built-binaries ./ -- null) >"$E2E_TMP/autopkgtest.log" 2>&1 ||
        { cat "$E2E_TMP/autopkgtest.log"; e2e_fail "the package's own test failed"; }
    grep -A9 '^autopkgtest .*: @@@@* summary' "$E2E_TMP/autopkgtest.log"
    dpkg --purge tavlo >"$E2E_TMP/purge.log" 2>&1 || e2e_fail "dpkg cannot purge tavlo: $(cat "$E2E_TMP/purge.log")"
    trap e2e_cleanup EXIT
fi
echo "ok"
