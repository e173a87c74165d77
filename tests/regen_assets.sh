#!/bin/bash
# SPDX-License-Identifier: Zlib
# The committed data files must be exactly what the generator makes.
#   regen_assets.sh GENERATOR
#   regen_assets.sh --i386 COMPILER
# The second form builds the generator for 32-bit x86, whose x87 arithmetic keeps more precision
# than amd64's, and runs it natively or under qemu-i386: the data must not depend on that. It is
# skipped (status 77) where the compiler cannot build for 32-bit x86 (no g++-multilib) or the
# program cannot run (a kernel without 32-bit support and no qemu-user).
set -eu
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
gen=("$1")
if [ "$1" = --i386 ]; then
    if ! "$2" -m32 -std=c++17 -O2 tools/gen_assets.cpp -o "$out/gen_assets" 2>"$out/build.log"; then
        echo "SKIP: $2 cannot build for 32-bit x86: $(tail -1 "$out/build.log")"
        exit 77
    fi
    # Without arguments the generator says how to call it and ends with status 1.
    gen=("$out/gen_assets")
    if "${gen[@]}" 2>/dev/null; [ $? != 1 ]; then
        if ! command -v qemu-i386 >/dev/null; then
            echo "SKIP: 32-bit x86 programs do not run here, and qemu-i386 is not installed"
            exit 77
        fi
        gen=(qemu-i386 "$out/gen_assets")
    fi
fi
"${gen[@]}" "$out/data"
status=0
for f in $(cd "$out/data" && find . -type f | sort); do
    if ! cmp -s "$out/data/$f" "$f"; then
        echo "differs from the generator: $f"
        status=1
    fi
done
exit $status
