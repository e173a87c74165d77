#!/bin/bash
# SPDX-License-Identifier: Zlib
# Builds Tavlo for the browser with Debian's emscripten into build-web/ and serves the finished
# site, build-web/site/ (index.html and its files), on http://127.0.0.1:8000/. Any web server
# can host that folder as it is.
#
# usage: ./web.sh [--no-serve] [PORT]     --no-serve: build only
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
install_missing "${WEB_PACKAGES[@]}"

serve=1
if [ "${1:-}" = --no-serve ]; then
    serve=0
    shift
fi
port=${1:-8000}

# Debian's emcc needs Debian's node modules (acorn) when another node comes first on PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# TAVLO_WERROR=ON makes every compiler warning an error, as test.sh builds it.
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DTAVLO_WERROR="${TAVLO_WERROR:-OFF}" >/dev/null
cmake --build build-web -j"$(nproc)"
echo "The site is in build-web/site/"

[ "$serve" = 1 ] || exit 0
echo "Tavlo is served on http://127.0.0.1:$port/ (Ctrl+C ends)"
exec python3 web/serve.py build-web/site "$port"
