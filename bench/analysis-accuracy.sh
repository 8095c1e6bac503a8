#!/usr/bin/env bash
# Per-field accuracy of the rule-based analysis (type, date, amount, issuer, false identifiers,
# machine-readable zones found) on the whole papers with their answers, each made into the
# excerpt the program analyses (one line) and, for comparison, with its line breaks kept.
# `bench/analysis-accuracy.sh REV` also gives the figures of the analysis as of the git revision
# REV on the same papers; `--misses` lists what was read wrong.
set -euo pipefail
misses=false
if [ "${1:-}" = --misses ]; then misses=true; shift; fi
cd "$(dirname "$0")/.."
repo=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${1:-}" ]; then
  mkdir "$work/base"
  git archive "$1" frontend/main/analysis | tar -x -C "$work/base"
  printf 'import { report } from "%s/bench/analysisAccuracyEntry";\nimport { analyzeDocument } from "%s/base/frontend/main/analysis/analyze";\nreport((t: string) => analyzeDocument(t), %s);\n' "$repo" "$work" "$misses" > "$work/entry.ts"
else
  printf 'import { report } from "%s/bench/analysisAccuracyEntry";\nreport(undefined, %s);\n' "$repo" "$misses" > "$work/entry.ts"
fi
npx rolldown "$work/entry.ts" --format esm --platform node -o "$work/accuracy.mjs" >/dev/null
node "$work/accuracy.mjs"
