#!/bin/sh
# Each part of the program links only what it uses: the program itself neither libchafa nor
# SDL2, nor libpng and zlib, which the PNG module links, nor the shared C++ run-time (it has its
# own); the terminal module libchafa alone, the window module SDL2 alone, the sound module SDL2
# alone.
# Usage: linking_test.sh PROGRAM WITH_PRESENTERS(0|1)
set -u
program=$1
with_presenters=$2
folder=$(dirname "$program")
needed() { readelf -d "$1" | grep NEEDED; }
fail() { echo "$1"; exit 1; }

needed "$folder/fourier-png.so" | grep -q libpng || fail "the PNG module does not link libpng"
needed "$program" | grep -Eq 'libpng|libz\.' && fail "the program links libpng or zlib"
needed "$program" | grep -Eq 'libstdc\+\+|libgcc_s' && fail "the program links the shared C++ run-time"
needed "$program" | grep -Eq 'libchafa|SDL2' && fail "the program links libchafa or SDL2"
if [ "$with_presenters" = 1 ]; then
  needed "$folder/fourier-terminal-images.so" | grep -q libchafa || fail "no libchafa in the terminal module"
  needed "$folder/fourier-terminal-images.so" | grep -q SDL2 && fail "SDL2 in the terminal module"
  needed "$folder/fourier-window.so" | grep -q SDL2 || fail "no SDL2 in the window module"
  needed "$folder/fourier-window.so" | grep -q libchafa && fail "libchafa in the window module"
  needed "$folder/fourier-sound.so" | grep -q SDL2 || fail "no SDL2 in the sound module"
  needed "$folder/fourier-sound.so" | grep -Eq 'libchafa|libpng' && fail "more than SDL2 in the sound module"
else
  [ -e "$folder/fourier-terminal-images.so" ] && fail "a presenter module in the core build"
  [ -e "$folder/fourier-sound.so" ] && fail "the sound module in the core build"
fi
echo "linking as intended"
