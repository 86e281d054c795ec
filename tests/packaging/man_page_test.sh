#!/usr/bin/env bash
# The manual page renders without a warning from groff, man and mandoc, and documents every
# option that --help lists; it and the README name the keys that close the finished window as
# --help does.
# Usage: man_page_test.sh MANUAL_PAGE PROGRAM README
set -uo pipefail
page="$1" program="$2" readme="$3"
help=$("$program" --help) || { echo "FAIL: $program --help"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

check_silent() {  # check_silent WHAT COMMAND...: the command succeeds and writes nothing on stderr
  local what="$1" messages
  shift
  if ! messages=$("$@" 2>&1 >/dev/null); then fail "$what failed: $messages"; fi
  [ -z "$messages" ] || fail "$what warns:"$'\n'"$messages"
}

check_silent "groff -ww" groff -k -ww -man -Tutf8 -z "$page"
check_silent "man --warnings" env LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page"
lint=$(mandoc -T lint "$page" 2>&1)
[ -z "$lint" ] || fail "mandoc -T lint:"$'\n'"$lint"

text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION DIALOGUE KEYS OPTIONS PICTURES ENVIRONMENT \
  "EXIT STATUS" FILES EXAMPLES; do
  grep -qx "$section" <<<"$text" || fail "no section $section"
done
# Every option of --help ("  -h, --help", "      --display=KIND") is in OPTIONS.
options=$(sed -n '/^EXIT STATUS/q; /^OPTIONS/,$p' <<<"$text")
checked_options=0
while read -r option; do
  checked_options=$((checked_options + 1))
  grep -qF -- "$option" <<<"$options" || fail "the manual page does not document $option"
done < <(grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+(=[A-Z]+)?' <<<"$help" |
  grep -oE -- '-[a-zA-Z-]+(=[A-Z]+)?')
# Every exit code of --help is under EXIT STATUS.
codes=$(sed -n '/^EXIT STATUS/,/^FILES/p' <<<"$text")
checked_codes=0
while read -r code; do
  checked_codes=$((checked_codes + 1))
  grep -qE "^       $code( |$)" <<<"$codes" || fail "the manual page does not explain exit code $code"
done < <(sed -n '/^Exit codes:/,/^$/p' <<<"$help" | grep -oE '^  [0-9]+' | tr -d ' ')
# The keys that close the finished window, one list: --help's is the manual page's (read on one
# long line per paragraph, its blanks single) and the README's.
closing=$(sed -n 's/^  in the window  *at the end of the run, \(.*\) closes it$/\1/p' <<<"$help")
[ -n "$closing" ] || fail "--help names no keys that close the window"
window_keys=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$page" 2>/dev/null |
  sed -n '/^   In the window$/,/^[A-Z]/p' | tr -s ' ')
grep -qF "or $closing is pressed in it or in the terminal" <<<"$window_keys" ||
  fail "the manual page does not name the closing keys as --help does ($closing):"$'\n'"$window_keys"
grep -qF "press $closing in it or in the terminal" "$readme" ||
  fail "the README does not name the closing keys as --help does ($closing)"
# The languages of --help ("ru, en or auto", on the lines before "(auto: ...)") are those the
# manual page's --lang names.
languages=$(sed -n '/--lang=LANGUAGE/,/(auto:/p' <<<"$help" | sed '1d;$d' | tr -s ', ' '\n' | grep -vx -e or -e '')
lang_paragraph=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$page" 2>/dev/null |
  sed -n '/^       --lang=LANGUAGE$/,/^       --export=FILE$/p')
checked_languages=0
for language in $languages; do
  checked_languages=$((checked_languages + 1))
  grep -qE "(^|[ ,])$language([ ,;]|$)" <<<"$lang_paragraph" ||
    fail "the manual page's --lang does not name $language"
done
# --help's layout read as it is meant: its options and exit codes were found.
[ "$checked_options" -ge 4 ] || fail "only $checked_options options read from --help"
[ "$checked_codes" -ge 5 ] || fail "only $checked_codes exit codes read from --help"
[ "$checked_languages" -ge 3 ] || fail "only $checked_languages languages read from --help"
exit $failed
