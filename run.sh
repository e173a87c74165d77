#!/bin/bash
# SPDX-License-Identifier: Zlib
# Installs what the game needs, builds it and plays. Arguments go to the game:
#   ./run.sh                    play alone
#   ./run.sh host 5000          serve a network match on UDP port 5000
#   ./run.sh guest 10.0.0.2 5000  join the match served at that address
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
install_missing "${BUILD_PACKAGES[@]}"
mkdir -p build
if ! { cmake -S . -B build -DTAVLO_TESTS=OFF -DTAVLO_BENCH=OFF -DTAVLO_WERROR=OFF &&
       cmake --build build --target tavlo -j"$(nproc)"; } >build/build.log 2>&1; then
    cat build/build.log
    echo "The build failed; its log is in build/build.log." >&2
    exit 1
fi
exec ./build/tavlo "$@"
