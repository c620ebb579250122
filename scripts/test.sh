#!/bin/sh
# Installs what is missing, checks that includes follow the layers' arrows, builds,
# and runs every test: the CTest suite, then the fuzz targets over their corpora
# (regression only, no new fuzzing).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
python3 "$here/scripts/check_includes.py"
"$here/scripts/build.sh"
cd "$here/build"
ctest --output-on-failure -j"$(nproc)" "$@"
"$here/scripts/fuzz.sh" regress
