#!/usr/bin/env bash
# Korrin-GL.exe and Korrin-D3D.exe under Wine and a virtual display, looked
# at: the crosshair cursor is drawn where the mouse moved it, F8 opens the
# debug console, a typed "help" shows on its input line and prints its
# text, and Alt+F4 ends the program with exit code 0
# (tests/visual/screen_steps.bash). A start-up warning box is answered.
# A program that does not yet link its real renderer back end (no import of
# opengl32.dll / d3d9.dll) is skipped with a message. The prefix's Documents
# link is pointed at a scratch folder for the run and put back afterwards.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"
source "$KORRIN_ROOT/tests/visual/screen_steps.bash"

command -v wine >/dev/null || e2e_fail "wine is not installed"
command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
[ -d "$WINEPREFIX/drive_c" ] || e2e_fail "no Wine prefix at $WINEPREFIX (run scripts/setup)"

e2e_build windows "$E2E_WINDOWS_BUILD" Korrin-GL
e2e_build windows "$E2E_WINDOWS_BUILD" Korrin-D3D

# links_backend EXE DLL: the program imports the back end's system library.
links_backend() {
    local imports
    imports=$(x86_64-w64-mingw32-objdump -p "$1" 2>/dev/null) || return 1
    grep -qi "DLL Name: $2\$" <<<"$imports"
}

programs=()
for entry in ${KORRIN_PROGRAMS:-Korrin-GL:opengl32.dll Korrin-D3D:d3d9.dll}; do
    program=${entry%%:*}
    dll=${entry#*:}
    if links_backend "$E2E_WINDOWS_BUILD/programs/$program.exe" "$dll"; then
        programs+=("$program")
    else
        echo "SKIPPED: $program.exe does not link its renderer back end yet (no $dll import)"
    fi
done
if [ "${#programs[@]}" -eq 0 ]; then
    echo "ok (nothing to look at yet)"
    exit 0
fi

e2e_make_scratch
# The Direct3D program asks for a full-screen 1024x768 device, which Wine can
# give only on a display of that size.
e2e_start_display 1024x768x24

e2e_wine_scratch_documents

for program in "${programs[@]}"; do
    rm -rf "$E2E_SCRATCH/Documents/Tarvels"
    screen_session "$program" "$E2E_SCRATCH/Documents" wine "$E2E_WINDOWS_BUILD/programs/$program.exe"
    timeout 20 wineserver -w 2>/dev/null
done
echo "ok"
