#!/usr/bin/env bash
# Configures and builds everything (front-end embedded into the native program).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VANTRY_BUILD_DIR:-build}
# ccache keeps native objects between runs on the same machine; paths are taken relative to the
# checkout so another clone of the same sources reuses them.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  # the modules use precompiled headers, which ccache takes only with these
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" >/dev/null
ninja -C "$BUILD_DIR" "$@"
