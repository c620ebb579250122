#!/bin/sh
# Runs clang-tidy (the checks of the root .clang-tidy) over the project's own sources in
# build/compile_commands.json (the catcher adds bugprone-signal-handler in its own
# .clang-tidy). Fails on any finding. Needs a configured build/
# (./scripts/build.sh).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$here/build/compile_commands.json" ] || "$here/scripts/build.sh"
run-clang-tidy-14 -quiet -p "$here/build" -j "$(nproc)" "^$here/(src|catcher|modules)/.*\.(c|cpp)$" >"$here/build/tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$here/build/tidy.log" | sort -u
  echo "clang-tidy found problems (full output: build/tidy.log)" >&2
  exit 1
}
echo "clang-tidy: clean"
