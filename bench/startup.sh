#!/usr/bin/env bash
# Start-up time and idle memory of the desktop program under Xvfb.
# Start-up: from launch until the main window is mapped and visible (the page shows it once it
# has rendered; before that the start-up fallback shows it after 4 s). Memory of the program and
# every process under it (web-view processes and their sandbox helpers) after 5 s idle:
# proportional set size (shared libraries split between the processes that map them, so nothing
# is counted twice), the memory private to them, and private anonymous memory.
# Goals: 1.5 s and 200 MB.
# Stops only what it started, by process id: other displays and programs on the machine are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${VANTRY_BUILD_DIR:-build}/vantry
RUNS=${RUNS:-5}

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
until [ -s "$work/display" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")"

# The process and all its descendants, parents first.
tree_of() {
  local p=$1
  echo "$p"
  for c in $(pgrep -P "$p" || true); do tree_of "$c"; done
}

# Ends a process tree by its ids: a polite request first, then a kill for what remains.
stop_tree() {
  local pids=("$@")
  kill "${pids[@]}" 2>/dev/null || true
  for _ in $(seq 50); do
    local alive=0
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ "$alive" -eq 0 ] && return
    sleep 0.1
  done
  kill -9 "${pids[@]}" 2>/dev/null || true
}

# One field of a process's memory summary, in kB (0 once it has ended).
kb_of() {
  local v
  v=$(awk -v f="^$1:" '$0 ~ f {s += $2} END {print s + 0}' "/proc/$2/smaps_rollup" 2>/dev/null) || true
  echo "${v:-0}"
}

times=()
for i in $(seq "$RUNS"); do
  home="$work/home$i"
  mkdir -p "$home"
  start=$(date +%s.%N)
  HOME=$home XDG_RUNTIME_DIR=$home NO_AT_BRIDGE=1 "$BIN" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^Vantry$' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window" >&2; exit 1; }
    sleep 0.01
  done
  end=$(date +%s.%N)
  times+=("$(echo "$end - $start" | bc)")
  if [ "$i" -eq "$RUNS" ]; then
    sleep 5
    pss=0 private=0 anon=0 count=0
    for p in $(tree_of "$pid"); do
      pss=$((pss + $(kb_of Pss "$p")))
      private=$((private + $(kb_of Private_Clean "$p") + $(kb_of Private_Dirty "$p")))
      anon=$((anon + $(kb_of Anonymous "$p")))
      count=$((count + 1))
    done
    echo "idle memory ($count processes: the program and all under it): $((pss / 1024)) MB proportional (goal 200 MB)"
    # The proportional figure falls as other programs map the same libraries; these two do not.
    echo "  of which $((private / 1024)) MB private to these processes, $((anon / 1024)) MB private anonymous"
  fi
  mapfile -t tree < <(tree_of "$pid")
  stop_tree "${tree[@]}"
  wait "$pid" 2>/dev/null || true
done
printf 'start to visible window, %d runs: ' "$RUNS"
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "median %.3f s, min %.3f s, max %.3f s (goal 1.5 s)\n", a[int((NR+1)/2)], a[1], a[NR]}'
