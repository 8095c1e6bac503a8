#!/usr/bin/env bash
# The test command's leftover check: what it names, what it lets pass, and that it ends the
# processes it names. Each case plants its leftovers in a scratch temporary folder of its own.
set -uo pipefail
source "$(dirname "$0")/../../scripts/leftovers.sh"

SCRATCH=$(mktemp -d)
planted=()
cleanup() {
  local pid
  for pid in "${planted[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
failures=0

# A process left running, detached from this shell: marked with the run's mark, or naming the run
# folder in its command line with no environment at all. Prints its pid.
start_marked() { VANTRY_TEST_RUN=$1 perl -e 'sleep 300' </dev/null >/dev/null 2>&1 & echo $!; }
start_naming() { env -i perl -e 'sleep 300' -- "$1" </dev/null >/dev/null 2>&1 & echo $!; }
# Until the planted process runs perl, /proc shows the forked shell's command line and
# environment, which name neither the mark nor the folder: the check looks only after that.
ran_perl() {
  local i
  for ((i = 0; i < 1200; i++)); do
    [[ "$(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null)" == perl* ]] && return 0
    sleep 0.05
  done
  return 1
}

# case name | entries there before | entries the run leaves | files left in the run folder |
# process planted (marked/naming/none) | expected names, comma separated ("" when clean)
CASES=(
  "clean run||||none|"
  "program folders|vantry-old|vantry-e2e-x,vantry-tidy-y||none|vantry-e2e-x,vantry-tidy-y"
  "updater folders||Vantry-1.0.6-updater-abc||none|Vantry-1.0.6-updater-abc"
  "entries there before|vantry-e2e-kept,tmp.kept|||none|"
  "other names, another run's folder among them||chromium-x,other.txt,avantry-x,tmp.Qx12||none|"
  "files in the run folder|||chromium-profile|none|chromium-profile"
  "marked process||||marked|still running"
  "process naming the run folder||||naming|still running"
)

for row in "${CASES[@]}"; do
  IFS='|' read -r name before left inrun process expected <<<"$row"
  dir=$SCRATCH/tmp
  rm -rf "$dir"
  mkdir -p "$dir"
  run=$(mktemp -d "$dir/tmp.XXXXXXXXXX")
  mkdir "$run/logs"
  mark="case-$RANDOM-$RANDOM"
  IFS=',' read -ra names <<<"$before"
  for n in "${names[@]}"; do mkdir "$dir/$n"; done
  leftovers_list "$dir" >"$run/logs/before"
  IFS=',' read -ra names <<<"$left"
  for n in "${names[@]}"; do mkdir "$dir/$n"; done
  IFS=',' read -ra names <<<"$inrun"
  for n in "${names[@]}"; do touch "$run/$n"; done
  pid=""
  case $process in
    marked) pid=$(start_marked "$mark") ;;
    naming) pid=$(start_naming "$run") ;;
  esac
  [ -z "$pid" ] || planted+=("$pid")
  if [ -n "$pid" ] && ! ran_perl "$pid"; then echo "FAIL $name: the planted process never ran"; failures=$((failures + 1)); fi

  out=$(leftovers_check "$run/logs/before" "$dir" "$mark" "$run")
  rc=$?
  problem=""
  if [ -z "$expected" ]; then
    [ "$rc" -eq 0 ] && [ -z "$out" ] || problem="expected a clean check, got: $out"
  else
    [ "$rc" -ne 0 ] || problem="expected the check to fail"
    IFS=',' read -ra names <<<"$expected"
    for n in "${names[@]}"; do
      grep -qF -- "$n" <<<"$out" || problem+=" [not named: $n]"
    done
  fi
  for n in ${before//,/ }; do
    if grep -qF -- "left in $dir: $n" <<<"$out"; then problem+=" [named an entry there before: $n]"; fi
  done
  if [ -n "$pid" ]; then
    grep -qF -- "still running: $pid " <<<"$out" || problem+=" [pid $pid not named]"
    # waits for the process to be gone; it is not this shell's child, so nothing else reaps it
    timeout 20 tail --pid="$pid" -f /dev/null || problem+=" [pid $pid not ended]"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done

[ "$failures" -eq 0 ]
