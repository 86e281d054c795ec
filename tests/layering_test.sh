#!/bin/sh
# The layers of the program: every #include in a source or header under analysis/, console/,
# plot/ and platform/, and every target_link_libraries in their CMake files, points from a room
# only to a room the table below lets it use. A room is one of the three top folders, or a
# folder of platform/.
# Usage: layering_test.sh SOURCE_DIR
#        layering_test.sh --self-test SOURCE_DIR   (the check fails on includes planted against
#                                                   the table in a copy of the sources)
set -u

# The arrows of the drawing in docs/architecture.md ("Who may include whom"), one line a room:
# the room, then the rooms it may include and link besides its own; "platform/*" stands for
# every room of platform/, "-" for none. A room may also use what its arrows reach through
# another (plot reaches platform/runtime through analysis), but a front end (FRONT_ENDS) only
# where an arrow points at it: the page reaches the presenters, not the terminal behind them.
ALLOWED='
console/mains          console platform/*
console                plot platform/presenters platform/graphics platform/text_console platform/threads platform/runtime platform/files
plot                   analysis platform/graphics platform/threads platform/sound
analysis               platform/runtime platform/threads
platform/terminal      platform/text_console platform/files
platform/presenters    platform/terminal platform/graphics platform/files
platform/web           platform/presenters platform/graphics platform/threads
platform/windows       platform/presenters platform/graphics platform/text_console platform/threads platform/runtime platform/files
platform/graphics      platform/text_console platform/files
platform/sound         platform/graphics platform/files
platform/text_console  platform/runtime platform/files
platform/threads       -
platform/runtime       -
platform/files         -
'
FRONT_ENDS='platform/terminal platform/windows platform/web'

layered='analysis console plot platform'

# The rooms the table lets a room use, its arrows followed to their ends; fails for a room the
# table does not name.
uses_of() {
  echo "$ALLOWED" | awk -v room="$1" -v front_ends="$FRONT_ENDS" '
    # A room reached: by the arrow of the room itself (direct), or through another.
    function reach(to, direct,   r) {
      if (to == "platform/*") {
        for (r in named) if (r ~ /^platform\//) reach(r, direct)
      } else if (!(to in seen) && (direct || !(to in front_end))) {
        seen[to] = 1
        queue[++queued] = to
      }
    }
    BEGIN { split(front_ends, list, " "); for (i in list) front_end[list[i]] = 1 }
    NF { named[$1] = 1; for (i = 2; i <= NF; i++) if ($i != "-") arrows[$1] = arrows[$1] " " $i }
    END {
      if (!(room in named)) exit 1
      seen[room] = 1
      queue[queued = 1] = room
      for (q = 1; q <= queued; q++) {
        count = split(arrows[queue[q]], targets, " ")
        for (t = 1; t <= count; t++) reach(targets[t], q == 1)
      }
      for (q = 2; q <= queued; q++) printf "%s ", queue[q]
      print ""
    }'
}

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

# Whether the room `from` may use the room `to`. A room the table does not name may use nothing
# and be used by nothing, so that a new room is placed in the table before it is used.
may_use() {
  uses_of "$2" > /dev/null || return 1
  uses=$(uses_of "$1") || return 1
  [ "$1" = "$2" ] && return 0
  for use in $uses; do
    [ "$use" = "$2" ] && return 0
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

# The check of the sources in the current folder: every problem found, one a line, and a
# failure; or how much was checked.
check_tree() {
  root=$(pwd -P)
  includes=$(check_includes)
  links=$(check_links)
  problems=$(printf '%s\n%s\n' "$includes" "$links" | grep -v '^ok$' | grep -v '^$')
  if [ -n "$problems" ]; then
    echo "$problems"
    return 1
  fi
  # A table that matched nothing would pass every file: both checks must have seen their lines.
  included=$(echo "$includes" | grep -c '^ok$')
  linked=$(echo "$links" | grep -c '^ok$')
  if [ "$included" -eq 0 ] || [ "$linked" -eq 0 ]; then
    echo "nothing checked: $included includes, $linked links"
    return 1
  fi
  echo "$included includes and $linked links point down the layers"
}

# What the self-test plants, one a line: the file, the room whose first header it includes,
# and the room that may not use it: the arrows from plot/ that the drawing does not have (the
# first three), the dialogue using a front end or a main, the page the terminal behind the
# presenters, and the arrows a looser table once let through.
PLANTED_INCLUDES='
plot/modes.cpp                        platform/terminal  plot
plot/modes.cpp                        platform/windows   plot
plot/modes.cpp                        platform/web       plot
plot/modes.cpp                        console            plot
console/dialogue.cpp                  platform/terminal  console
console/dialogue.cpp                  console/mains      console
platform/web/page.cpp                 platform/terminal  platform/web
platform/terminal/terminal_output.cpp platform/threads  platform/terminal
platform/presenters/presenters.cpp    platform/threads   platform/presenters
platform/threads/parallel.cpp         platform/runtime   platform/threads
analysis/real.cpp                     plot               analysis
'

# The check run on a copy of the sources: it must pass on the copy as it is, then fail on each
# include planted above and on a link of plot to the terminal's library, naming each.
self_test() {
  copy=$(mktemp -d) || exit 2
  trap 'rm -rf "$copy"' EXIT
  # shellcheck disable=SC2086 # the folders are separate words
  tar -cf - --exclude=node_modules $layered | tar -xf - -C "$copy" || exit 2
  cd "$copy" || exit 2
  if ! clean=$(check_tree); then
    echo "self-test: the unchanged copy fails already:"
    echo "$clean"
    return 1
  fi
  expected=$(echo "$PLANTED_INCLUDES" | while read -r file room from; do
    [ -n "$file" ] || continue
    header=$(find "$room" -maxdepth 1 -name '*.hpp' | sort | head -n 1)
    if [ ! -f "$file" ] || [ -z "$header" ]; then
      echo "self-test: no $file or no header in $room to plant"
      continue
    fi
    echo "#include \"$header\"" >> "$file"
    echo "$file includes $header: $from may not use $room"
  done)
  echo 'target_link_libraries(fourier_plot PRIVATE fourier_terminal)' >> plot/CMakeLists.txt
  expected=$(printf '%s\n%s\n' "$expected" \
    "plot/CMakeLists.txt: fourier_plot links fourier_terminal: plot may not use platform/terminal")
  if found=$(check_tree); then
    echo "self-test: the planted includes and the link passed: $found"
    return 1
  fi
  missed=$(echo "$expected" | while read -r line; do
    echo "$found" | grep -qxF "$line" || echo "$line"
  done)
  if [ -n "$missed" ]; then
    echo "self-test: the check did not report:"
    echo "$missed"
    echo "it reported:"
    echo "$found"
    return 1
  fi
  echo "self-test: each of the $(echo "$expected" | wc -l) planted uses against the table failed the check"
}

if [ "${1:-}" = --self-test ]; then
  cd "${2:?usage: layering_test.sh --self-test SOURCE_DIR}" || exit 2
  self_test
else
  cd "${1:?usage: layering_test.sh SOURCE_DIR}" || exit 2
  check_tree
fi
