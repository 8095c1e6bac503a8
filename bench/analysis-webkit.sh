#!/usr/bin/env bash
# The rule-based analysis measured in WebKitGTK's script engine (the program's web view), under
# Xvfb: documents per second for analyzeDocument over the ~5 KB bench texts. Goal: 500 per second.
exec bash "$(dirname "$0")/webkit.sh" bench/analysisWebkitEntry.ts
