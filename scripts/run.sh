#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vantry.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install.sh
bash scripts/build.sh vantry
exec "${VANTRY_BUILD_DIR:-build}/vantry" "$@"
