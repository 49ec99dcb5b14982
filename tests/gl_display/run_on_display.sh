#!/usr/bin/env bash
# Runs a test program on a private virtual display of the given size
# (CTest calls this): run_on_display.sh WxHxDEPTH PROGRAM [ARGS...].
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

size=$1
shift
trap stop_xvfb EXIT
start_xvfb display "$size" || exit 1
export DISPLAY="$display"
# The software OpenGL driver's own allocations and threads (as in
# tests/visual/run_visual.sh); the back end's own leaks are covered by
# korrin_gl_tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}suppressions=$KORRIN_ROOT/tests/tsan.supp"
export LP_NUM_THREADS=0
timeout -k 10 120 "$@"
