#!/usr/bin/env bash
# The Windows ZIP as CPack makes it: one folder fourier-VERSION-windows-x86_64 with fourier.exe,
# README.md with the documents and pictures it links to (docs/), LICENSE and the English
# catalogue in locale/, where the program unpacked anywhere
# finds it (run under wine in the build's prefix).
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
source="$(dirname "$0")/../.."
documents=$(cd "$source" && ls docs/*.md docs/*.png | sed "s|^|$name/|")
expected=$(printf '%s\n' "$name/LICENSE" "$name/README.md" "$name/fourier.exe" \
  "$name/locale" "$name/locale/en" "$name/locale/en/LC_MESSAGES" \
  "$name/locale/en/LC_MESSAGES/fourier.mo" "$name/docs" $documents | sort)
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
[ "$(head -c 2 "$work/$name/fourier.exe")" = "MZ" ] || { echo "fourier.exe is no Windows program"; exit 1; }
size=$(stat -c %s "$work/$name/fourier.exe")
built=$(stat -c %s "$build/console/fourier.exe")
[ "$size" -lt "$built" ] || { echo "fourier.exe not stripped ($size bytes, built $built)"; exit 1; }
cmp -s "$work/$name/LICENSE" "$source/LICENSE" || { echo "LICENSE differs"; exit 1; }
for link in $(grep -o '](docs/[^)]*)' "$work/$name/README.md" | sed 's/^](//; s/)$//' | sort -u); do
  [ -f "$work/$name/$link" ] || { echo "README links to $link, which is not in the ZIP"; exit 1; }
done
# Unpacked anywhere, it finds its English texts beside itself (and none of the build's).
prompt=$(printf '1x\n' | FOURIER_LOCALEDIR= "$(dirname "$0")/../../cmake/wine-run.sh" \
  "$build/wineprefix" "$work/$name/fourier.exe" --lang=en 2>&1)
case "$prompt" in
  "Set the interval (-l,l). Enter the number l. "*) ;;
  *) echo "the unpacked program did not speak English:"; echo "$prompt"; exit 1 ;;
esac
echo "$name.zip: fourier.exe ($size bytes), README.md, docs/, LICENSE, locale/en"
