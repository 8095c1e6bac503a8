#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: native (CTest), front-end (Vitest),
# browser end-to-end through the test host, and the desktop smoke tests under Xvfb. Then checks
# that the run left nothing in the temporary folder and no process of its own running.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/leftovers.sh
export VANTRY_BUILD_DIR=${VANTRY_BUILD_DIR:-build}

# The run's own folder: its logs, and the temporary folder of everything it starts, so what a
# test leaves behind is found (and removed on exit) even beside other runs on the machine.
OUTER_TMP=${TMPDIR:-/tmp}
RUN=$(mktemp -d) || exit 1
# It stands in for the system's temporary folder, which tests that drop to another user use too.
chmod 1777 "$RUN"
finish() { # also on an interrupt or a time-out: end what the tests started, by pid
  local pid
  for pid in $(leftovers_processes "$RUN" "$RUN"); do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$RUN"
}
trap finish EXIT
LOGS=$RUN/logs
mkdir "$LOGS"
leftovers_list "$OUTER_TMP" >"$LOGS/before"

passed=0 failed=0 skipped=0 stages_failed=()

stage() { echo; echo "==> $1"; }
count() { # name passed failed skipped exitcode
  local name=$1 p=$2 f=$3 s=$4 rc=$5
  passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + s))
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then failed=$((failed + 1)); fi
  if [ "$rc" -ne 0 ]; then stages_failed+=("$name"); fi
  echo "    $name: $p passed, $f failed, $s skipped (exit $rc)"
}

stage "install"
bash scripts/install.sh || { echo "install failed"; exit 1; }

stage "build"
bash scripts/build.sh || { echo "build failed"; exit 1; }
npm run --silent typecheck || { echo "typecheck failed"; exit 1; }
node scripts/check-layers.mjs || { echo "layer check failed"; exit 1; }
export TMPDIR=$RUN VANTRY_TEST_RUN=$RUN

# A session bus of the run's own, ended with each stage: without one, GLib in the programs under
# test starts a bus of its own (dbus-launch) that outlives them.
SESSION=""
command -v dbus-run-session >/dev/null && SESSION="dbus-run-session --"

stage "native tests (CTest)"
$SESSION ctest --test-dir "$VANTRY_BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600 2>&1 | tee "$LOGS/ctest.log" | grep -vE "^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed"
rc=${PIPESTATUS[0]}
# CTest counts a skipped test in the total and lists it under "did not run" with its reason.
total=$(grep -oE "tests failed out of [0-9]+" "$LOGS/ctest.log" | grep -oE "[0-9]+$" || echo 0)
nfail=$(grep -oE "[0-9]+ tests failed out of" "$LOGS/ctest.log" | grep -oE "^[0-9]+" || echo 0)
nskip=$(grep -cE "^[[:space:]]*[0-9]+ - .* \((Skipped|Disabled)\)$" "$LOGS/ctest.log")
count native "$((total - nfail - nskip))" "$nfail" "$nskip" "$rc"

vitest_counts() { # log -> "passed failed skipped"; todo tests count as skipped
  local line; line=$(sed 's/\x1b\[[0-9;]*m//g' "$1" | grep -E "^ +Tests +" | tail -1)
  local n k out=()
  for k in passed failed skipped todo; do
    n=$(echo "$line" | grep -oE "[0-9]+ $k" | grep -oE "[0-9]+")
    out+=("${n:-0}")
  done
  echo "${out[0]} ${out[1]} $((out[2] + out[3]))"
}

stage "front-end tests (Vitest)"
npx vitest run --config frontend/vitest.config.ts 2>&1 | tee "$LOGS/front.log"
rc=${PIPESTATUS[0]}
read -r p f s < <(vitest_counts "$LOGS/front.log")
count front-end "$p" "$f" "$s" "$rc"

stage "browser end-to-end and desktop smoke tests"
$SESSION npx vitest run --config e2e/vitest.config.ts 2>&1 | tee "$LOGS/e2e.log"
rc=${PIPESTATUS[0]}
read -r p f s < <(vitest_counts "$LOGS/e2e.log")
count e2e "$p" "$f" "$s" "$rc"

stage "what the run left behind"
if leftovers_check "$LOGS/before" "$OUTER_TMP" "$RUN" "$RUN"; then
  echo "    nothing left in $OUTER_TMP, no process left running"
else
  echo "    leftovers: $LEFTOVERS (the processes above were ended)"
  failed=$((failed + 1)); stages_failed+=(leftovers)
fi

echo
if ((${#stages_failed[@]})); then echo "FAILED stages: ${stages_failed[*]}"; else echo "All stages passed."; fi
echo "vantry: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
