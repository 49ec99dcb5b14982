#!/usr/bin/env bash
# The scripted Slayer game of tests/e2e/game_steps.bash for both Windows
# programs under Wine and a virtual display (Korrin-GL-game.exe and
# Korrin-D3D-game.exe: Korrin-GL.exe and Korrin-D3D.exe started on the game
# screen): the scene and the HUD are drawn, the view turns and walks,
# firing lowers the ammunition shown by the rounds fired, a thrown grenade
# lowers the count by one, one press of the view toggle goes to first
# person, Esc opens the pause page and closes it again, Alt shows the score
# table, and Alt+F4 ends the program with exit code 0. The screenshots stay under the Windows build
# folder (e2e_shots/game_wine/<program>). The prefix's Documents link is
# pointed at a scratch folder for the run and put back afterwards.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"
source "$KORRIN_ROOT/tests/visual/screen_steps.bash"
source "$KORRIN_ROOT/tests/e2e/game_steps.bash"

programs=(${KORRIN_GAME_PROGRAMS:-Korrin-GL-game Korrin-D3D-game})
e2e_wine_game_setup "${programs[@]}"

for program in "${programs[@]}"; do
    rm -rf "$E2E_SCRATCH/Documents/Tarvels"
    game_session "$program" "$E2E_WINDOWS_BUILD/e2e_shots/game_wine/$program" \
        wine "$E2E_WINDOWS_BUILD/tests/$program.exe"
    timeout 20 wineserver -w 2>/dev/null
done
echo "ok"
