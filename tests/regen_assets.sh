#!/bin/bash
# The committed data files must be exactly what the generator makes.
set -eu
gen=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$gen" "$out"
status=0
for f in $(cd "$out" && find . -type f | sort); do
    if ! cmp -s "$out/$f" "$f"; then
        echo "differs from the generator: $f"
        status=1
    fi
done
exit $status
