#!/usr/bin/env bash
# cpack -G DEB builds a package that lintian finds no error in (its warnings are shown), with
# dependencies computed from the libraries; unpacked, its program answers, runs a dialogue and
# shows a picture in a terminal.
# Usage: debian_package_test.sh BUILD_DIR   (a configured and built release build)
set -uo pipefail
build="${1:-}"
if [ ! -f "$build/CPackConfig.cmake" ] || [ ! -x "$build/console/fourier" ]; then
  echo "SKIP: no release build in '$build' (cmake --preset release && cmake --build --preset" \
    "release, then configure with -DFOURIER_RELEASE_BUILD=\$PWD/build/release)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack -G DEB"
  exit 1
fi
deb=$(ls "$work"/package/fourier_*.deb)
echo "built $(basename "$deb")"

# lintian fails on an error in the package (and when it cannot check it).
report=$(lintian --fail-on error --display-info "$deb" 2>&1)
status=$?
grep -E '^[EWI]: ' <<<"$report"  # what lintian has to say, shown in the test's output
[ $status -eq 0 ] || fail "lintian (status $status):"$'\n'"$report"

for field in Maintainer Section Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libpng16-16 libchafa0 libsdl2-2.0-0; do
  [[ $depends == *"$library "* || $depends == *"$library," ]] || fail "Depends lacks $library: $depends"
done
# The program and its modules carry their own C++ run-time (linked statically, kept private).
[[ $depends == *libstdc++6* ]] && fail "Depends names libstdc++6, which nothing links: $depends"

root="$work/root"
dpkg-deb -x "$deb" "$root" || { fail "dpkg-deb -x"; exit 1; }
program="$root/usr/bin/fourier"
[ -x "$program" ] || { fail "no usr/bin/fourier in the package"; exit 1; }
[ -f "$root/usr/share/man/man1/fourier.1.gz" ] || fail "no manual page in the package"
[ -f "$root/usr/share/bash-completion/completions/fourier" ] || fail "no completion in the package"
# Every catalogue of the sources, po/CODE.po each.
for po in "$(dirname "$0")"/../../po/*.po; do
  code=$(basename "$po" .po)
  [ -f "$root/usr/share/locale/$code/LC_MESSAGES/fourier.mo" ] || fail "no $code catalogue in the package"
done

version=$("$program" --version)
[[ $version == "fourier $(dpkg-deb -f "$deb" Version)" ]] || fail "--version says '$version'"
# l = 1, n = 3, then the key 3 ends the run after the listing.
dialogue=$(printf '1\n3\n3' | LC_ALL=C.UTF-8 FOURIER_DISPLAY=none "$program")
code=$?
[ $code -eq 0 ] || fail "the dialogue ended with $code"
for line in "Ряд Фурье: " "   0.00 +  " "   1.27* sin(1pi*x/l)" "   0.42* sin(3pi*x/l)"; do
  grep -qF -- "$line" <<<"$dialogue" || fail "the dialogue lacks '$line':"$'\n'"$dialogue"
done
# On a terminal (script gives one), mode 1 in Unicode symbols: the program finds its terminal
# presenter module in the unpacked tree, or it would end with "BGI Error" and the code 1.
printf '1\n3\n1' >"$work/keys"
shown=$(cd "$work" && TERM=xterm-256color timeout 60 script -qec \
  "'$program' --display=terminal --terminal-graphics=symbols <keys; echo \"exit code \$?\"" \
  /dev/null 2>&1 </dev/null)
[[ $shown == *"exit code 0"* && $shown != *"BGI Error"* ]] ||
  fail "the picture in the terminal:"$'\n'"$(tail -c 400 <<<"$shown")"
exit $failed
