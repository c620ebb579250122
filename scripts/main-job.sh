#!/bin/sh
# Installs what is missing, builds, and shows what the build can do so far.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
ls -l "$here/build/product"
