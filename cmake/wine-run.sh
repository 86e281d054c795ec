#!/bin/sh
# Runs a Windows program under wine in the given prefix, which is made on the first run (that
# takes wine a while; every later start is quick). Several runs may start at once: the first
# makes the prefix while the others wait for it. Wine's own messages are left out, and it is
# told to install nothing of its own (Mono, Gecko) and to add no menu entries.
# Usage: wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
set -eu
# Wine takes only an absolute prefix.
prefix=$(realpath -m "$1")
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
if [ ! -f "$prefix/.made" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.made" ]; then
      "$wine" wineboot --init >/dev/null 2>&1
      "$(dirname "$wine")/wineserver" -w 2>/dev/null || wineserver -w 2>/dev/null || true
      touch "$prefix/.made"
    fi
  ) 9>"$prefix.lock"
fi
exec "$wine" "$@"
