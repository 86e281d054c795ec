#!/usr/bin/env bash
# The architecture document names only what the sources have: every name in backticks in its
# prose (outside its code blocks, which hold the drawing, examples and commands) is found in the
# repository's tracked files other than the documents (*.md):
#   - a path (it has a "/", a "*" or a file's extension) is a tracked file or folder, or the end
#     of one's path; a part in capitals (DIR, CODE, K) or in <angle brackets> stands for any
#     name, so po/CODE.po is any .po file in po/; a file outside the tracked folders, which the
#     build or the program makes (fourier-window.so), passes where the sources name it whole;
#   - a command (scripts/fuzz 20) is checked by its program's path;
#   - anything else (an identifier, A::B, a call F(...), an option, a tool) is in the code of
#     the sources, outside their comments: an identifier as a whole word, each part of A::B in
#     one file.
# Usage: docs_test.sh SOURCE_DIR [DOCUMENT]             (default docs/architecture.md)
#        docs_test.sh --self-test SOURCE_DIR            (the check fails on stale names planted
#                                                        in a copy of the document)
set -uo pipefail

# Every name in backticks in the prose of the document, as "LINE<TAB>NAME". Code blocks are
# fenced, or indented by four spaces more than the text of the list item they are in (or than
# the margin), after a blank line.
names_in() {
  awk '
    /^[ \t]*```/ { fenced = !fenced; next }
    fenced { next }
    /^[ \t]*$/ { blank = 1; next }
    {
      match($0, /^ */)
      indent = RLENGTH
      if (indent >= margin + 4 && (code || blank)) { code = 1; blank = 0; next }
      code = 0
      if (match($0, /^ *([-*+]|[0-9]+\.) +/)) margin = RLENGTH
      else if (blank && indent < margin) margin = indent
      blank = 0
      line = $0
      while (match(line, /`[^`]+`/)) {
        printf "%d\t%s\n", FNR, substr(line, RSTART + 1, RLENGTH - 2)
        line = substr(line, RSTART + RLENGTH)
      }
    }' "$1"
}

# Whether a tracked file's path is, or ends with, the path pattern (a shell pattern), or lies
# in the folder it names.
tracked_path() {
  local pattern=$1
  # Placeholders stand for any name: a part in capitals, or in angle brackets.
  pattern=$(printf '%s' "$pattern" | sed -E 's/<[^>]*>/*/g; s/(^|[^A-Za-z0-9_])[A-Z]+([^A-Za-z0-9_]|$)/\1*\2/g; s/(^|[^A-Za-z0-9_])[A-Z]+([^A-Za-z0-9_]|$)/\1*\2/g')
  local path
  while read -r path; do
    # shellcheck disable=SC2053 # the pattern is meant to match as a pattern
    case $pattern in
      */) [[ $path == $pattern* || $path == */$pattern* ]] && return 0 ;;
      *) [[ $path == $pattern || $path == */$pattern || $path == $pattern/* ||
        $path == */$pattern/* ]] && return 0 ;;
    esac
  done < "$tracked_list"
  return 1
}

# The code of the tracked sources, their comments left out, in the folder $code: C++ and
# JavaScript without // and /* */ comments, shell and CMake without # comments, the rest (the
# translations, the presets) as they are. A name only a comment still has is gone.
gather_code() {
  code=$(mktemp -d) || return 2
  # This script is left out too: its self-test plants stale names.
  git ls-files -- . ':!*.md' ':!tests/golden/*' ':!tests/fuzz/corpus/*' ':!*.png' \
    ':!*/package-lock.json' ':!tests/docs_test.sh' > "$code.list"
  sed -n 's|/[^/]*$||p' "$code.list" | sort -u | (cd "$code" && xargs -r mkdir -p)
  # shellcheck disable=SC2016 # the program is awk's
  xargs -r awk -v out="$code" '
    FNR == 1 {
      close(target)
      target = out "/" FILENAME
      c_like = FILENAME ~ /\.(cpp|hpp|h|inc|js|mjs)$/
      hash_comments = FILENAME ~ /(\.(sh|cmake|in|txt)|CMakeLists\.txt)$/ || FILENAME ~ /^scripts\//
      in_block = 0
    }
    {
      line = $0
      if (c_like) {
        if (in_block) {
          if (!sub(/^.*\*\//, "", line)) { print "" > target; next }
          in_block = 0
        }
        gsub(/\/\*.*\*\//, "", line)
        if (sub(/\/\*.*$/, "", line)) in_block = 1
        sub(/\/\/.*$/, "", line)
      } else if (hash_comments) {
        if (line ~ /^[ \t]*#/ && line !~ /^#!/) line = ""
        sub(/[ \t]+#[ \t].*$/, "", line)
      }
      print line > target
    }' < "$code.list"
  rm -f "$code.list"
}

# Whether every text is in one file of the code: as a whole word where it is an identifier, else
# as it is.
in_code() {
  local -a files
  mapfile -t files < <(grep -rlF -e "$1" "$code")
  local text
  for text in "$@"; do
    [ "${#files[@]}" -gt 0 ] || return 1
    if [[ $text =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
      mapfile -t files < <(grep -lwF -e "$text" "${files[@]}")
    else
      mapfile -t files < <(grep -lF -e "$text" "${files[@]}")
    fi
  done
  [ "${#files[@]}" -gt 0 ]
}

# What is wrong with one name, or nothing.
check_name() {
  local name=$1
  # A command: the program run.
  [[ $name == *' '* && ${name%% *} == */* ]] && name=${name%% *}
  if [[ $name == */* || $name == *\** || $name =~ \.[a-z]+$ ]]; then
    tracked_path "$name" && return
    # A name outside the tracked folders (what the build or the program makes) may be named
    # whole in the sources instead; a path into a tracked folder must be there.
    if [[ $name != */* ]] || ! grep -q "^${name%%/*}/" "$tracked_list"; then
      in_code "$name" && return
    fi
    echo "no such file or folder"
    return
  fi
  # A call: the name called; a string in a call ("explore-K"): the string.
  if [[ $name =~ ^\(\"(.*)\"\)$ ]]; then
    name=${BASH_REMATCH[1]}
  elif [[ $name =~ ^([A-Za-z_][A-Za-z0-9_:]*)\(.*\)$ ]]; then
    name=${BASH_REMATCH[1]}
  fi
  # A CMake definition on the command line: the variable.
  [[ $name =~ ^-D([A-Za-z_][A-Za-z0-9_]*)(=.*)?$ ]] && name=${BASH_REMATCH[1]}
  if [[ $name == *::* ]]; then
    # shellcheck disable=SC2086 # the parts are separate words
    in_code ${name//::/ } || echo "no file of the sources has all of ${name//::/, } outside comments"
    return
  fi
  in_code "$name" || echo "not in the sources outside comments"
}

# The check of one document against the sources in the current folder.
check_document() {
  local document=$1 line name problem problems=0 checked=0
  tracked_list=$(mktemp) || return 2
  git ls-files > "$tracked_list"
  gather_code || return 2
  while IFS=$'\t' read -r line name; do
    checked=$((checked + 1))
    problem=$(check_name "$name")
    if [ -n "$problem" ]; then
      echo "$document:$line: \`$name\`: $problem"
      problems=$((problems + 1))
    fi
  done < <(names_in "$document")
  rm -rf "$tracked_list" "$code"
  if [ "$problems" -gt 0 ]; then
    echo "$problems of the $checked names in backticks in $document are not in the sources"
    return 1
  fi
  if [ "$checked" -eq 0 ]; then
    echo "no names in backticks found in $document"
    return 1
  fi
  echo "the $checked names in backticks in $document are all in the sources"
}

# The check must pass on the document as it is, and fail on a copy with a stale identifier, a
# stale member of a class that exists and a stale path planted, naming each.
# shellcheck disable=SC2016 # the backticks are the document's
self_test() {
  planted_copy=$(mktemp) || return 2
  trap 'rm -f "$planted_copy"' EXIT
  local copy=$planted_copy
  check_document docs/architecture.md > /dev/null || {
    echo "self-test: the document as it is fails already"
    return 1
  }
  cp docs/architecture.md "$copy"
  printf '%s\n' '' 'Planted: `CurveTable` and `Real::StoreFaster`, in `plot/curve_table.hpp`.' >> "$copy"
  local found
  if found=$(check_document "$copy"); then
    echo "self-test: the planted names passed: $found"
    return 1
  fi
  local expected missed=0
  for expected in '`CurveTable`: not in the sources outside comments' \
    '`Real::StoreFaster`: no file of the sources has all of Real, StoreFaster outside comments' \
    '`plot/curve_table.hpp`: no such file or folder'; do
    grep -qF -e "$expected" <<< "$found" || {
      echo "self-test: not reported: $expected"
      missed=1
    }
  done
  if [ "$missed" = 1 ]; then
    echo "it reported:"
    echo "$found"
    return 1
  fi
  echo "self-test: the three planted stale names were each reported"
}

# The sources are the repository's tracked files: without a git work tree there is nothing to
# check against (skipped, 77).
in_work_tree() {
  git rev-parse --is-inside-work-tree > /dev/null 2>&1 || {
    echo "not a git work tree: skipped"
    exit 77
  }
}

if [ "${1:-}" = --self-test ]; then
  cd "${2:?usage: docs_test.sh --self-test SOURCE_DIR}" || exit 2
  in_work_tree
  self_test
else
  cd "${1:?usage: docs_test.sh SOURCE_DIR [DOCUMENT]}" || exit 2
  in_work_tree
  check_document "${2:-docs/architecture.md}"
fi
