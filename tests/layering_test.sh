#!/bin/sh
# The layers of the program: every #include in a source or header under analysis/, console/,
# plot/ and platform/, and every target_link_libraries in their CMake files, points from a room
# only to a room the table below lets it use. A room is one of the three top folders, or a
# folder of platform/.
# Usage: layering_test.sh SOURCE_DIR
set -u

# Who may use whom. Each line: a room, then the rooms its files may include and its libraries
# may link besides its own; "platform/*" stands for every room of platform/, "-" for none.
ALLOWED='
console/mains          console plot analysis platform/*
console                plot analysis platform/runtime platform/threads platform/text_console platform/graphics platform/presenters platform/files
plot                   analysis platform/*
analysis               platform/runtime platform/threads
platform/presenters    platform/graphics platform/terminal platform/text_console platform/runtime platform/threads platform/files
platform/web           platform/presenters platform/graphics platform/text_console platform/runtime platform/threads
platform/terminal      platform/text_console platform/runtime platform/threads platform/files
platform/windows       platform/presenters platform/graphics platform/text_console platform/runtime platform/threads platform/files
platform/graphics      platform/text_console platform/runtime platform/files
platform/sound         platform/graphics platform/text_console platform/runtime platform/files
platform/text_console  platform/runtime platform/files
platform/threads       platform/runtime
platform/runtime       -
platform/files         -
'

cd "${1:?usage: layering_test.sh SOURCE_DIR}" || exit 2
root=$(pwd -P)
layered='analysis console plot platform'

# The room of a path relative to the source folder; nothing outside the layered folders.
room_of() {
  case $1 in
    console/mains/*) echo console/mains ;;
    analysis/* | console/* | plot/*) echo "${1%%/*}" ;;
    platform/*/*)
      rest=${1#platform/}
      echo "platform/${rest%%/*}"
      ;;
  esac
}

# The rooms the table lets a room use; fails for a room the table does not name.
uses_of() {
  echo "$ALLOWED" | awk -v room="$1" '$1 == room { $1 = ""; print; found = 1 } END { exit !found }'
}

# Whether the room `from` may use the room `to`. A room the table does not name may use nothing
# and be used by nothing, so that a new room is placed in the table before it is used.
may_use() {
  uses_of "$2" > /dev/null || return 1
  uses=$(uses_of "$1") || return 1
  [ "$1" = "$2" ] && return 0
  for use in $uses; do
    case $use in
      "$2") return 0 ;;
      'platform/*') case $2 in platform/*) return 0 ;; esac ;;
    esac
  done
  return 1
}

# The file an include names, relative to the source folder, as the compiler finds it: beside
# the including file first, then from the source folder (every target's include directory).
# Nothing when it is neither.
resolve() {
  for candidate in "$(dirname "$1")/$2" "$2"; do
    if [ -f "$candidate" ]; then
      folder=$(cd "$(dirname "$candidate")" && pwd -P)
      echo "${folder#"$root"/}/$(basename "$candidate")"
      return
    fi
  done
}

# Every include of the layered folders: "ok" for each that keeps to the table, else what is
# wrong with it.
check_includes() {
  # shellcheck disable=SC2086 # the folders are separate words
  find $layered -name node_modules -prune -o -type f \
    \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' -o -name '*.inc' \) -print |
    sort | while read -r file; do
    from=$(room_of "$file")
    if ! uses_of "$from" > /dev/null; then
      echo "$file: its room ${from:-(none)} is not in the table"
      continue
    fi
    sed -n -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/quoted \1/p' \
      -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/angled \1/p' "$file" |
      while read -r form included; do
        if [ "$form" = angled ]; then
          # A system header, unless the source folder has that path.
          [ -f "$included" ] || continue
          target=$included
        else
          target=$(resolve "$file" "$included")
        fi
        to=$(room_of "$target")
        if [ -z "$target" ]; then
          echo "$file includes \"$included\", which is no file of the source tree"
        elif [ -z "$to" ]; then
          echo "$file includes $target, outside analysis, console, plot and platform"
        elif ! may_use "$from" "$to"; then
          echo "$file includes $target: $from may not use $to"
        else
          echo ok
        fi
      done
  done
}

# The add_library, add_executable and target_link_libraries calls of the layered folders'
# CMake files, one a line as "FILE CALL ARGUMENTS..." whatever the lines a call spans; comments
# left out.
cmake_calls() {
  # shellcheck disable=SC2086 # the folders are separate words
  find $layered -name node_modules -prune -o -name CMakeLists.txt -print | sort |
    while read -r file; do
      awk -v file="$file" '
        { sub(/#.*/, ""); text = text " " $0 }
        END {
          calls = "(target_link_libraries|add_library|add_executable)[ \t]*\\("
          while (match(text, calls)) {
            rest = substr(text, RSTART)
            depth = 0
            for (i = 1; i <= length(rest); i++) {
              c = substr(rest, i, 1)
              if (c == "(") depth++
              if (c == ")" && --depth == 0) break
            }
            call = substr(rest, 1, i)
            gsub(/[()]/, " ", call)
            gsub(/[ \t]+/, " ", call)
            print file " " call
            text = substr(rest, i + 1)
          }
        }' "$file"
    done
}

# The CMake file that adds a target, in the calls given as $2; nothing for a target of no
# layered folder (a system library, a keyword, a variable).
file_of_target() {
  echo "$2" | awk -v target="$1" '
    ($2 == "add_library" || $2 == "add_executable") && $3 == target { print $1; exit }'
}

# Every link of the layered folders' libraries and programs: "ok" for each that keeps to the
# table, else what is wrong with it. A target belongs to the room whose CMake file adds it; a
# call on a target added nowhere there (a function's ${target}) counts for the file's own room.
check_links() {
  calls=$(cmake_calls)
  if [ -z "$(file_of_target fourier_analysis "$calls")" ]; then
    echo "the CMake files were not read: no add_library(fourier_analysis ...) in them"
    return
  fi
  echo "$calls" | awk '$2 == "target_link_libraries"' |
    while read -r file _ target dependencies; do
      defined_in=$(file_of_target "$target" "$calls")
      from=$(room_of "${defined_in:-$file}")
      for dependency in $dependencies; do
        dependency_file=$(file_of_target "$dependency" "$calls")
        [ -n "$dependency_file" ] || continue
        to=$(room_of "$dependency_file")
        if may_use "$from" "$to"; then
          echo ok
        else
          echo "$file: $target links $dependency: $from may not use $to"
        fi
      done
    done
}

includes=$(check_includes)
links=$(check_links)
problems=$(printf '%s\n%s\n' "$includes" "$links" | grep -v '^ok$' | grep -v '^$')
if [ -n "$problems" ]; then
  echo "$problems"
  exit 1
fi
# A table that matched nothing would pass every file: both checks must have seen their lines.
included=$(echo "$includes" | grep -c '^ok$')
linked=$(echo "$links" | grep -c '^ok$')
if [ "$included" -eq 0 ] || [ "$linked" -eq 0 ]; then
  echo "nothing checked: $included includes, $linked links"
  exit 1
fi
echo "$included includes and $linked links point down the layers"
