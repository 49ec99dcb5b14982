#!/usr/bin/env bash
# Runs one visual test program (CTest calls this): on the display in
# DISPLAY, else on a private virtual display it starts and stops; a .exe
# under Wine (the project prefix on a given display, a private one on a
# private display). Time-bounded. "--skip TEXT" only reports a skipped check.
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
# Under the thread sanitizer: the software OpenGL driver's own threads.
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}suppressions=$KORRIN_ROOT/tests/tsan.supp"

wine=""
case "$program" in *.exe) wine=1 ;; esac

own_display=""
cleanup() {
    if [ -n "$own_display" ]; then
        # The Wine server of this display ends before the display does.
        [ -n "$wine" ] && wine_reset
        stop_xvfb
    fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    start_xvfb display || exit 1
    export DISPLAY="$display"
    own_display=1
    if [ -n "$wine" ]; then
        # A Wine server keeps the display it started on, so this display
        # gets a server of its own: in a private prefix beside the program
        # (made once), leaving the project prefix's server, which other
        # runs may be using, alone. One run at a time uses that prefix
        # (the lock is held until this script ends).
        export WINEPREFIX="$(dirname "$program")/wineprefix"
        export KORRIN_WINEPREFIX="$WINEPREFIX"  # the one scripts/wine-run uses
        exec 8>"$WINEPREFIX.lock"
        flock 8
        if [ ! -d "$WINEPREFIX/drive_c" ]; then
            echo "making a Wine prefix for the visual tests in $WINEPREFIX"
            timeout 180 wineboot -i >/dev/null 2>&1 || {
                echo "cannot make a Wine prefix in $WINEPREFIX"
                exit 1
            }
        fi
        wine_reset
    fi
fi

if [ -n "$wine" ]; then
    # As the other Windows tests run: the output through a file the Wine
    # server's services cannot hold open, and a start Wine ends at once
    # made once more.
    timeout -k 10 540 "$KORRIN_ROOT/scripts/wine-run" "$program" "$@" 8>&-
    rc=$?
else
    timeout -k 10 540 "$program" "$@"
    rc=$?
fi
exit $rc
