#!/usr/bin/env bash
# Start-up time and idle memory of the desktop program under Xvfb.
# Start-up: from launch until the main window is mapped and visible (the page shows it once it
# has rendered; before that the start-up fallback shows it after 4 s). Memory: proportional set
# size (shared libraries split between the processes that map them, so nothing is counted twice)
# and private anonymous memory of the program and its web-view processes after 5 s idle.
# Goals: 1.5 s and 200 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${VANTRY_BUILD_DIR:-build}/vantry
RUNS=${RUNS:-5}
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)
read -r num <&3
export DISPLAY=":$num"
trap 'pkill -f "Xvfb.*displayfd" || true' EXIT

times=()
for i in $(seq "$RUNS"); do
  home=$(mktemp -d)
  start=$(date +%s.%N)
  HOME=$home XDG_RUNTIME_DIR=$home NO_AT_BRIDGE=1 "$BIN" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^Vantry$' >/dev/null 2>&1; do sleep 0.01; done
  end=$(date +%s.%N)
  times+=("$(echo "$end - $start" | bc)")
  if [ "$i" -eq "$RUNS" ]; then
    sleep 5
    kids=$(pgrep -P "$pid" | tr '\n' ' ')
    pss=0 anon=0
    for p in $pid $kids; do
      pss=$((pss + $(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)))
      anon=$((anon + $(awk '/^Anonymous:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)))
    done
    echo "idle memory (program + web-view processes): $((pss / 1024)) MB proportional, $((anon / 1024)) MB private anonymous (goal 200 MB)"
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$home"
done
printf 'start to visible window, %d runs: ' "$RUNS"
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "median %.3f s, min %.3f s, max %.3f s (goal 1.5 s)\n", a[int((NR+1)/2)], a[1], a[NR]}'
