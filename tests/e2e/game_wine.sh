#!/usr/bin/env bash
# The scripted Slayer game of tests/e2e/game_steps.bash for both Windows
# programs under Wine and a virtual display (Korrin-GL-game.exe and
# Korrin-D3D-game.exe: Korrin-GL.exe and Korrin-D3D.exe started on the game
# screen): the scene and the HUD are drawn, the view turns and walks,
# firing lowers the ammunition shown, a grenade is thrown, Esc opens the
# pause page and closes it again, and Alt+F4 ends the program with exit
# code 0. The screenshots stay under the Windows build folder
# (e2e_shots/game_wine/<program>). The prefix's Documents link is pointed
# at a scratch folder for the run and put back afterwards.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"
source "$KORRIN_ROOT/tests/visual/screen_steps.bash"
source "$KORRIN_ROOT/tests/e2e/game_steps.bash"

command -v wine >/dev/null || e2e_fail "wine is not installed"
command -v import >/dev/null || e2e_fail "imagemagick's import is not installed"
[ -d "$WINEPREFIX/drive_c" ] || e2e_fail "no Wine prefix at $WINEPREFIX (run scripts/setup)"

programs=(${KORRIN_GAME_PROGRAMS:-Korrin-GL-game Korrin-D3D-game})
for program in "${programs[@]}"; do
    e2e_build windows "$E2E_WINDOWS_BUILD" "$program"
done
# The generated data (models, HUD images) comes from the Linux build.
e2e_build linux "$E2E_LINUX_BUILD" korrin_data

e2e_make_scratch
# The Direct3D program asks for a full-screen 1024x768 device, which Wine can
# give only on a display of that size.
e2e_start_display 1024x768x24

e2e_wine_scratch_documents

for program in "${programs[@]}"; do
    rm -rf "$E2E_SCRATCH/Documents/Tarvels"
    game_session "$program" "$E2E_WINDOWS_BUILD/e2e_shots/game_wine/$program" \
        wine "$E2E_WINDOWS_BUILD/tests/$program.exe"
    timeout 20 wineserver -w 2>/dev/null
done
echo "ok"
