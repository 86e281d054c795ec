#!/usr/bin/env bash
# The Windows ZIP as CPack makes it: one folder fourier-VERSION-windows-x86_64 with fourier.exe,
# only what its users need beside it: README.txt (the Windows one, naming every option the
# program has), LICENSE.txt, both with Windows' line ends, and every catalogue in locale/,
# where the program unpacked anywhere finds it (run under wine in the build's prefix).
# Usage: zip_test.sh WINDOWS_BUILD_DIR VERSION
set -uo pipefail
build="$1"
version="$2"
name="fourier-$version-windows-x86_64"
rm -f "$build/package/$name.zip"
(cd "$build" && cpack -G ZIP >/dev/null) || { echo "cpack failed"; exit 1; }
zip="$build/package/$name.zip"
[ -f "$zip" ] || { echo "no $zip"; exit 1; }
listed=$(cmake -E tar tf "$zip" | sed 's|/$||' | sort)
source="$(dirname "$0")/../../.."
# Every catalogue of the sources, po/CODE.po, is there as locale/CODE/LC_MESSAGES/fourier.mo.
catalogues=()
for po in "$source"/po/*.po; do
  code=$(basename "$po" .po)
  catalogues+=("$name/locale/$code" "$name/locale/$code/LC_MESSAGES"
    "$name/locale/$code/LC_MESSAGES/fourier.mo")
done
expected=$(printf '%s\n' "$name/LICENSE.txt" "$name/README.txt" "$name/fourier.exe" \
  "$name/locale" "${catalogues[@]}" | sort)
if [ "$listed" != "$expected" ]; then
  echo "the ZIP holds:"
  echo "$listed"
  echo "expected:"
  echo "$expected"
  exit 1
fi
# The program in it is the one built, stripped of its symbols.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip") || exit 1
folder="$work/$name"
[ "$(head -c 2 "$folder/fourier.exe")" = "MZ" ] || { echo "fourier.exe is no Windows program"; exit 1; }
size=$(stat -c %s "$folder/fourier.exe")
built=$(stat -c %s "$build/console/fourier.exe")
[ "$size" -lt "$built" ] || { echo "fourier.exe not stripped ($size bytes, built $built)"; exit 1; }
# The texts end every line with CR LF, and are the licence and the Windows README.
for text in LICENSE.txt README.txt; do
  if grep -q $'[^\r]$' "$folder/$text" || grep -q '^$' "$folder/$text"; then
    echo "$text has lines without CR LF"; exit 1
  fi
done
cmp -s <(tr -d '\r' <"$folder/LICENSE.txt") "$source/LICENSE" || { echo "LICENSE.txt differs"; exit 1; }
readme=$(tr -d '\r' <"$folder/README.txt")
[ "$(head -n 1 <<<"$readme")" = "fourier $version for Windows" ] ||
  { echo "README.txt is not the Windows one:"; head -n 3 <<<"$readme"; exit 1; }
# What README.txt names beside the program is there.
for file in LICENSE.txt fourier.exe locale; do
  grep -q "$file" <<<"$readme" || { echo "README.txt does not name $file"; exit 1; }
done
run_unpacked() {
  FOURIER_LOCALEDIR= "$source/cmake/wine-run.sh" "$build/wineprefix" "$folder/fourier.exe" "$@"
}
# It tells every option the program has, and the keys that close the finished window.
help=$(run_unpacked --help --lang=en </dev/null 2>&1 | tr -d '\r')
options=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
[ -n "$options" ] || { echo "the unpacked program's --help names no option"; exit 1; }
for option in $options; do
  grep -q -- "$option" <<<"$readme" || { echo "README.txt does not tell $option"; exit 1; }
done
# It points to the README beside it, not to a manual page Windows does not have.
grep -q "^README.txt beside the program tells more$" <<<"$help" ||
  { echo "--help does not point to README.txt:"; tail -n 2 <<<"$help"; exit 1; }
closing=$(sed -n 's/^  in the window  *at the end of the run, \(.*\) closes it$/\1/p' <<<"$help")
[ -n "$closing" ] || { echo "--help names no keys that close the window"; exit 1; }
grep -qF "press $closing" <<<"$(tr -s ' \n' ' ' <<<"$readme")" ||
  { echo "README.txt does not name the closing keys as --help does ($closing)"; exit 1; }
# Unpacked anywhere, it finds its English texts beside itself (and none of the build's).
prompt=$(printf '1x\n' | run_unpacked --lang=en 2>&1)
case "$prompt" in
  "Set the interval (-l,l). Enter the number l. "*) ;;
  *) echo "the unpacked program did not speak English:"; echo "$prompt"; exit 1 ;;
esac
echo "$name.zip: fourier.exe ($size bytes), README.txt, LICENSE.txt, locale/en"
