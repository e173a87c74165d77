#!/bin/bash
# SPDX-License-Identifier: Zlib
# Installs what the tests need, checks the format of every C and C++ file (clang-format), every
# shell script (shellcheck) and every Python and JavaScript file (pyflakes, eslint), builds the
# game three times with every warning an error (plain, with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the browser version through web.sh),
# and runs every test: unit tests on SDL's dummy drivers, the fuzzers, the asset check, the
# end-to-end tests in a real window under Xvfb and the browser version in headless Chromium.
# Any finding, warning or failing test makes the status 1.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
jobs=$(nproc)

status=0
# The project's own sources and scripts; the build trees and Debian's build folder are not.
mapfile -t sources < <(find src tests tools bench web -name '*.cpp' -o -name '*.h' -o -name '*.c')
clang-format --dry-run --Werror "${sources[@]}" || status=1
mapfile -t scripts < <(find . \( -path ./build -o -path ./build-asan -o -path ./build-web -o -path ./debian \
    -o -path './obj-*' \) -prune -o -name '*.sh' -print)
shellcheck "${scripts[@]}" .ci/run packaging/tavlo.sh.in debian/tests/smoke || status=1
# The Python and JavaScript files: pyflakes, and eslint's recommended rules (.eslintrc.json)
# on Debian's node modules, whichever node comes first on PATH.
mapfile -t python < <(find web tests bench tools -name '*.py')
pyflakes3 "${python[@]}" || status=1
mapfile -t javascript < <(find web tests bench tools -name '*.js')
NODE_PATH=/usr/share/nodejs eslint --format unix "${javascript[@]}" || status=1

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVLO_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
CC=clang CXX=clang++ cmake -S . -B build-asan -DTAVLO_SANITIZE=ON -DTAVLO_BENCH=OFF \
    -DTAVLO_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$jobs"
TAVLO_WERROR=ON ./web.sh --no-serve >/dev/null

ctest --test-dir build --output-on-failure -j"$jobs" || status=1
ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=1
exit $status
