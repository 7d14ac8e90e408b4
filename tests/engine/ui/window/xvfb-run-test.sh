#!/bin/sh
# Runs a real-window test program under its own virtual X server; see scripts/xvfb-test.
exec sh "$(dirname "$0")/../../../../scripts/xvfb-test" "$@"
