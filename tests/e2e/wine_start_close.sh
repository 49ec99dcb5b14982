#!/usr/bin/env bash
# Korrin-GL.exe and Korrin-D3D.exe under Wine and a virtual display: each
# opens the "Tarvels" window, comes to its title menu (the intro skipped),
# closes on Alt+F4 with exit code 0 and leaves the settings file and the
# console history in a scratch per-user folder. The prefix's Documents link
# is pointed at the scratch folder for the run and put back afterwards.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"

command -v wine >/dev/null || e2e_fail "wine is not installed"
[ -d "$WINEPREFIX/drive_c" ] || e2e_fail "no Wine prefix at $WINEPREFIX (run scripts/setup)"

e2e_build windows "$E2E_WINDOWS_BUILD" Korrin-GL
e2e_build windows "$E2E_WINDOWS_BUILD" Korrin-D3D
e2e_build linux "$E2E_LINUX_BUILD" korrin_data
e2e_make_scratch
# The Direct3D program asks for a full-screen 1024x768 device, which Wine can
# give only on a display of that size.
e2e_start_display 1024x768x24

e2e_wine_scratch_documents
e2e_keep_shots "$E2E_WINDOWS_BUILD/e2e_shots/wine_start_close"

for program in Korrin-GL Korrin-D3D; do
    rm -rf "$E2E_SCRATCH/Documents/Tarvels"
    e2e_run_and_close "$program" wine "$E2E_WINDOWS_BUILD/programs/$program.exe"
    e2e_check_user_files "$E2E_SCRATCH/Documents/Tarvels"
done
# Let the Wine server of this prefix go idle before the link is put back.
timeout 20 wineserver -w 2>/dev/null
echo "ok"
