#!/usr/bin/env bash
# Runs a bench entry (a TypeScript file that ends by setting the page title to
# "vantry-bench: <figures>") in WebKitGTK's web view under Xvfb, and prints the figures.
# Usage: bash bench/webkit.sh bench/<entry>.ts
# Stops only what it started, by process id.
set -euo pipefail
cd "$(dirname "$0")/.."
entry=${1:?usage: webkit.sh <entry.ts>}
work=$(mktemp -d)
trap 'kill "${browser:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
npx rolldown "$entry" --format iife --platform browser -o "$work/bench.js" >/dev/null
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
  title=$(xdotool search --name '^vantry-bench: ' getwindowname 2>/dev/null || true)
  if [ -n "$title" ]; then echo "${title#vantry-bench: } load:$(cut -d' ' -f1-3 /proc/loadavg)"; exit 0; fi
  sleep 0.5
done
echo "no result from the web view" >&2
exit 1
