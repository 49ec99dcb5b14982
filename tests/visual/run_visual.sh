#!/usr/bin/env bash
# Runs one visual test program (CTest calls this): on the display in
# DISPLAY, else on a private virtual display it starts and stops; a .exe
# under Wine. Time-bounded. "--skip TEXT" only reports a skipped check.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

if [ "${1:-}" = "--skip" ]; then
    echo "SKIPPED: ${2:-}"
    exit 77
fi
program=$1
shift

# Under the address sanitizer: no leak report. The system's graphics
# libraries leave a few small blocks whose allocation stacks the fast
# unwinder cannot follow into them, so tests/lsan.supp cannot name them
# (with whole stacks they match it, but then Mesa's shader compiler takes
# minutes). The back end's own leaks are covered by korrin_gl_tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

own_display=""
if [ -z "${DISPLAY:-}" ]; then
    start_xvfb display || exit 1
    export DISPLAY="$display"
    own_display=1
fi
cleanup() {
    if [ -n "$own_display" ]; then
        # Wine's desktop process of this display must end before the display.
        case "$program" in *.exe) timeout 20 wineserver -w 2>/dev/null ;; esac
        stop_xvfb
    fi
}
trap cleanup EXIT

case "$program" in
    *.exe) timeout -k 10 240 wine "$program" "$@" ;;
    *) timeout -k 10 240 "$program" "$@" ;;
esac
