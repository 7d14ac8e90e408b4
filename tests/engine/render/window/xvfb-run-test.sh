#!/bin/sh
# Runs a real-window test program under its own virtual X server with Mesa's software
# renderer. Where no virtual server can start, the program runs as it is and its tests
# skip themselves with a message when no display opens.
screen="-screen 0 1280x720x24"
if command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a -s "$screen" true >/dev/null 2>&1; then
  exec xvfb-run -a -s "$screen" env LIBGL_ALWAYS_SOFTWARE=1 "$@"
fi
echo "xvfb-run-test: no virtual X server; running without one" >&2
exec "$@"
