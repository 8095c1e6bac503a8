#!/usr/bin/env bash
# The rule-based analysis measured in WebKitGTK's script engine (the program's web view), under
# Xvfb: documents per second for analyzeDocument over the ~5 KB bench texts, median of interleaved
# rounds. Goal: 500 per second. `bench/analysis-webkit.sh REV` also runs the analysis as of the git
# revision REV in the same page, round for round, and prints the ratio; `--node` first runs the
# same in Node instead.
set -euo pipefail
node=""
if [ "${1:-}" = --node ]; then node=1; shift; fi
cd "$(dirname "$0")/.."
repo=$PWD
work=$(mktemp -d)
trap 'kill "${browser:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
if [ -n "${1:-}" ]; then
  mkdir "$work/base"
  git archive "$1" frontend/main/analysis | tar -x -C "$work/base"
  printf 'import { reportInTitle } from "%s/bench/analysisWebkitEntry";\nimport { analyzeDocument } from "%s/base/frontend/main/analysis/analyze";\nreportInTitle((t: string) => analyzeDocument(t));\n' "$repo" "$work" > "$work/entry.ts"
else
  printf 'import { reportInTitle } from "%s/bench/analysisWebkitEntry";\nreportInTitle();\n' "$repo" > "$work/entry.ts"
fi
if [ -n "$node" ]; then
  npx rolldown "$work/entry.ts" --format esm --platform node -o "$work/bench.mjs" >/dev/null
  echo "$(node "$work/bench.mjs" | sed 's/^vantry-bench //') load:$(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi
npx rolldown "$work/entry.ts" --format iife --platform browser -o "$work/bench.js" >/dev/null
printf '<!doctype html><meta charset="utf-8"><title>vantry-bench running</title><script src="bench.js"></script>\n' > "$work/index.html"
# Xvfb writes its display number to the pipe once it is ready; the pid is the one started here.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
read -r num < "$work/display" || true
if [ -z "${num:-}" ]; then echo "Xvfb did not start" >&2; exit 1; fi
export DISPLAY=":$num"
HOME=$work WEBKIT_DISABLE_COMPOSITING_MODE=1 /usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser "file://$work/index.html" >/dev/null 2>&1 &
browser=$!
for _ in $(seq 1200); do
  title=$(xdotool search --name 'vantry-bench analyzeDocument' getwindowname 2>/dev/null || true)
  if [ -n "$title" ]; then echo "${title#vantry-bench } load:$(cut -d' ' -f1-3 /proc/loadavg)"; exit 0; fi
  sleep 0.5
done
echo "no result from the web view" >&2
exit 1
