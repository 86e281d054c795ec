#!/usr/bin/env bash
# cmake --install puts the program, its manual page, its completion and its documents below the
# prefix given, inside DESTDIR, and the installed program runs.
# Usage: install_test.sh BUILD_DIR   (a configured and built release build)
set -uo pipefail
build="${1:-}"
if [ ! -x "$build/console/fourier" ]; then
  echo "SKIP: no release build in '$build' (cmake --preset release && cmake --build --preset" \
    "release, then configure with -DFOURIER_RELEASE_BUILD=\$PWD/build/release)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# The catalogues of the sources, po/CODE.po each: every one is installed.
codes=$(for po in "$(dirname "$0")"/../../po/*.po; do basename "$po" .po; done)

expected_files() {  # expected_files PREFIX: the installed files, sorted
  local prefix="$1" code
  sort <<EOF2
$(for code in $codes; do echo ".$prefix/share/locale/$code/LC_MESSAGES/fourier.mo"; done)
.$prefix/bin/fourier
.$prefix/lib/fourier/modules/fourier-png.so
.$prefix/lib/fourier/modules/fourier-sound.so
.$prefix/lib/fourier/modules/fourier-terminal-images.so
.$prefix/lib/fourier/modules/fourier-window.so
.$prefix/share/bash-completion/completions/fourier
.$prefix/share/doc/fourier/LICENSE
.$prefix/share/doc/fourier/README.md
.$prefix/share/doc/fourier/changelog.gz
.$prefix/share/doc/fourier/copyright
.$prefix/share/doc/fourier/docs/architecture.md
.$prefix/share/doc/fourier/docs/explore.png
.$prefix/share/doc/fourier/docs/function-parabola.png
.$prefix/share/doc/fourier/docs/function-pulse.png
.$prefix/share/doc/fourier/docs/function-sawtooth.png
.$prefix/share/doc/fourier/docs/function-triangle.png
.$prefix/share/doc/fourier/docs/performance-figures.md
.$prefix/share/doc/fourier/docs/performance.md
.$prefix/share/doc/fourier/docs/testing.md
.$prefix/share/doc/fourier/docs/web-page.md
.$prefix/share/doc/fourier/docs/windows.md
.$prefix/share/doc/fourier/docs/fit.png
.$prefix/share/doc/fourier/docs/slide.png
.$prefix/share/doc/fourier/docs/terminal-dialogue.png
.$prefix/share/doc/fourier/docs/terminal-sixel.png
.$prefix/share/doc/fourier/docs/terminal-symbols.png
.$prefix/share/doc/fourier/docs/window.png
.$prefix/share/doc/fourier/docs/web.png
.$prefix/share/man/man1/fourier.1.gz
EOF2
}

for prefix in /usr /opt/fourier; do
  destdir="$work/root${prefix//\//-}"
  if ! DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" >"$work/log" 2>&1; then
    echo "FAIL: cmake --install --prefix $prefix:"; cat "$work/log"; failed=1; continue
  fi
  got=$(cd "$destdir" && find . -type f -o -type l | sort)
  if [ "$got" != "$(expected_files "$prefix")" ]; then
    echo "FAIL: installed with the prefix $prefix:"
    diff <(expected_files "$prefix") <(echo "$got")
    failed=1
    continue
  fi
  # Every document and picture the installed README links to is installed beside it.
  doc="$destdir$prefix/share/doc/fourier"
  for link in $(grep -o '](docs/[^)]*)' "$doc/README.md" | sed 's/^](//; s/)$//' | sort -u); do
    [ -f "$doc/$link" ] || { echo "FAIL: README links to $link, which is not installed"; failed=1; }
  done
  version=$("$destdir$prefix/bin/fourier" --version)
  [[ $version == "fourier "[0-9]* ]] || { echo "FAIL: the installed --version says '$version'"; failed=1; }
  # The installed program finds its English texts beside it.
  english=$(printf '1\n1\nx' | "$destdir$prefix/bin/fourier" --lang=en --display=none 2>&1)
  [[ $english == "Set the interval"* ]] || { echo "FAIL: the installed --lang=en: $english"; failed=1; }
  gzip -t "$destdir$prefix/share/man/man1/fourier.1.gz" || { echo "FAIL: the manual page"; failed=1; }
  head=$(zcat "$destdir$prefix/share/man/man1/fourier.1.gz" | grep '^\.TH')
  [[ $head == *"\"fourier ${version#fourier }\""* ]] ||
    { echo "FAIL: the manual page is not of version ${version#fourier }: $head"; failed=1; }
done
exit $failed
