#!/usr/bin/env bash
# A Slayer game on the sample level under a virtual display (korrin-gl's
# game harness, which starts on the game screen), driven with real input
# (tests/e2e/game_steps.bash): the scene and the HUD are drawn, the view
# turns and walks, firing lowers the ammunition shown by the rounds fired,
# a thrown grenade lowers the count by one, one press of the view toggle
# goes to first person, Esc opens the pause page and closes it again, Alt
# shows the score table, and Alt+F4 ends the program with exit code 0. The
# screenshots stay under the build folder (e2e_shots/game_linux).
set -uo pipefail
source "$(dirname "$0")/e2e_lib.bash"
source "$KORRIN_ROOT/tests/e2e/game_steps.bash"

e2e_linux_game_setup korrin-gl-game
game_session korrin-gl-game "$E2E_LINUX_BUILD/e2e_shots/game_linux" "${E2E_HOME_ENV[@]}" "$E2E_LINUX_BUILD/tests/korrin-gl-game"
echo "ok"
