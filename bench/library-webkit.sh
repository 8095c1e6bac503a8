#!/usr/bin/env bash
# Library search over 2,000 to 10,000 documents in WebKitGTK's script engine (the program's web
# view), under Xvfb. Goal: worst query median under 15 ms at 10,000 documents.
exec bash "$(dirname "$0")/webkit.sh" bench/libraryWebkitEntry.ts
