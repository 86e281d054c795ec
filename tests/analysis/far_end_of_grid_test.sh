#!/usr/bin/env bash
# The release build's program on a grid of nearly 2^31 steps: its exported coefficients of order
# 0 and 1 are bit for bit those the direct Coefficient gave for that interval (recorded once; each
# run walks the whole grid, tens of seconds, so it runs on the release build alone).
# Usage: far_end_of_grid_test.sh BUILD_DIR L M A0_HEX A1_HEX B1_HEX
set -uo pipefail
build="${1:-}" l="$2" m="$3"
if [ ! -x "$build/console/fourier" ]; then
  echo "SKIP: no release build in '$build' (cmake --preset release && cmake --build --preset" \
    "release, then configure with -DFOURIER_RELEASE_BUILD=\$PWD/build/release)"
  exit 77
fi
expected=$(printf '0,%s,,%s\n1,%s,%s,%s\n' "$4" "$m" "$5" "$6" "$m")
# The dialogue: l, n = 1, and a key that ends the run after the listing; the table of the export
# follows it on standard output.
output=$(printf '%s\n1\n\n' "$l" | "$build/console/fourier" --display=none --export=-)
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: l = $l ended with $status"
  exit 1
fi
# k, a_hex, b_hex and m of the rows of orders 0 and 1.
found=$(printf '%s\n' "$output" |
  awk -F, '/^k,a,b,/ { table = 1; next } table { print $1 "," $8 "," $9 "," $12 }')
if [ "$found" != "$expected" ]; then
  printf 'FAIL: l = %s\nexpected (k,a_hex,b_hex,m):\n%s\nexported:\n%s\n' "$l" "$expected" "$found"
  exit 1
fi
echo "ok: l = $l, m = $m"
