#!/usr/bin/env bash
# Builds and runs the screen saver full screen. With no display, it runs under a private
# virtual X server for a few seconds, ends it with F10 and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build/tobrenza /S
fi
exec build/tests/tobrenza-demo "${1:-/tmp/tobrenza-screenshot.png}"
