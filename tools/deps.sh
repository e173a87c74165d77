# shellcheck shell=bash disable=SC2034  # sourced; the package lists are the sourcing scripts'
# Installs the Debian packages given as arguments that are not installed yet.
# Sourced by run.sh and test.sh; needs apt-get, and sudo when not run as root.
install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

BUILD_PACKAGES=(g++ make cmake pkg-config libsdl1.2-compat-dev libsdl-image1.2-dev
    libsdl-mixer1.2-dev libx11-dev)
TEST_PACKAGES=(libgtest-dev libpng-dev libbenchmark-dev xvfb xauth xdotool imagemagick x11-utils
    clang libclang-rt-dev clang-format shellcheck dpkg-dev debhelper lintian appstream desktop-file-utils)
