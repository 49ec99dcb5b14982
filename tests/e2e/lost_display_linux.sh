#!/usr/bin/env bash
# korrin-gl whose X display goes away under it: once the title runs (sound
# and worker threads busy), the virtual display is stopped. The program must
# end by itself with exit code 1, say on stderr which display it lost, and
# leave whole per-user files (its normal shutdown ran); neither Xlib's own
# exit ("XIO: fatal IO error", "X connection ... broken") nor a sanitizer
# report may show. Runs the build KORRIN_E2E_LINUX_BUILD names and, when
# one is configured, the address-sanitizer build (build/linux-asan, or
# KORRIN_E2E_ASAN_BUILD), where ending under running threads was caught.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"

command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
builds=("$E2E_LINUX_BUILD")
asan_build="${KORRIN_E2E_ASAN_BUILD:-build/linux-asan}"
if [ "$asan_build" != "$E2E_LINUX_BUILD" ] && [ -f "$asan_build/build.ninja" ]; then
    builds+=("$asan_build")
fi
for build in "${builds[@]}"; do
    e2e_build linux "$build" korrin-gl
done
e2e_build linux "$E2E_LINUX_BUILD" korrin_data
e2e_make_scratch
e2e_scratch_home

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$KORRIN_ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# lose_display NAME PROGRAM: starts the program on a fresh display, waits
# for its drawn title, stops the display and checks how the program ended.
lose_display() {
    local name=$1 program=$2 log="$E2E_SCRATCH/$1.log" display report
    rm -rf "$E2E_HOME/Docs/Tarvels"
    e2e_start_display 1024x768x24
    display=$DISPLAY
    HOME="$E2E_HOME" XDG_CONFIG_HOME="$E2E_HOME/.config" "$program" >"$log" 2>&1 &
    E2E_PID=$!
    e2e_wait_window Tarvels 90 >/dev/null || {
        cat "$log" >&2
        e2e_fail "$name: no window \"Tarvels\""
    }
    e2e_wait_drawn "$name" 60 || {
        cat "$log" >&2
        e2e_fail "$name: nothing drawn on the title"
    }
    sleep 1
    stop_xvfb
    e2e_wait_exit 90 || {
        cat "$log" >&2
        e2e_fail "$name: still running 90 s after its display went away"
    }
    [ "$E2E_EXIT" -eq 1 ] || {
        cat "$log" >&2
        e2e_fail "$name: exit code $E2E_EXIT, not 1"
    }
    grep -qF "The connection to the X display $display was lost: the game shuts down." "$log" || {
        cat "$log" >&2
        e2e_fail "$name: no message about the lost display $display"
    }
    report=$(grep -m1 -E 'XIO: +fatal IO error|X connection to .* broken|ERROR: (Address|Leak)Sanitizer|runtime error:|ThreadSanitizer' "$log") && {
        cat "$log" >&2
        e2e_fail "$name: $report"
    }
    e2e_check_user_files "$E2E_HOME/Docs/Tarvels"
    echo "$name: display $display stopped under the title: exit code 1, the message, no report, whole per-user files"
}

for build in "${builds[@]}"; do
    lose_display "korrin-gl-$(basename "$build")" "$build/programs/korrin-gl"
done
echo "ok"
