#!/bin/bash
# SPDX-License-Identifier: Zlib
# Installs what the tests need, builds the game twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test: unit tests on SDL's dummy drivers, the
# fuzzers, the asset check, the end-to-end tests in a real window under Xvfb, and the browser
# build (web.sh) in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
CC=clang CXX=clang++ cmake -S . -B build-asan -DTAVLO_SANITIZE=ON -DTAVLO_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$jobs"
./web.sh --no-serve >/dev/null

status=0
ctest --test-dir build --output-on-failure -j"$jobs" || status=1
ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=1
exit $status
