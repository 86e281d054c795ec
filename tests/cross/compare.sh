#!/usr/bin/env bash
# A cross build against the x86-64 one on a table of dialogues: the aarch64 build under
# qemu-aarch64, or the Windows build (fourier.exe) under wine. The same exit code, the same
# transcript byte for byte (Windows' included: its pipes get '\n' line ends as everywhere), and
# the same saved pictures pixel for pixel (the cross builds encode their PNG files otherwise, stored
# uncompressed or by zlib without libpng, so their pixels and palettes are compared, not their
# bytes), and the same saved sounds byte for byte (an @ in a case's options is its sounds' folder).
# Usage: compare.sh X86_FOURIER OTHER_BUILD_DIR PNG_PIXELS [aarch64|windows]
#   (exit 77: no other build given)
set -uo pipefail
x86="$1"
other_build="$2"
png_pixels="$3"
other="${4:-aarch64}"
if [ -z "$other_build" ]; then
  echo "no $other build given; skipped"
  exit 77
fi
case "$other" in
  aarch64) other_program=("qemu-aarch64" "-L" "/usr/aarch64-linux-gnu" "$other_build/console/fourier") ;;
  windows)
    # The prefix the Windows build's own tests use, made once.
    other_program=("$(dirname "$0")/../../cmake/wine-run.sh" "$other_build/wineprefix"
      "$other_build/console/fourier.exe") ;;
  *) echo "unknown cross build $other"; exit 2 ;;
esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

# name | exit code | pictures saved | options | what is typed (printf escapes)
cases=(
  "transcript-l1-n3|0|1||1\n3\n1"
  "one-by-one-l1-n5|0|6||1\n5\n2"
  "minus-zeros-l20-n100|0|1||20\n100\n1"
  "large-l150-n30|0|1||150\n30\n1"
  "large-l1234.5-n2|0|1||1234.5\n2\n1"
  "negative-l-3-n4|0|1||-3\n4\n1"
  "steps-of-16.38-n100|0|1|--export=-|16.38\n100\n1"
  "orders-clamped-l3-n150|0|1||3\n150\n1"
  "n-wraps-l1-n40000|0|1||1\n40000\n1"
  "order-0-alone-l2.5|0|1||2.5\n0\n2"
  "one-by-one-l0.3-n7|0|8||0.3\n7\n2"
  "tiny-l0.001-n9|0|10||0.001\n9\n2"
  "fitted-l0.1-n7|0|1|--fit|0.1\n7\n1"
  "english-l7-n3|0|4|--lang=en|7\n3\n2"
  "no-pictures-l1-n3|0|0||1\n3\nq"
  "error-205|205|0||1e39\n"
  "error-207|207|0||2e6\n"
  "error-106|106|0||1x\n"
  "sounds-l1-n7|0|8|--save-sound=@|1\n7\n2"
  "sounds-high-tone-l0.3-n20|0|1|--save-sound=@ --tone=2000|0.3\n20\n1"
  "sounds-explored-l2.5-n5|0|4|--save-sound=@ --tone=331 --explore|2.5\n5\n1--f+q"
)

# Cases run side by side, so each leaves its failures in a file of its own.
fail() {
  echo "FAILED $1: $2"
  echo "$2" >>"$work/$1/failures"
}

# Runs one side of a case: DIR gets out, code and the pictures.
run_side() {
  local dir="$1" options="$2" typed="$3"
  shift 3
  mkdir -p "$dir/pictures"
  options=${options//@/$dir/sounds}
  # shellcheck disable=SC2086  # the options are words, none or a few
  printf '%b' "$typed" | "$@" --display=none --save-pictures="$dir/pictures" $options >"$dir/out" 2>/dev/null
  echo $? >"$dir/code"
}

compare_case() {
  local name="$1" code="$2" pictures="$3" options="$4" typed="$5"
  local a="$work/$name/x86" b="$work/$name/$other"
  run_side "$a" "$options" "$typed" "$x86"
  run_side "$b" "$options" "$typed" "${other_program[@]}"
  [ "$(cat "$a/code")" = "$code" ] || fail "$name" "x86-64 exit code $(cat "$a/code"), expected $code"
  [ "$(cat "$b/code")" = "$code" ] || fail "$name" "$other exit code $(cat "$b/code"), expected $code"
  cmp -s "$a/out" "$b/out" || fail "$name" "transcripts differ: $(cmp "$a/out" "$b/out" 2>&1)"
  local saved
  saved=$(find "$a/pictures" -name '*.png' | wc -l)
  [ "$saved" = "$pictures" ] || fail "$name" "x86-64 saved $saved pictures, expected $pictures"
  [ "$(ls "$a/pictures")" = "$(ls "$b/pictures")" ] || fail "$name" "different pictures saved"
  local file
  for file in "$a/pictures"/*.png; do
    [ -e "$file" ] || continue
    local base
    base=$(basename "$file")
    cmp -s <("$png_pixels" "$file") <("$png_pixels" "$b/pictures/$base") ||
      fail "$name" "$base differs"
  done
  [ -d "$a/sounds" ] || return 0
  [ -n "$(ls "$a/sounds")" ] || fail "$name" "x86-64 saved no sounds"
  [ "$(ls "$a/sounds")" = "$(ls "$b/sounds")" ] || fail "$name" "different sounds saved"
  for file in "$a/sounds"/*.wav; do
    cmp -s "$file" "$b/sounds/$(basename "$file")" || fail "$name" "$(basename "$file") differs"
  done
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name code pictures options typed <<<"$entry"
  compare_case "$name" "$code" "$pictures" "$options" "$typed" &
  # A few at a time: the emulated processor (or wine) is slow, the machine shared.
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n; done
done
wait
if compgen -G "$work/*/failures" >/dev/null; then exit 1; fi
echo "$other and x86-64 agree on ${#cases[@]} dialogues"
