#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: native (CTest), front-end (Vitest),
# browser end-to-end through the test host, and the desktop smoke tests under Xvfb.
set -uo pipefail
cd "$(dirname "$0")/.."
export VANTRY_BUILD_DIR=${VANTRY_BUILD_DIR:-build}
LOGS=$(mktemp -d)
passed=0 failed=0 stages_failed=()

stage() { echo; echo "==> $1"; }
count() { # name log passed failed exitcode
  local name=$1 p=$2 f=$3 rc=$4
  passed=$((passed + p)); failed=$((failed + f))
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then failed=$((failed + 1)); fi
  if [ "$rc" -ne 0 ]; then stages_failed+=("$name"); fi
  echo "    $name: $p passed, $f failed (exit $rc)"
}

stage "install"
bash scripts/install.sh || { echo "install failed"; exit 1; }

stage "build"
bash scripts/build.sh || { echo "build failed"; exit 1; }
npm run --silent typecheck || { echo "typecheck failed"; exit 1; }

stage "native tests (CTest)"
ctest --test-dir "$VANTRY_BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600 2>&1 | tee "$LOGS/ctest.log" | grep -vE "^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed" 
rc=${PIPESTATUS[0]}
total=$(grep -oE "tests passed, [0-9]+ tests failed out of [0-9]+" "$LOGS/ctest.log" | grep -oE "[0-9]+$" || echo 0)
nfail=$(grep -oE "[0-9]+ tests failed out of" "$LOGS/ctest.log" | grep -oE "^[0-9]+" || echo 0)
count native "$((total - nfail))" "$nfail" "$rc"

vitest_counts() { # log -> "passed failed"
  local line; line=$(sed 's/\x1b\[[0-9;]*m//g' "$1" | grep -E "^ +Tests +" | tail -1)
  local p f
  p=$(echo "$line" | grep -oE "[0-9]+ passed" | grep -oE "[0-9]+" || echo 0)
  f=$(echo "$line" | grep -oE "[0-9]+ failed" | grep -oE "[0-9]+" || echo 0)
  echo "${p:-0} ${f:-0}"
}

stage "front-end tests (Vitest)"
npx vitest run --config frontend/vitest.config.ts 2>&1 | tee "$LOGS/front.log"
rc=${PIPESTATUS[0]}
read -r p f < <(vitest_counts "$LOGS/front.log")
count front-end "$p" "$f" "$rc"

stage "browser end-to-end and desktop smoke tests"
npx vitest run --config e2e/vitest.config.ts 2>&1 | tee "$LOGS/e2e.log"
rc=${PIPESTATUS[0]}
read -r p f < <(vitest_counts "$LOGS/e2e.log")
count e2e "$p" "$f" "$rc"

echo
if ((${#stages_failed[@]})); then echo "FAILED stages: ${stages_failed[*]}"; else echo "All stages passed."; fi
echo "vantry: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
