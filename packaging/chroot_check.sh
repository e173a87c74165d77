#!/bin/bash
# SPDX-License-Identifier: Zlib
# Checks the Debian package on a given Debian release as a packager would there, in a fresh
# minbase chroot made with debootstrap from this machine's configured Debian mirror: builds it
# with dpkg-buildpackage -us -uc (its unit tests included) as an unprivileged user, runs that
# release's lintian at -EvIL +pedantic on the .changes, installs the .deb with apt and runs the
# package's own test (debian/tests) with autopkgtest. Prints the time, the lintian tags and the
# test results, and ends with status 0 when every step passed.
#
# Usage: packaging/chroot_check.sh [--cache DIR] RELEASE      (as root; e.g. bookworm, trixie)
#
# The chroot is made in a new folder under /var/tmp and removed at the end. With --cache DIR it
# is made in DIR and kept, and a later run with the same DIR uses it again (the package's build
# dependencies and the tools stay installed there, so that run is not a fresh system).
# The mirror is the first one /etc/apt/sources.list or sources.list.d/ names for this machine's
# own release; MIRROR=URL chooses another.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: $0 [--cache DIR] RELEASE" >&2
    exit 2
}
CACHE=
if [ "${1:-}" = --cache ]; then
    CACHE=${2:?$(usage)}
    shift 2
fi
[ $# = 1 ] || usage
RELEASE=$1
[[ $RELEASE =~ ^[a-z]+$ ]] || { echo "not a release name: $RELEASE" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "debootstrap and chroot need root" >&2; exit 1; }

source tools/deps.sh
install_missing debootstrap git

# The URIs of the sources that carry this machine's own release, in the order apt reads them,
# from both the one-line and the deb822 format.
configured_mirror() {
    local own
    own=$(. /etc/os-release && echo "$VERSION_CODENAME")
    {
        cat /etc/apt/sources.list 2>/dev/null || true
        cat /etc/apt/sources.list.d/*.list 2>/dev/null || true
        cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true
    } | awk -v own="$own" '
        /^deb / { sub(/\[[^]]*\] */, ""); if ($3 == own) print $2 }
        /^Types:/ { deb = / deb( |$)/ }
        /^URIs:/ { uri = $2 }
        /^Suites:/ && deb { for (i = 2; i <= NF; i++) if ($i == own) print uri }' | head -1
}
MIRROR=${MIRROR:-$(configured_mirror)}
[ -n "$MIRROR" ] || { echo "no Debian mirror found in /etc/apt/sources.list*" >&2; exit 1; }

if [ -n "$CACHE" ]; then
    ROOT=$(realpath -m "$CACHE")
else
    ROOT=$(mktemp -d "/var/tmp/tavlo-$RELEASE.XXXXXX")
    chmod 755 "$ROOT" # the chroot's root folder, which the build user must enter
fi
LOG=$(mktemp -d "/tmp/tavlo-check-$RELEASE.XXXXXX")
MOUNTS=(proc sys dev dev/pts dev/shm)

unmount_all() {
    local i
    for ((i = ${#MOUNTS[@]} - 1; i >= 0; i--)); do
        if mountpoint -q "$ROOT/${MOUNTS[i]}" 2>/dev/null; then
            umount "$ROOT/${MOUNTS[i]}" || umount -l "$ROOT/${MOUNTS[i]}" || true
        fi
    done
}

# A chroot is removed only when nothing is mounted below it any more: a bound /dev would lose
# the machine's own device nodes. The logs stay when a step failed.
cleanup() {
    local status=$?
    unmount_all
    if [ "$status" = 0 ]; then rm -rf "$LOG"; else echo "the logs are in $LOG" >&2; fi
    if [ -z "$CACHE" ] && [ -d "$ROOT" ]; then
        if findmnt -rn -o TARGET | grep -q "^$ROOT/"; then
            echo "still mounted below $ROOT: not removed" >&2
        else
            rm -rf --one-file-system "$ROOT"
        fi
    fi
}
trap cleanup EXIT

in_root() { chroot "$ROOT" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }
as_builder() { in_root runuser -u builder -- env HOME=/home/builder "$@"; }
apt_in_root() {
    in_root env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"
}

started=$(date +%s)
step() { printf '%4ds  %s\n' $(($(date +%s) - started)) "$*"; }

if [ -f "$ROOT/.tavlo-chroot-ready" ]; then
    step "the cached $RELEASE chroot in $ROOT"
else
    step "debootstrap $RELEASE from $MIRROR into $ROOT"
    debootstrap --variant=minbase "$RELEASE" "$ROOT" "$MIRROR" >"$LOG/debootstrap.log" 2>&1 ||
        { tail -20 "$LOG/debootstrap.log"; exit 1; }
fi
for m in "${MOUNTS[@]}"; do
    mountpoint -q "$ROOT/$m" && continue
    case $m in
    proc) mount -t proc proc "$ROOT/proc" ;;
    sys) mount -t sysfs sysfs "$ROOT/sys" ;;
    dev/shm) mount -t tmpfs shm "$ROOT/dev/shm" ;;
    *) mount --bind "/$m" "$ROOT/$m" ;;
    esac
done
cp /etc/resolv.conf "$ROOT/etc/resolv.conf" 2>/dev/null || true
if [ ! -f "$ROOT/.tavlo-chroot-ready" ]; then
    apt_in_root update >"$LOG/apt.log" 2>&1
    apt_in_root install --no-install-recommends dpkg-dev lintian autopkgtest >>"$LOG/apt.log" 2>&1 ||
        { tail -20 "$LOG/apt.log"; exit 1; }
    in_root useradd -m builder
    touch "$ROOT/.tavlo-chroot-ready"
fi

# The package's source: the tracked files, as the source package holds them.
SRC=/home/builder/tavlo
rm -rf "${ROOT:?}$SRC" "$ROOT"/home/builder/tavlo_*
mkdir -p "$ROOT$SRC"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$ROOT$SRC"
in_root chown -R builder: "$SRC"

step "apt-get build-dep"
(apt_in_root build-dep --no-install-recommends "$SRC/") >"$LOG/build-dep.log" 2>&1 ||
    { tail -20 "$LOG/build-dep.log"; exit 1; }

step "dpkg-buildpackage -us -uc"
status=0
as_builder sh -c "cd $SRC && DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc" >"$LOG/build.log" 2>&1 || status=$?
tests=$(grep -E '^[0-9]+% tests passed' "$LOG/build.log" | tail -1)
echo "      tests: ${tests:-none ran}"
[ "$status" = 0 ] || { tail -40 "$LOG/build.log"; echo "FAIL: dpkg-buildpackage, status $status"; exit 1; }

step "lintian -EvIL +pedantic"
CHANGES=$(cd "$ROOT/home/builder" && ls tavlo_*.changes)
as_builder sh -c "cd /home/builder && lintian -EvIL +pedantic $CHANGES" >"$LOG/lintian.log" 2>/dev/null ||
    true
grep -v '^N: ' "$LOG/lintian.log" >"$LOG/tags" || true
echo "      lintian $(in_root dpkg-query -W -f="\${Version}" lintian): $(wc -l <"$LOG/tags") tags"
sed 's/^/      /' "$LOG/tags"
# A lintian that knows an older Policy than the package follows says so in a tag; that is the
# release's lintian, not a fault of the package.
faults=$(grep -v ': newer-standards-version ' "$LOG/tags" || true)

step "apt install the .deb"
DEB=$(cd "$ROOT/home/builder" && ls tavlo_*_*.deb)
apt_in_root install --no-install-recommends "/home/builder/$DEB" >"$LOG/install.log" 2>&1 ||
    { tail -20 "$LOG/install.log"; echo "FAIL: apt cannot install $DEB"; exit 1; }

step "autopkgtest"
status=0
in_root sh -c "cd $SRC && autopkgtest --no-built-binaries ./ -- null" >"$LOG/autopkgtest.log" 2>&1 ||
    status=$?
sed -n '/@@@@* summary/,$p' "$LOG/autopkgtest.log" | sed 's/^/      /'
apt_in_root purge tavlo >/dev/null 2>&1 || true
[ "$status" = 0 ] || { tail -40 "$LOG/autopkgtest.log"; echo "FAIL: autopkgtest, status $status"; exit 1; }

step "done"
[ -z "$faults" ] || { echo "FAIL: lintian has more to say than its own age"; exit 1; }
echo "PASS: $RELEASE"
