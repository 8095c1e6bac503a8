#!/usr/bin/env bash
# Configures and builds everything (front-end embedded into the native program).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VANTRY_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
ninja -C "$BUILD_DIR" "$@"
