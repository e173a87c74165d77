# SPDX-License-Identifier: Zlib
# shellcheck shell=bash disable=SC2034  # sourced; the package lists are the sourcing scripts'
# Installs the Debian packages given as arguments that are not installed yet.
# Sourced by run.sh, test.sh and web.sh; needs apt-get, and sudo when not run as root.
install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    # Another build on this machine may be installing at the same moment: wait for its lock.
    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900)
    [ "$(id -u)" -ne 0 ] && apt=(sudo "${apt[@]}")
    "${apt[@]}" update -qq
    "${apt[@]}" install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

BUILD_PACKAGES=(g++ make cmake pkg-config libsdl1.2-compat-dev libsdl-image1.2-dev
    libsdl-mixer1.2-dev libx11-dev)
TEST_PACKAGES=(libgtest-dev libpng-dev libbenchmark-dev xvfb xauth xdotool imagemagick x11-utils
    clang libclang-rt-dev clang-format shellcheck dpkg-dev debhelper lintian appstream
    desktop-file-utils chromium python3-websocket)
# The manual page's lint, the installed package's own test and the licence check.
TEST_PACKAGES+=(mandoc autopkgtest licensecheck)
# The lint of the Python and JavaScript files.
TEST_PACKAGES+=(pyflakes3 eslint)
# Full screen under Xvfb: the window manager that grants it.
TEST_PACKAGES+=(openbox)
# The data check with the generator built for 32-bit x86, run under emulation where the kernel
# cannot run 32-bit programs itself.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
    TEST_PACKAGES+=(g++-multilib qemu-user)
fi
# The browser build (web.sh); its test drives Debian's chromium, listed above.
WEB_PACKAGES=(emscripten cmake python3)
