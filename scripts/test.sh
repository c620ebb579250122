#!/bin/sh
# Installs what is missing, checks that includes follow the layers' arrows and that the
# sources are clang-format clean, builds (warnings are errors), and runs every test: the
# CTest suite, the fuzz targets over their corpora (regression only, no new fuzzing),
# and last the clang-tidy checks over the build just made (./scripts/tidy.sh).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
python3 "$here/scripts/check_includes.py"
# Every C and C++ file of the project is clang-format clean.
find "$here/src" "$here/catcher" "$here/modules" "$here/tests" "$here/bench" "$here/tools" \
  -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format-14 --dry-run -Werror
"$here/scripts/build.sh"
cd "$here/build"
ctest --output-on-failure -j"$(nproc)" "$@"
"$here/scripts/fuzz.sh" regress
"$here/scripts/tidy.sh"
