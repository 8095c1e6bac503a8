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
trap 'rm -rf "$work"' EXIT
if [ -n "${1:-}" ]; then
  mkdir "$work/base"
  git archive "$1" frontend/main/analysis | tar -x -C "$work/base"
  printf 'import { reportInTitle } from "%s/bench/analysisWebkitEntry";\nimport { analyzeDocument } from "%s/base/frontend/main/analysis/analyze";\nreportInTitle((t: string) => analyzeDocument(t));\n' "$repo" "$work" > "$work/entry.ts"
else
  printf 'import { reportInTitle } from "%s/bench/analysisWebkitEntry";\nreportInTitle();\n' "$repo" > "$work/entry.ts"
fi
if [ -n "$node" ]; then
  npx rolldown "$work/entry.ts" --format esm --platform node -o "$work/bench.mjs" >/dev/null
  echo "$(node "$work/bench.mjs" | sed 's/^vantry-bench: //') load:$(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi
bash bench/webkit.sh "$work/entry.ts"
