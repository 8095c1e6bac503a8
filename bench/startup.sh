#!/usr/bin/env bash
# Start-up time and idle memory of the desktop program under Xvfb, beside a minimal GTK 3 +
# WebKitGTK window (build/bench_minimal_window: a one-line page, shown once loaded).
# Start-up: from launch until the window is mapped and visible (the program's page shows it as the
# page starts, in the user's look, for a returning user; after its first render on a first start);
# and, for a returning user, until the first screen shows in it (bench/first_screen.mjs). Rounds alternate which of the two starts first; one warm-up round of each is not
# counted; medians. Each side keeps its home across rounds, as a user's does; the program's is a
# returning user's (past the first start, welcome dialog off), or an empty home in every round
# with SCREEN=first (the first-start questionnaire).
# Memory of each side and every process under it (web-view processes and their sandbox helpers)
# after 5 s idle, in each round: proportional set size (shared libraries split between the
# processes that map them, so nothing is counted twice), the memory private to them, and the
# resident sizes added up (shared pages counted in every process).
# Goals: start-up at most 1.3 times the minimal window; idle memory (proportional) at most 1.25
# times the minimal window's, measured the same way in the same rounds.
# Stops only what it started, by process id: other displays and programs on the machine are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${VANTRY_BUILD_DIR:-build}
ROUNDS=${ROUNDS:-7}
SCREEN=${SCREEN:-returning}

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

# A home whose user is past the first start: the page's storage written in the web view's layout.
returning_home() {
  local home=$1 store="$1/.local/share/app.vantry.desktop/webview/localstorage"
  mkdir -p "$store"
  local sql="CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL);"
  local key value
  while IFS='=' read -r key value; do
    sql+="INSERT INTO ItemTable VALUES ('$key', x'$(printf '%s' "$value" | iconv -t UTF-16LE | xxd -p | tr -d '\n')');"
  done <<'EOF'
vantry_language=fr
vantry_onboarding_done=true
vantry_settings={"showDeleteConfirmation":true,"showWelcomeOnStartup":false}
EOF
  sqlite3 "$store/vantry_localhost_0.localstorage" "$sql"
}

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

# Memory of a process tree in MB: "proportional private resident processes web", the last being the
# web process's own share: its anonymous memory (the page's script heap, compiled code, decoded
# images and caches, and the pages of the libraries' data it wrote), which no other process shares.
memory_of() {
  local pss=0 private=0 rss=0 count=0 web=0 p
  for p in $(tree_of "$1"); do
    pss=$((pss + $(kb_of Pss "$p")))
    private=$((private + $(kb_of Private_Clean "$p") + $(kb_of Private_Dirty "$p")))
    rss=$((rss + $(kb_of Rss "$p")))
    count=$((count + 1))
    if tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q WebKitWebProcess; then web=$((web + $(kb_of Anonymous "$p"))); fi
  done
  echo "$((pss / 1024)) $((private / 1024)) $((rss / 1024)) $count $((web / 1024))"
}

mkdir -p "$work/minimal" "$work/vantry"
[ "$SCREEN" = first ] || returning_home "$work/vantry"

# Starts one side, prints the seconds until its window shows; measures memory when asked.
run_side() {
  local side=$1 measure=$2 home="$work/$1" title cmd
  if [ "$side" = vantry ]; then
    title='^Vantry$' cmd="$BUILD/vantry"
    if [ "$SCREEN" = first ]; then rm -rf "$home"; mkdir -p "$home"; fi
  else
    title='^vantry-minimal$' cmd="$BUILD/bench_minimal_window"
  fi
  local start end pid id
  start=$(date +%s.%N)
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
    XDG_RUNTIME_DIR=$home NO_AT_BRIDGE=1 "$cmd" >/dev/null 2>&1 &
  pid=$!
  until id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null); do
    kill -0 "$pid" 2>/dev/null || { echo "$side ended before showing its window" >&2; exit 1; }
    sleep 0.01
  done
  end=$(date +%s.%N)
  echo "$end - $start" | bc >>"$work/$side.times"
  # The program's window may show before its page has drawn: the first screen is timed apart
  # (the returning user's, whose logo sits at the window's top left).
  if [ "$side" = vantry ] && [ "$SCREEN" != first ]; then
    node bench/first_screen.mjs "$(head -n1 <<<"$id")" "$start" >>"$work/vantry.first"
  fi
  if [ "$measure" = yes ]; then
    sleep 5
    memory_of "$pid" >>"$work/$side.memory"
  fi
  local tree
  mapfile -t tree < <(tree_of "$pid")
  stop_tree "${tree[@]}"
  wait "$pid" 2>/dev/null || true
}

load_start=$(cut -d' ' -f1 /proc/loadavg)
run_side minimal no
run_side vantry no
rm -f "$work/minimal.times" "$work/vantry.times" "$work/vantry.first"
for i in $(seq "$ROUNDS"); do
  if [ $((i % 2)) -eq 1 ]; then run_side minimal yes; run_side vantry yes
  else run_side vantry yes; run_side minimal yes; fi
done

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
minimal=$(median <"$work/minimal.times")
vantry=$(median <"$work/vantry.times")
printf 'start to visible window (%s, %d rounds, medians, load %s): Vantry %.3f s, minimal window %.3f s: %.2fx (goal 1.3x)\n' \
  "$SCREEN" "$ROUNDS" "$load_start to $(cut -d' ' -f1 /proc/loadavg)" "$vantry" "$minimal" "$(echo "$vantry / $minimal" | bc -l)"
if [ -s "$work/vantry.first" ]; then
  first=$(median <"$work/vantry.first")
  printf 'start to the first screen shown in the window (medians): Vantry %.3f s: %.2fx the minimal window'"'"'s visible window\n' \
    "$first" "$(echo "$first / $minimal" | bc -l)"
fi
column_median() { awk -v c="$1" '{print $c}' "$work/$2.memory" | median; }
echo "idle memory of the program and all under it ($(column_median 4 vantry) processes), medians: $(column_median 1 vantry) MB proportional;" \
  "$(column_median 2 vantry) MB private to these processes; $(column_median 3 vantry) MB resident added up"
echo "the minimal window and all under it ($(column_median 4 minimal) processes), the same way: $(column_median 1 minimal) MB proportional;" \
  "$(column_median 2 minimal) MB private; $(column_median 3 minimal) MB resident added up"
echo "the web process's own share (its anonymous memory, the libraries' written data included), medians: Vantry $(column_median 5 vantry) MB, minimal window $(column_median 5 minimal) MB"
printf 'idle memory against the minimal window: %.2fx proportional, %.2fx private, %.2fx resident (goal 1.25x proportional)\n' \
  "$(echo "$(column_median 1 vantry) / $(column_median 1 minimal)" | bc -l)" "$(echo "$(column_median 2 vantry) / $(column_median 2 minimal)" | bc -l)" \
  "$(echo "$(column_median 3 vantry) / $(column_median 3 minimal)" | bc -l)"
