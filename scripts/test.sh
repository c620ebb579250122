#!/bin/sh
# Installs what is missing, builds, and runs every test: the CTest suite, then the
# fuzz targets over their corpora (regression only, no new fuzzing).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
cd "$here/build"
ctest --output-on-failure -j"$(nproc)" "$@"
"$here/scripts/fuzz.sh" regress
