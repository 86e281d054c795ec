#!/usr/bin/env bash
# The bash completion offers every option of --help, and the values of the options that take one.
# Usage: completion_test.sh COMPLETION PROGRAM
set -uo pipefail
completion="$1" program="$2"
help=$("$program" --help) || { echo "FAIL: $program --help"; exit 1; }
source /usr/share/bash-completion/bash_completion || exit 1
source "$completion" || exit 1
failed=0

complete_line() {  # complete_line WORD...: what the completion offers for the last word, sorted
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$1"
  local previous="$1" word
  for word in "${@:2}"; do  # bash splits "--display=w" into three words: no blanks around '='
    if [ "$word" = "=" ] || [ "$previous" = "=" ]; then COMP_LINE+="$word"; else COMP_LINE+=" $word"; fi
    previous="$word"
  done
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _fourier fourier "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# The languages --help lists ("ru, en or auto", on the lines before "(auto: ...)"): the
# completion offers each of them.
languages=$(sed -n '/--lang=LANGUAGE/,/(auto:/p' <<<"$help" | sed '1d;$d' | tr -s ', ' '\n' | grep -vx -e or -e '' |
  sort | tr '\n' ' ' | sed 's/ $//')
for language in ru en auto; do
  [[ " $languages " == *" $language "* ]] || { echo "FAIL: --help lists no $language"; failed=1; }
done

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/out"
touch "$folder/file"
cd "$folder" || exit 1

# Each case: the expected offer, then the words of the command line.
cases=(
  "--display=|fourier|--di"
  "auto none terminal window|fourier|--display|"
  "window|fourier|--display|=|w"
  "auto iterm2 kitty sixel symbols|fourier|--terminal-graphics|=|"
  "sixel symbols|fourier|--save-pictures|out|--terminal-graphics|s"
  "out|fourier|--save-pictures|"
  "out|fourier|--save-sound|"
  "110 220 440 880|fourier|--tone|"
  "220|fourier|--tone|=|2"
  "$languages|fourier|--lang|"
  "auto|fourier|--lang|=|a"
  "parabola pulse sawtooth step triangle|fourier|--function|"
  "parabola pulse|fourier|--function|=|p"
  "|fourier|--version|x"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$entry|"
  expected="${fields[0]}"
  words=("${fields[@]:1}")
  got=$(complete_line "${words[@]}")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '${words[*]}' offers '$got', expected '$expected'"
    failed=1
  fi
done

offered=" $(complete_line fourier -) "
checked=0
while read -r option; do
  checked=$((checked + 1))
  [[ $offered == *" $option "* || $offered == *" $option= "* ]] ||
    { echo "FAIL: the completion does not offer $option"; failed=1; }
done < <(grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+' <<<"$help" | grep -oE -- '-[a-zA-Z-]+')
# --help's layout read as it is meant: its options were found (-h, --help, -V, --version, ...).
[ "$checked" -ge 4 ] || { echo "FAIL: only $checked options read from --help"; failed=1; }
exit $failed
