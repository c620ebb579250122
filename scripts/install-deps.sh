#!/bin/sh
# Installs every Debian package the build, the main job and the tests need.
# Safe to run again: apt-get is only called when something is missing.
set -eu
PKGS="cmake ninja-build g++ pkg-config clang-14 libclang-rt-14-dev
 qt6-base-dev libgl-dev libxcb1-dev libfontconfig-dev libcurl4-openssl-dev libzip-dev libssl-dev libcap-dev
 libgtest-dev googletest openssl curl python3 unzip zip file binutils
 tinyproxy microsocks lldb-14 llvm-14 gdb util-linux procps passwd fonts-dejavu-core
 clang-format-14 clang-tidy-14
 fonts-wine fonts-open-sans xvfb xdotool x11-utils x11-xserver-utils imagemagick
 dpkg-dev lintian make
 openbox at-spi2-core python3-pyatspi dbus-x11"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
command -v npm >/dev/null 2>&1 || missing="$missing nodejs npm"
if [ -n "$missing" ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
# Breakpad's prebuilt readers of minidumps, used by the dump tests.
here=$(cd "$(dirname "$0")/.." && pwd)
tools="$here/build/tools"
if [ ! -x "$tools/node_modules/minidump/bin/linux-x64/minidump_stackwalk" ]; then
  mkdir -p "$tools"
  (cd "$tools" && [ -f package.json ] || echo '{"name":"tolvex-test-tools","private":true}' > "$tools/package.json"
   cd "$tools" && npm install --silent --no-audit --no-fund --ignore-scripts minidump >/dev/null)
fi
